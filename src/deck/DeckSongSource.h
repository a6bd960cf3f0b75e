// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckSongSource: where a deck takes its songs from and stores its cue points (the song
// database, through DatabaseSongSource; a stand-in in tests). UI thread only.
#include <cstdint>
#include <optional>
#include <string>

// The deck's copy of its song.
struct DeckSong {
  std::string path;
  std::string artist;    // bytes as stored
  std::string songname;
  int cuePosition = 0;   // centiseconds
  bool fromLibrary = false;  // false for a dropped file: its cue point is never stored
};

class DeckSongSource {
 public:
  virtual ~DeckSongSource() = default;
  // A copy of the song to load; none when the source has no song to offer (the deck then
  // ignores the load). DatabaseSongSource always offers the main view's current record:
  // a blank one (empty path) when the library is empty or the current number is out of
  // range, which no deck opens, so the user gets the load warning as for any file that
  // does not open.
  virtual std::optional<DeckSong> currentSong() = 0;
  // Stores the cue point into the record whose path is song.path (found again by path,
  // so a renumbered library never gets it into another song's record). Nothing happens
  // when no record has that path. Returns whether a record was written.
  virtual bool storeCuePoint(const DeckSong& song, int cuePositionCs) = 0;
};
