// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "deck/TempoGlide.h"

#include <algorithm>
#include <cmath>

#include "deck/SyncLink.h"

// Moves a deck's play rate from its value at construction to homeHz along a geometric curve: the
// constructor fixes the length in beats, and step() turns the beats played so far into a share of
// the way and sets that rate. A 4 % change takes ceil(0.0392 / 0.0009995) = 40 beats. Time counts
// only while the play clock moves.
TempoGlide::TempoGlide(SyncDeck& deck, double homeHz, int homePitchTenths)
    : deck_(deck), fromHz_(deck.playClock().hz), homeHz_(homeHz), homePitch_(homePitchTenths),
      pitchChanges_(deck.pitchChanges()) {
  if (!(fromHz_ > 0) || !(homeHz_ > 0)) {
    running_ = false;
    return;
  }
  const double octaves = std::abs(std::log(homeHz_ / fromHz_));
  beats_ = std::max(kLeastBeats, std::ceil(octaves / std::log1p(kMostPerBeat)));
}

bool TempoGlide::step(double seconds) {
  if (!running_) return false;
  const std::optional<SongGrid> grid = deck_.grid();
  // A count other than the one kept by the last step ends the glide before it sets another rate.
  if (!grid || deck_.pitchChanges() != pitchChanges_ || deck_.sampleRate() <= 0) {
    running_ = false;
    return false;
  }
  const DeckEngine::PlayClock clock = deck_.playClock();
  if (clock.moving) done_ += seconds * beat_sync::tempoAt(*grid, deck_.sampleRate(), clock.hz) / 60.0;
  const double share = std::min(done_ / beats_, 1.0);
  const double hz = fromHz_ * std::pow(homeHz_ / fromHz_, share);
  const int pitch = share >= 1.0 ? homePitch_ : beat_sync::pitchTenthsFor(hz, deck_.sampleRate());
  deck_.setSyncRate(static_cast<std::uint32_t>(std::lround(hz)), pitch);
  // Read again after setSyncRate(), so that a change it may count itself does not end the glide.
  pitchChanges_ = deck_.pitchChanges();
  if (share >= 1.0) running_ = false;
  return running_;
}
