// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once

#include <optional>
#include <string>

#include "deck/DeckSongSource.h"

// What the mixer needs of the song library: songs by value, looked up by path.
// Threads: UI thread only. Ownership: the library outlives the mixer that uses it.
class MixerLibrary {
 public:
  virtual ~MixerLibrary() = default;
  // The library's song whose path equals `path` in the text order (ASCII letter case
  // aside), by value; none when the library holds no such song.
  virtual std::optional<DeckSong> songAt(const std::string& path) = 0;
  // The song selected in the main song list (what a deck's load button takes); none when
  // the library is empty.
  virtual std::optional<DeckSong> selectedSong() = 0;
  // A round of picks ended; `lastTried` is the path of the last entry looked up (empty:
  // none). The main song list then shows the library in path order with that path's
  // record (the first not before it) selected, as it always has after a pick.
  virtual void picksEnded(const std::string& lastTried) = 0;
};
