// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The entries of the playlist window in playing order, as a list model for the window's
// list view. Rows are entries; the display role is the entry's text (the number in front
// is drawn by PlaylistDelegate).
//
// Threads: UI thread only. Ownership: owned by the PlaylistWindow object.
#pragma once

#include <QAbstractListModel>

#include <vector>

#include "windows/playlist/PlaylistEntry.h"

class PlaylistModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit PlaylistModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  int count() const;
  // Entry `row`; a blank entry when out of range.
  const PlaylistEntry& entry(int row) const;
  void append(PlaylistEntry entry);
  // Removes the entries of `rows` (any order, duplicates allowed).
  void removeEntries(std::vector<int> rows);
  // Exchanges the entries `row` and `row + 1`; nothing when either is out of range.
  void swapWithNext(int row);
  void clear();
  // Sets why row `row` cannot be played ("" : it can) and draws it again.
  void setUnplayable(int row, const QString& reason);
  // Has row `row` drawn again (out of range: nothing).
  void redraw(int row);

 private:
  std::vector<PlaylistEntry> entries_;
};
