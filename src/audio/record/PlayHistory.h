// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// PlayHistory: every song played, recording or not, in one M3U playlist per day under a
// folder (the program's "Playlist/History"): "<folder>/2026-12-21.m3u" holds "#EXTM3U",
// then per song an "#EXTINF:<length>,<artist> - <title>" line and its path. Each add()
// rewrites that day's file atomically with the song appended; the folder is created
// when missing. Control characters of the artist and title become blanks (singleLine,
// TextFiles.h); a song whose path holds a line break is not listed (no line can hold it).
//
// Threads: one owner thread (UI).
#pragma once

#include <string>

#include "audio/record/PlayTracker.h"

class PlayHistory {
 public:
  explicit PlayHistory(std::string folder);
  // Appends the song to the file of the local day of `when` (seconds since the epoch).
  bool add(const PlayedSong& song, long long when);
  std::string fileFor(long long when) const;

 private:
  std::string folder_;
};
