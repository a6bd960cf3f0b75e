// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SongLevels: what a deck takes from a song's analysis at load, before the song's first
// sample sounds: its loudness gain and where its sound (and a fade-out) end. Plain value.
struct SongLevels {
  static constexpr int kNone = -1;
  // The gain of the song, in hundredths of a decibel (positive raises it): a part of the
  // deck's volume before the volume bars and the fader. Fixed for the whole load.
  int gainHundredthsDb = 0;
  // The analysed sound span and fade end in centiseconds; kNone keeps the deck's own
  // (the span the engine finds at load) or means none (fade end).
  int firstSoundCs = kNone;
  int soundEndCs = kNone;
  int fadeEndCs = kNone;
  bool gainKnown = false;   // the gain comes from an analysis (shown on the deck)
};
