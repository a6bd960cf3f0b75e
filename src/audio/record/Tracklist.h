// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Tracklist: the list of songs of one recording, kept beside it as a CUE sheet
// ("<recording without extension>.cue": one TRACK per song with PERFORMER, TITLE and
// INDEX 01 at the position it became audible) and a plain text list
// ("<...>.txt": "00:12:31  Artist - Song" per line). add() rewrites both files atomically
// (temporary files, then rename), so a crash keeps every song added before it. A song's
// texts never break a line: control characters become blanks (singleLine, TextFiles.h),
// and in the CUE sheet a quote inside a quoted text becomes an apostrophe.
//
// Threads: one owner thread (UI).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Tracklist {
 public:
  struct Track {
    std::string performer;   // UTF-8
    std::string title;
    std::uint64_t frame = 0;  // position in the recording, frames at 44100 Hz
  };

  explicit Tracklist(std::string recordingPath);

  // Appends the song and rewrites both files; false when they could not be written.
  bool add(const Track& track);
  const std::vector<Track>& tracks() const { return tracks_; }
  std::string cuePath() const;
  std::string listPath() const;

  // The files' texts for the given recording file name and tracks.
  static std::string cueText(const std::string& recordingName, const std::vector<Track>& tracks);
  static std::string listText(const std::vector<Track>& tracks);

 private:
  std::string recordingPath_;
  std::vector<Track> tracks_;
};
