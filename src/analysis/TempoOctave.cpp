// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/TempoOctave.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace tempo_octave;

// Decides whether a fitted beat grid is kept, doubled or halved in tempo, by averaging how
// strongly a drum band rises at the grid's positions. chooseOctave has measure judge the snare
// band, or the kick band where the snare is too weak, then compares the four class means with each
// other and with the half-way mean. The result is a copy of the grid with its period, and
// sometimes its first beat, changed.
struct Classes {
  double beat[4] = {0, 0, 0, 0};   // mean rise on beats numbered 4k, 4k+1, 4k+2, 4k+3
  double half = 0;                 // mean rise half-way between beats
  int strongest() const { return static_cast<int>(std::max_element(beat, beat + 4) - beat); }
};

// The reach is a tenth of a beat, at most 20 ms.
Classes measure(const BeatGrid& grid, const OnsetBands& bands, OnsetBands::Band band, double fromS, double toS) {
  const double reach = std::min(grid.periodS / 10, 0.020);
  Classes classes;
  double counts[4] = {0, 0, 0, 0};
  double halves = 0;
  // The first beat at or after fromS; n is negative when that lies before firstBeatS. With
  // firstBeatS 1.0, period 0.5 and fromS 0.2, n is -1 and t starts at 0.5.
  long n = std::lround(std::ceil((fromS - grid.firstBeatS) / grid.periodS));
  for (double t = grid.firstBeatS + static_cast<double>(n) * grid.periodS; t + grid.periodS / 2 < toS; t += grid.periodS, ++n) {
    // A C++ remainder keeps the sign of n, so -1 % 4 is -1; adding 4 makes it class 3 instead of
    // an index outside the array.
    const auto c = static_cast<std::size_t>(((n % 4) + 4) % 4);
    classes.beat[c] += bands.riseNear(band, t, reach);
    counts[c] += 1;
    classes.half += bands.riseNear(band, t + grid.periodS / 2, reach);
    halves += 1;
  }
  for (int c = 0; c < 4; ++c) classes.beat[c] /= std::max(counts[c], 1.0);
  classes.half /= std::max(halves, 1.0);
  return classes;
}

bool inRange(double bpm) { return bpm >= kMinBpm - kRangeSlack && bpm <= kMaxBpm + kRangeSlack; }

}  // namespace

BeatGrid chooseOctave(const BeatGrid& grid, const OnsetBands& bands, double fromS, double toS) {
  BeatGrid chosen = grid;
  Classes backbeat = measure(grid, bands, OnsetBands::kSnare, fromS, toS);
  if (backbeat.beat[backbeat.strongest()] < kSnareEvidence) backbeat = measure(grid, bands, OnsetBands::kKick, fromS, toS);
  const int top = backbeat.strongest();
  const double strongest = backbeat.beat[top];
  const bool lonely = backbeat.beat[(top + 2) % 4] < kHalveShare * strongest;
  const double weakest = *std::min_element(backbeat.beat, backbeat.beat + 4);
  const Classes kick = measure(grid, bands, OnsetBands::kKick, fromS, toS);
  const bool everyBeat = weakest >= kDoubleShare * strongest &&
                         kick.half >= kDoubleShare * kick.beat[kick.strongest()];
  // In a silent band all means are 0 and would pass the share tests, hence strongest > 0. Doubling
  // is tested first, so it wins where both cases hold.
  if (strongest > 0 && (backbeat.half >= kDoubleShare * strongest || everyBeat) && inRange(2 * grid.bpm())) {
    chosen.periodS = grid.periodS / 2;
  } else if (strongest > 0 && lonely && inRange(grid.bpm() / 2)) {
    chosen.periodS = grid.periodS * 2;
    // Doubling the period keeps only the even beats; an odd strongest class needs a start one beat
    // later to stay on the grid.
    if (top % 2 == 1) chosen.firstBeatS = grid.firstBeatS + grid.periodS;
  }
  while (chosen.bpm() > kMaxBpm + kRangeSlack) chosen.periodS *= 2;
  while (chosen.bpm() < kMinBpm - kRangeSlack) chosen.periodS /= 2;
  return chosen;
}
