// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// PlayTracker: decides which songs were played. A song counts as played once its deck has
// been audible on the main output (playing, its main volume not silent) for
// kPlayedSeconds without a break; it is then reported once, with the moment it became
// audible. It is reported again only after its deck held another song (or none).
//
// Threads: one owner thread (the UI thread's poll of the decks). No clock of its own: the
// caller passes the time and an opaque mark (the recording's position) with each look.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PlayedSong {
  std::string path;
  std::string artist;   // UTF-8
  std::string title;    // UTF-8
  unsigned lengthSeconds = 0;
  double audibleSince = 0;     // the caller's time when it became audible
  std::int64_t markSince = 0;  // the caller's mark then
};

class PlayTracker {
 public:
  static constexpr double kPlayedSeconds = 5.0;

  // One deck as seen now; `deck` identifies it across looks.
  struct Look {
    const void* deck = nullptr;
    bool audible = false;
    std::string path;     // "" when the deck holds no song
    std::string artist;
    std::string title;
    unsigned lengthSeconds = 0;
  };

  // Takes one look at every deck (decks not in the list are forgotten) and returns the
  // songs that count as played from this look on, in the order they became audible.
  std::vector<PlayedSong> observe(double now, std::int64_t mark, const std::vector<Look>& decks);
  // Songs that count as played and whose deck is audible now (for a recording that starts
  // in the middle of them).
  std::vector<PlayedSong> audibleNow() const;

 private:
  struct DeckTrack {
    PlayedSong song;
    bool audible = false;
    bool reported = false;
  };
  std::map<const void*, DeckTrack> decks_;
};
