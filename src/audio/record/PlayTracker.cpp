// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/record/PlayTracker.h"

#include <algorithm>
#include <set>

// observe compares each look with the DeckTrack kept for the same deck; the change between two
// looks starts the count, and audibleNow later reads the state left by the last look.
std::vector<PlayedSong> PlayTracker::observe(double now, std::int64_t mark, const std::vector<Look>& decks) {
  std::vector<PlayedSong> played;
  std::set<const void*> seen;
  for (const Look& look : decks) {
    seen.insert(look.deck);
    DeckTrack& track = decks_[look.deck];
    if (look.path != track.song.path) track = DeckTrack{};   // another song: a new count
    track.song.path = look.path;
    track.song.artist = look.artist;
    track.song.title = look.title;
    track.song.lengthSeconds = look.lengthSeconds;
    const bool audible = look.audible && !look.path.empty();
    // Only the change to audible sets the start: audible from 10.0, a song is reported at the
    // first look from 15.0 on, but one silent look between them starts the count anew.
    if (audible && !track.audible) {
      track.song.audibleSince = now;
      track.song.markSince = mark;
    }
    track.audible = audible;
    if (audible && !track.reported && now - track.song.audibleSince >= kPlayedSeconds) {
      track.reported = true;
      played.push_back(track.song);
    }
  }
  std::erase_if(decks_, [&seen](const auto& entry) { return seen.count(entry.first) == 0; });
  // The loop collects songs in the order of the deck list, so they still need sorting by time.
  std::sort(played.begin(), played.end(),
            [](const PlayedSong& a, const PlayedSong& b) { return a.audibleSince < b.audibleSince; });
  return played;
}

std::vector<PlayedSong> PlayTracker::audibleNow() const {
  std::vector<PlayedSong> songs;
  for (const auto& [deck, track] : decks_) {
    if (track.audible && track.reported) songs.push_back(track.song);
  }
  return songs;
}
