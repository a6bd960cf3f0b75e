// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/LoudnessGain.h"

#include <algorithm>
#include <cmath>

#include "analysis/FadeEnd.h"

namespace {

// LoudnessMeasure stores a song without sound at exactly -70, so the test against this gate is <=
// and not <.
constexpr double kGateLufs = -70.0;

int centiseconds(double seconds) { return static_cast<int>(std::lround(seconds * 100.0)); }

}  // namespace

double loudnessGainDb(const SongAnalysis& row, double targetLufs) {
  if (!row.analysable || row.integratedLufs <= kGateLufs) return 0.0;
  // The smaller of what the target asks and what the peak leaves: at -23 LUFS, -3 dBTP and a
  // target of -18, min(5, 2) gives 2 dB.
  const double gain = std::min(targetLufs - row.integratedLufs, kTruePeakCeilingDbtp - row.truePeakDbtp);
  return std::clamp(gain, kMinGainDb, kMaxGainDb);
}

SongLevels levelsFor(const SongAnalysis& row, const LevelChoice& choice) {
  SongLevels levels;
  if (!row.analysable) return levels;
  if (choice.evenLoudness) {
    levels.gainHundredthsDb = static_cast<int>(std::lround(loudnessGainDb(row, choice.targetLufs) * 100.0));
    levels.gainKnown = true;
  }
  // An empty span leaves both fields at their SongLevels defaults.
  if (row.soundEndS > row.soundStartS) {
    levels.firstSoundCs = centiseconds(row.soundStartS);
    levels.soundEndCs = centiseconds(row.soundEndS);
  }
  if (choice.fadeEnd) {
    const double drop = std::clamp(choice.fadeDropLu, kMinFadeDropLu, kMaxFadeDropLu);
    // row.fadeEndS was found at the default drop, so another drop needs a new search. Rows from
    // readAll() carry no tail to search; for them the stored value is used.
    const std::optional<double> end = drop == kDefaultFadeDropLu || row.tailShortTermLufs.empty()
                                          ? row.fadeEndS
                                          : findFadeEnd(row, drop);
    if (end) levels.fadeEndCs = centiseconds(*end);
  }
  return levels;
}
