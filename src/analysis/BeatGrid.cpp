// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/BeatGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double medianInterval(const std::vector<double>& beats) {
  std::vector<double> gaps;
  gaps.reserve(beats.size());
  for (std::size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
  return gaps[gaps.size() / 2];
}

struct Line {
  double origin = 0;
  double period = 0;
};

// Least squares through the beats marked in `keep`, beat number n = numbers[i].
std::optional<Line> fitLine(const std::vector<double>& beats, const std::vector<double>& numbers,
                            const std::vector<char>& keep) {
  double count = 0, sn = 0, sb = 0, snn = 0, snb = 0;
  for (std::size_t i = 0; i < beats.size(); ++i) {
    if (!keep[i]) continue;
    count += 1;
    sn += numbers[i];
    sb += beats[i];
    snn += numbers[i] * numbers[i];
    snb += numbers[i] * beats[i];
  }
  const double det = count * snn - sn * sn;
  if (count < 4 || det <= 0) return std::nullopt;
  Line line;
  line.period = (count * snb - sn * sb) / det;
  line.origin = (sb - line.period * sn) / count;
  if (!(line.period > 0)) return std::nullopt;
  return line;
}

// The longest run of beats whose gaps all lie within kRunSlack of the median: where the
// tracker followed the beat; the first line is fitted there. Counted beat by beat, since
// the median is the tracker's step-rounded period, which over a whole song would miscount
// by whole beats.
std::pair<std::size_t, std::size_t> longestRun(const std::vector<double>& beats, double median) {
  constexpr double kRunSlack = 0.15;
  std::size_t bestFrom = 0, bestTo = 0, from = 0;
  for (std::size_t i = 1; i < beats.size(); ++i) {
    if (std::abs(beats[i] - beats[i - 1] - median) > kRunSlack * median) from = i;
    if (i - from > bestTo - bestFrom) {
      bestFrom = from;
      bestTo = i;
    }
  }
  return {bestFrom, bestTo};
}

}  // namespace

double BeatGrid::nearestBeatS(double t) const {
  return firstBeatS + std::round((t - firstBeatS) / periodS) * periodS;
}

double BeatGrid::phaseOf(double t) const { return (t - nearestBeatS(t)) / periodS; }

std::optional<BeatGrid> fitBeatGrid(const std::vector<double>& beatsS) {
  if (beatsS.size() < 4) return std::nullopt;
  const double median = medianInterval(beatsS);
  if (!(median > 0)) return std::nullopt;
  std::vector<double> numbers(beatsS.size());
  std::vector<char> keep(beatsS.size(), 0);
  const auto [runFrom, runTo] = longestRun(beatsS, median);
  for (std::size_t i = runFrom; i <= runTo; ++i) {
    numbers[i] = static_cast<double>(i - runFrom);
    keep[i] = 1;
  }
  std::optional<Line> line;
  for (int pass = 0; pass < 3; ++pass) {
    line = fitLine(beatsS, numbers, keep);
    if (!line) return std::nullopt;
    // The beat numbers again from the fitted period: a long run of beats drifts off the
    // median's numbering by whole beats.
    for (std::size_t i = 0; i < beatsS.size(); ++i) {
      numbers[i] = std::round((beatsS[i] - line->origin) / line->period);
      keep[i] = std::abs(beatsS[i] - line->origin - numbers[i] * line->period) < line->period / 4;
    }
  }
  line = fitLine(beatsS, numbers, keep);
  if (!line) return std::nullopt;
  BeatGrid grid;
  grid.periodS = line->period;
  grid.found = beatsS.size();
  double squares = 0;
  // The longest stretch of kept beats without a gap of more than kStretchGap beats: where
  // the song's beat plays (an intro's stray beats may fall on the line too).
  double stretchStart = 0, bestStart = 0, bestLength = -1, last = 0;
  bool first = true;
  for (std::size_t i = 0; i < beatsS.size(); ++i) {
    if (!keep[i]) continue;
    const double onLine = line->origin + numbers[i] * line->period;
    if (first || numbers[i] - last > BeatGrid::kStretchGap) stretchStart = numbers[i];
    first = false;
    last = numbers[i];
    if (numbers[i] - stretchStart > bestLength) {
      bestLength = numbers[i] - stretchStart;
      bestStart = stretchStart;
    }
    squares += (beatsS[i] - onLine) * (beatsS[i] - onLine);
    ++grid.kept;
  }
  grid.firstBeatS = line->origin + bestStart * line->period;
  grid.rmsResidualS = std::sqrt(squares / static_cast<double>(grid.kept));
  grid.steady = grid.rmsResidualS <= BeatGrid::kSteadyRmsS &&
                static_cast<double>(grid.kept) >= BeatGrid::kSteadyShare * static_cast<double>(grid.found);
  return grid;
}
