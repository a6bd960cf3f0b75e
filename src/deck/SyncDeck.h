// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SyncDeck: what beat sync (SyncLink) needs of a deck: its song's beat grid, its play
// clock, and ways to set its rate and its place to the sample. The deck window implements
// it over its DeckController (the grid from the analysis store); tests use hand-driven
// decks.
//
// Threads: UI thread only, every method.
#include <cstdint>
#include <optional>

#include "audio/DeckEngine.h"

// A song's constant-tempo grid in the song's own time (SongAnalysis::bpm, firstBeatS).
struct SongGrid {
  double bpm = 0;
  double firstBeatS = 0;
};

class SyncDeck {
 public:
  virtual ~SyncDeck() = default;
  // The loaded song's grid; none without a song or without a grid.
  virtual std::optional<SongGrid> grid() const = 0;
  // DeckEngine::playClock of the loaded song (invalid unloaded).
  virtual DeckEngine::PlayClock playClock() const = 0;
  // The loaded song's sample rate (frames a second); 0 unloaded.
  virtual int sampleRate() const = 0;
  // Plays at `hz` and shows `pitchTenths` (tenths of a percent, in the pitch range) on the
  // pitch bar and its display. The user's next pitch action replaces both.
  virtual void setSyncRate(std::uint32_t hz, int pitchTenths) = 0;
  // Moves to the song's sample frame `frame`; a playing deck goes on playing from there
  // (its sound fades out and in over 5 ms).
  virtual void jumpToFrame(std::int64_t frame) = 0;
  // How many times the user has changed the deck's pitch (bar, reset, bend) so far.
  virtual unsigned pitchChanges() const = 0;
};
