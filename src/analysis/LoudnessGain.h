// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// LoudnessGain: the gain that plays a song at the target loudness, and the levels a deck
// takes from a song's analysis at load.
//
//   gain = target - integrated loudness, limited so that true peak + gain <= -1 dBTP,
//          and kept within kMinGainDb..kMaxGainDb.
// An unanalysable song, or one without sound above the gate (-70 LUFS), plays at 0 dB.
// Plain functions of values; any thread.
#include "analysis/SongAnalysis.h"
#include "audio/SongLevels.h"

inline constexpr double kTruePeakCeilingDbtp = -1.0;
inline constexpr double kMinGainDb = -30.0;
inline constexpr double kMaxGainDb = 24.0;
inline constexpr double kDefaultTargetLufs = -18.0;   // the ReplayGain 2.0 reference level
inline constexpr double kMinTargetLufs = -24.0;
inline constexpr double kMaxTargetLufs = -9.0;

struct LevelChoice {
  bool evenLoudness = true;
  double targetLufs = kDefaultTargetLufs;
  bool fadeEnd = true;           // unattended playback counts to the end of a fade-out
  double fadeDropLu = 15.0;      // how far below the integrated loudness a fade has ended
};

double loudnessGainDb(const SongAnalysis& row, double targetLufs);
// The deck's levels for `row` under `choice`; the sound span and fade end come from the
// row whenever it is analysable.
SongLevels levelsFor(const SongAnalysis& row, const LevelChoice& choice);
