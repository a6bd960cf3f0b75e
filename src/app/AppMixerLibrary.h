// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// AppMixerLibrary: the song library as the mixer's library (MixerLibrary.h): the store for
// the songs, the main song list's view for what the user sees of a round of picks.
//
// A round of picks:
// 1. The first lookup of a round puts the main view in path order (sort key "Path").
// 2. Each lookup makes current in the main view the first record whose path is not before
//    the path asked for (LibraryView::selectByPath). The song is the store's record of
//    that path (SongDatabase::findPathIgnoringCase), which is that same record.
// 3. picksEnded: the round leaves the last lookup's selection. When the round changed the
//    order, the order listener runs, so the song list lays out its rows again.
// selectedSong is the main view's current record, as a deck's load button takes it.
//
// Threads: UI thread only. Ownership: the store and the view must outlive the object.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "deck/DatabaseSongSource.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "mixer/MixerLibrary.h"

class AppMixerLibrary : public MixerLibrary {
 public:
  AppMixerLibrary(SongDatabase& database, LibraryView& view) : database_(database), view_(view), songs_(view, database) {}

  // Called after a round of picks that changed the main view's order. Replaces the last.
  void setOrderListener(std::function<void()> listener) { orderChanged_ = std::move(listener); }

  std::optional<DeckSong> songAt(const std::string& path) override {
    beginRound();
    database_.waitForChecks();  // lookups by path need the checked path order
    view_.selectByPath(path);  // what the song list shows of the pick
    if (database_.findPathIgnoringCase(path) < 0) return std::nullopt;
    return songs_.currentSong();
  }

  std::optional<DeckSong> selectedSong() override {
    if (database_.count() <= 0) return std::nullopt;
    return songs_.currentSong();
  }

  // Every round looks up at least one entry, and songAt left its selection already.
  void picksEnded(const std::string& /*lastTried*/) override {
    inRound_ = false;
    if (std::exchange(orderWasOther_, false) && orderChanged_) orderChanged_();
  }

 private:
  void beginRound() {
    if (inRound_) return;
    inRound_ = true;
    orderWasOther_ = view_.sortKey() != "Path";
    view_.setSortKey("Path");
  }

  SongDatabase& database_;
  LibraryView& view_;
  DatabaseSongSource songs_;  // a record as a deck's song
  std::function<void()> orderChanged_;
  bool inRound_ = false;
  bool orderWasOther_ = false;
};
