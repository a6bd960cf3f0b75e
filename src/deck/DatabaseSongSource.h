// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DatabaseSongSource: the song library (the main view and the store) as a deck's song
// source. A deck takes a copy of the main view's current record (LibraryView::copyCurrent:
// a blank record when there is none) and stores its cue points by path
// (SongDatabase::setCuePositionOfPath), so that a library scan that renumbers the records
// never puts a cue point into another song's record. A read-only library
// (SongDatabase::isReadOnly) stores no cue point: the deck keeps it for its song, and the
// refusal handler is called so the user can be told.
// UI thread only; the view and the database are not owned and must outlive this object.
#include <functional>
#include <utility>

#include "deck/DeckSongSource.h"

class LibraryView;
class SongDatabase;

class DatabaseSongSource : public DeckSongSource {
 public:
  DatabaseSongSource(const LibraryView& view, SongDatabase& database) : view_(view), database_(database) {}
  std::optional<DeckSong> currentSong() override;
  bool storeCuePoint(const DeckSong& song, int cuePositionCs) override;
  // Called (inside storeCuePoint) when the library refuses the write for being read-only.
  void setRefusalHandler(std::function<void()> handler) { refused_ = std::move(handler); }

 private:
  const LibraryView& view_;
  SongDatabase& database_;
  std::function<void()> refused_;
};
