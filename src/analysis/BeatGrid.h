// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// BeatGrid: a constant-tempo grid fitted through a tracker's beats, and the grid's maths.
// Plain functions and data; any thread.
//
// The fit (fitBeatGrid):
//   1. The first line goes through the longest run of beats whose gaps lie within 15 % of
//      the median gap (where the tracker followed the beat), numbered one by one.
//   2. Every beat gets the number of its nearest beat on the line; the beats within a
//      quarter period of the line are kept; a least-squares line b = origin + n * period
//      goes through the kept (n, b) again (three times).
//   3. The tempo is 60 / period: the line's slope, not the median interval, so the tempo is
//      not rounded to the tracker's analysis step.
//   4. firstBeatS is the line's beat at the first kept beat of the longest stretch of kept
//      beats with no gap over kStretchGap beats.
// The grid is steady when the kept beats lie within kSteadyRmsS of the line (RMS) and at
// least kSteadyShare of the beats were kept.
#include <cstddef>
#include <optional>
#include <vector>

struct BeatGrid {
  static constexpr double kSteadyRmsS = 0.015;
  static constexpr double kSteadyShare = 0.8;
  static constexpr double kStretchGap = 4;

  double periodS = 0;       // seconds a beat
  double firstBeatS = 0;    // a beat of the grid (the first of the beats' longest stretch)
  double rmsResidualS = 0;  // the kept beats' distance from the line
  std::size_t kept = 0;     // beats on the line
  std::size_t found = 0;    // beats given
  bool steady = false;

  double bpm() const { return 60.0 / periodS; }
  // The grid's beat nearest to t (seconds), and t's distance from it in beats (-0.5..0.5).
  double nearestBeatS(double t) const;
  double phaseOf(double t) const;
};

// None for fewer than 4 beats or a period that is not positive.
std::optional<BeatGrid> fitBeatGrid(const std::vector<double>& beatsS);
