// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/songlist/SongListModel.h"

#include <algorithm>
#include <utility>

#include "ui/lang/LanguagePack.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/TextCodec.h"
#include "windows/songlist/SongColumns.h"

// Serves table cells from the library store on demand: a row becomes a list position, the view
// turns that into a record number, and only then is the text read and decoded. The row count and
// the optional list of filtered positions change together inside a model reset, so attached views
// drop their old indexes. Analysis cells take another path, through the attached columns object,
// and exist only while one is set.
QString SongListModel::displayText(std::string_view bytes) {
  // Most texts are plain ASCII: those need no decoding.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const std::string utf8 = displayUtf8(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

SongListModel::SongListModel(const LibraryView& view, const LanguagePack& pack, QObject* parent)
    : QAbstractTableModel(parent), view_(view) {
  for (std::size_t c = 0; c < kSongColumns.size(); ++c)
    headers_[c] = pack.text(kSongColumns[c].headerText, kHeaderTextCapacity);
  // These follow the first headers without a gap, so a section number indexes headers_ directly;
  // both tables together must fit its seven slots.
  for (std::size_t c = 0; c < kAnalysisSongColumns.size(); ++c)
    headers_[kSongColumns.size() + c] = pack.text(kAnalysisSongColumns[c].headerText, kHeaderTextCapacity);
  const QString separator = pack.text(text::language::kDecimalSeparator, 1);
  // The separator is kept as one char, so only a single ASCII character is taken; anything else
  // leaves the default point.
  if (separator.size() == 1 && separator[0].unicode() < 0x80) decimalSeparator_ = static_cast<char>(separator[0].unicode());
  loudnessUnit_ = pack.text(text::songcolumns::kLoudnessUnit, kHeaderTextCapacity).toStdString();
}

void SongListModel::setAnalysisColumns(AnalysisColumns* columns) {
  // The column count depends on this pointer, so the change needs a full reset, not just a redraw.
  beginResetModel();
  analysis_ = columns;
  endResetModel();
}

void SongListModel::setRowCount(int rows) {
  beginResetModel();
  rows_ = std::max(0, rows);
  // A plain count ends the filter: row p shows position p again.
  filtered_ = false;
  positions_.clear();
  endResetModel();
}

void SongListModel::setFilteredRows(std::vector<int> positions) {
  beginResetModel();
  positions_ = std::move(positions);
  // Counted from the member, since the parameter has been moved from. Positions 2, 5, 9 give three
  // rows, and row 1 shows position 5.
  rows_ = static_cast<int>(positions_.size());
  filtered_ = true;
  endResetModel();
}

int SongListModel::positionAt(int row) const {
  if (row < 0) return -1;
  if (!filtered_) return row;  // the store decides whether it holds that position
  return row < rows_ ? positions_[static_cast<std::size_t>(row)] : -1;
}

int SongListModel::rowAtOrAfter(int position) const {
  if (!filtered_) return std::clamp(position, 0, rows_);
  // The binary search relies on ascending positions. With 2, 5, 9, position 6 gives row 2 and
  // position 10 gives 3, the row count.
  return static_cast<int>(std::lower_bound(positions_.begin(), positions_.end(), position) - positions_.begin());
}

void SongListModel::refreshTexts() {
  // With no rows there is no valid bottom right index to report.
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::DisplayRole});
}

int SongListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int SongListModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(kSongColumns.size() + (analysis_ ? kAnalysisSongColumns.size() : 0));
}

QString SongListModel::cellText(int row, int column) const {
  const int position = positionAt(row);
  // The row count may exceed the store's, so the position is checked before the view is asked. The
  // column check also protects analysis_: while it is null, columnCount() ends before the analysis
  // columns.
  if (position < 0 || position >= view_.store().count() || column < 0 || column >= columnCount()) return QString();
  const int recordNumber = view_.recordNumberAt(position);
  if (column >= static_cast<int>(kSongColumns.size())) {
    const AnalysisSongColumn& c = kAnalysisSongColumns[static_cast<std::size_t>(column) - kSongColumns.size()];
    return QString::fromStdString(analysis_->text(recordNumber, c.value, decimalSeparator_, loudnessUnit_));
  }
  const SongRecord& record = view_.store().record(recordNumber);
  return displayText((record.*kSongColumns[static_cast<std::size_t>(column)].text)());
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    // The numbers of the analysis columns line up at the right.
    const bool number = index.column() >= static_cast<int>(kSongColumns.size());
    return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  return QVariant();
}

QVariant SongListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QVariant();
  if (role == Qt::DisplayRole) return headers_[static_cast<std::size_t>(section)];
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return QVariant();
}
