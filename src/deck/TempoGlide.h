// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// TempoGlide: brings a deck back to its own play rate after a beat-matched transition,
// gradually: the tempo moves by the same ratio each beat, over kLeastBeats beats or, for a
// larger change, over as many as keep each beat's change within kMostPerBeat. The rate is
// set every step (kStepMs, in whole hertz), so it never steps audibly. The glide ends when
// the rate is reached, or at once when the user changes the deck's pitch (the deck keeps
// the user's).
//
// Threads: UI thread only. Ownership: the deck is not owned and must outlive the glide.
#include <cstdint>

#include "deck/SyncDeck.h"

class TempoGlide {
 public:
  static constexpr double kLeastBeats = 16;
  static constexpr double kMostPerBeat = 0.001;   // 0.1 % a beat

  // From the deck's rate now to `homeHz` (shown as `homePitchTenths`).
  TempoGlide(SyncDeck& deck, double homeHz, int homePitchTenths);
  // One step of `seconds`; false once the glide is over.
  bool step(double seconds);
  bool running() const { return running_; }
  SyncDeck& deck() const { return deck_; }
  double beatsLong() const { return beats_; }

 private:
  SyncDeck& deck_;
  double fromHz_;
  double homeHz_;
  int homePitch_;
  double beats_ = kLeastBeats;   // the glide's length
  double done_ = 0;              // beats played since the start
  unsigned pitchChanges_;
  bool running_ = true;
};
