// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// TempoOctave: which octave of a fitted grid is the song's beat, from the song's own drums.
// Plain functions; any thread.
//
// The beat is told by the backbeat: the snare (or, in a song without one, the kick) plays
// on every other beat. The band's rise is measured on the grid's beats, by the beat's
// number modulo 4 (four classes), and half-way between beats:
//   1. Doubled: the half-way points hold at least kDoubleShare of the strongest class, or
//      every class does and the kick plays half-way between beats (a grid on the
//      snares, the kicks between them), and twice the tempo is in the range: the tracker
//      found every other beat.
//   2. Halved: the class two beats after the strongest holds less than kHalveShare of it,
//      and half the tempo is in the range: the backbeat comes every fourth beat, the
//      tracker found the half beats too. The grid keeps the strongest class's parity.
//   3. Then the range: a tempo above kMaxBpm is halved, one below kMinBpm doubled.
// A half-time pattern (snare on 3 only) is a beat at half the tempo too: where both are in
// the range it is told as the slower.
#include "analysis/BeatGrid.h"
#include "analysis/OnsetBands.h"

namespace tempo_octave {
constexpr double kMinBpm = 70;
constexpr double kMaxBpm = 180;
constexpr double kDoubleShare = 0.6;
constexpr double kHalveShare = 0.4;
constexpr double kRangeSlack = 0.5;    // BPM: a song at 180 measured 180.01 is in the range
constexpr double kSnareEvidence = 0.5; // the snare band's strongest class below this (in the
                                       // band's mean energy): no snare, the kick tells
}  // namespace tempo_octave

// The grid at the chosen octave, judged over the song's beats from `fromS` to `toS`.
BeatGrid chooseOctave(const BeatGrid& grid, const OnsetBands& bands, double fromS, double toS);
