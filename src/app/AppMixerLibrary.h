// AppMixerLibrary: the song database as the mixer's library (MixerLibrary.h).
//
// A round of picks works on the database as the song list shows it:
// 1. The first lookup of a round puts the database in path order (sort key "Path").
// 2. Each lookup selects the first record whose path is not before the path asked for
//    (SongDatabase::selectByPath); the song is that record's when their paths are equal
//    in the text order.
// 3. picksEnded: the round leaves that selection; when the round changed the order, the
//    order listener runs, so the song list lays out its rows again.
// selectedSong is the current record, as a deck's load button takes it.
//
// Threads: UI thread only. Ownership: the database must outlive the object.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "deck/DatabaseSongSource.h"
#include "library/SongDatabase.h"
#include "library/SongRecord.h"
#include "library/TextOrder.h"
#include "mixer/MixerLibrary.h"

class AppMixerLibrary : public MixerLibrary {
 public:
  explicit AppMixerLibrary(SongDatabase& database) : database_(database), songs_(database) {}

  // Called after a round of picks that changed the database's order. Replaces the last.
  void setOrderListener(std::function<void()> listener) { orderChanged_ = std::move(listener); }

  std::optional<DeckSong> songAt(const std::string& path) override {
    beginRound();
    database_.selectByPath(path);
    if (database_.count() <= 0 || textCompare(database_.copyCurrent().pathText(), path) != 0) return std::nullopt;
    return songs_.currentSong();
  }

  std::optional<DeckSong> selectedSong() override {
    if (database_.count() <= 0) return std::nullopt;
    return songs_.currentSong();
  }

  void picksEnded(const std::string& lastTried) override {
    if (!inRound_) {  // a round without a lookup still ends in path order at lastTried
      beginRound();
      database_.selectByPath(lastTried);
    }
    inRound_ = false;
    if (std::exchange(orderWasOther_, false) && orderChanged_) orderChanged_();
  }

 private:
  void beginRound() {
    if (inRound_) return;
    inRound_ = true;
    orderWasOther_ = database_.sortKey() != "Path";
    database_.setSortKey("Path");
  }

  SongDatabase& database_;
  DatabaseSongSource songs_;   // a record as a deck's song
  std::function<void()> orderChanged_;
  bool inRound_ = false;
  bool orderWasOther_ = false;
};
