// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/playlist/PlaylistModel.h"

#include <algorithm>

// Holds the playlist's rows in a vector and reports each change to attached views through Qt's
// begin/end calls and dataChanged. Appends, removals and swaps are announced one row at a time,
// and PlaylistWindow marks its list as changed on those signals. Clearing is a model reset
// instead, so it does not set that mark.
PlaylistModel::PlaylistModel(QObject* parent) : QAbstractListModel(parent) {}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const PlaylistEntry& e = entries_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return e.text;
  if (role == Qt::ToolTipRole && !e.unplayable.isEmpty()) return e.unplayable;
  return {};
}

int PlaylistModel::count() const { return static_cast<int>(entries_.size()); }

const PlaylistEntry& PlaylistModel::entry(int row) const {
  // Static, so the returned reference stays valid when no row matches.
  static const PlaylistEntry blank;
  if (row < 0 || row >= count()) return blank;
  return entries_[static_cast<std::size_t>(row)];
}

void PlaylistModel::append(PlaylistEntry entry) {
  beginInsertRows(QModelIndex(), count(), count());
  entries_.push_back(std::move(entry));
  endInsertRows();
}

void PlaylistModel::removeEntries(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  // {4, 2, 4} becomes {2, 4}; a second 4 would delete the entry that had moved up into row 4.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // From the last to the first, so the rows still to go keep their numbers.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0 || *it >= count()) continue;
    beginRemoveRows(QModelIndex(), *it, *it);
    entries_.erase(entries_.begin() + *it);
    endRemoveRows();
  }
}

void PlaylistModel::swapWithNext(int row) {
  if (row < 0 || row + 1 >= count()) return;
  // Announced as the lower row moving up: for row 2, row 3 goes before row 2. Qt rejects a
  // destination equal to the source row or the one after it.
  beginMoveRows(QModelIndex(), row + 1, row + 1, QModelIndex(), row);
  std::swap(entries_[static_cast<std::size_t>(row)], entries_[static_cast<std::size_t>(row) + 1]);
  endMoveRows();
}

void PlaylistModel::clear() {
  if (entries_.empty()) return;
  beginResetModel();
  entries_.clear();
  endResetModel();
}

void PlaylistModel::setUnplayable(int row, const QString& reason) {
  if (row < 0 || row >= count()) return;
  entries_[static_cast<std::size_t>(row)].unplayable = reason;
  redraw(row);
}

void PlaylistModel::redraw(int row) {
  // PlaylistWindow's next-entry mark may lie past the end and is passed here unchecked.
  if (row < 0 || row >= count()) return;
  const QModelIndex i = index(row);
  emit dataChanged(i, i);
}
