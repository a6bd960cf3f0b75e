// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A stand-in song library: records with a path and a cue point, one of them current.
#include <string>
#include <vector>

#include "deck/DeckSongSource.h"

class FakeSongs : public DeckSongSource {
 public:
  struct Record {
    std::string path;
    int cue = 0;
  };
  std::vector<Record> records;
  int current = 0;

  std::optional<DeckSong> currentSong() override {
    // No song for an empty list or an index outside it.
    if (current < 0 || current >= static_cast<int>(records.size())) return std::nullopt;
    DeckSong song;
    song.path = records[current].path;
    song.artist = "Artist " + std::to_string(current);
    song.songname = "Song " + std::to_string(current);
    song.cuePosition = records[current].cue;
    song.fromLibrary = true;
    return song;
  }
  bool storeCuePoint(const DeckSong& song, int cs) override {
    for (Record& r : records)
      if (r.path == song.path) {
        r.cue = cs;
        return true;
      }
    return false;
  }
};
