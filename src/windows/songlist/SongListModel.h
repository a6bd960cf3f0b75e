// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The rows of a song list, read from the library store when they are drawn: row p shows
// record LibraryView::recordNumberAt(p) under the view's sort key at that moment,
// columns as in SongColumns.h; nothing is copied. Texts are the record's bytes decoded
// for display (UTF-8 when valid, else Windows-1252).
//
// The row count is given from outside (setRowCount), as a virtual list's item count is:
// rows the store no longer holds show empty cells until the next count arrives.
//
// The find box's filter: with setFilteredRows, row k shows list position positions[k] of
// the view's order instead of position k (positionAt); the columns are the same.
//
// Threads: UI thread only. Ownership: the view and its store must outlive the model.

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <string>
#include <vector>
#include <string_view>

class AnalysisColumns;
class LanguagePack;
class LibraryView;

class SongListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  SongListModel(const LibraryView& view, const LanguagePack& pack, QObject* parent = nullptr);

  // The list's row count, without a filter; resets the views (they redraw in the current
  // sort order).
  void setRowCount(int rows);

  // Rows as list positions of the view's order (ascending); resets the views. The filter
  // stays until setRowCount.
  void setFilteredRows(std::vector<int> positions);
  bool isFiltered() const { return filtered_; }
  // The list position that row shows: the row itself without a filter, else its filtered
  // position; -1 for a negative row or one past the filtered rows.
  int positionAt(int row) const;
  // The first row that shows list position `position` or a later one; rowCount() when none.
  int rowAtOrAfter(int position) const;

  // The analysis store's columns after the four (SongColumns.h, kAnalysisSongColumns),
  // read from `columns` (not owned; null: the four columns alone, as at construction).
  void setAnalysisColumns(AnalysisColumns* columns);

  // Every visible cell is drawn again (after records were edited in place).
  void refreshTexts();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The display text of a cell: row p, column c (0 artist, 1 song name, 2 genre, 3 year,
  // then the analysis columns when given).
  QString cellText(int row, int column) const;

  // Stored bytes as shown: UTF-8 when valid, else Windows-1252.
  static QString displayText(std::string_view bytes);

 private:
  const LibraryView& view_;
  std::array<QString, 7> headers_;
  AnalysisColumns* analysis_ = nullptr;
  char decimalSeparator_ = '.';
  std::string loudnessUnit_;
  int rows_ = 0;
  bool filtered_ = false;
  std::vector<int> positions_;  // with filtered_: the list position of each row
};
