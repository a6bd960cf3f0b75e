// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// WaveformOverview: a song's waveform summary (WaveformSummary, a few thousand columns)
// and its tempo grid laid out on a deck's overview of `width` pixel columns. The deck
// window paints it once per size into a picture; the moving position only chooses which
// part of that picture shows as played. Pure arithmetic, no Qt.
//
// Threads: any thread; one owner at a time (a plain value).
//
// Invariants.
//  1. Pixel column x stands for the fraction [x / width, (x + 1) / width) of the song. It
//     shows the largest peak of the summary columns in that span and their RMS (the root
//     of the mean of their squares). A pixel narrower than a summary column shows the
//     summary column it lies in.
//  2. A position p of a bar whose range is 0..rangeMax lies in column
//     floor(p * width / rangeMax), held to 0..width - 1 (columnOf).
//  3. Beat marks stand at the grid's beats (bpm and firstBeatS) or, where the tempo is not
//     constant, at the detected beats; a time t lies in column floor(t / durationS x width).
//  4. Marks stand at least kMinBeatSpacing pixels apart on average: when beats lie closer
//     than that, every 4th beat is marked (a bar of 4/4), then every 16th, and so on,
//     counted from the grid's first beat (or the first detected beat).
//  5. An analysis without a waveform (not analysed, not decodable, no duration) gives an
//     empty overview: no columns and no marks.
#include <vector>

#include "analysis/SongAnalysis.h"
#include "analysis/WaveformSummary.h"

class WaveformOverview {
 public:
  static constexpr int kMinBeatSpacing = 4;  // pixels between two beat marks, on average

  WaveformOverview() = default;
  WaveformOverview(const SongAnalysis& analysis, int width);

  bool empty() const { return columns_.empty(); }
  int width() const { return static_cast<int>(columns_.size()); }
  // One per pixel column, left to right (invariant 1).
  const std::vector<WaveformSummary::Column>& columns() const { return columns_; }
  // The pixel columns of the beat marks, left to right, none twice (invariants 3 and 4).
  const std::vector<int>& beatColumns() const { return beatColumns_; }
  // How many beats one mark stands for: 1, 4, 16, ... (0 without a tempo).
  int beatsPerMark() const { return beatsPerMark_; }

  // The column of position `position` of a bar with range 0..rangeMax (invariant 2);
  // 0 when rangeMax or width is 0 or less.
  static int columnOf(int position, int rangeMax, int width);

 private:
  void layOutColumns(const WaveformSummary& summary, int width);
  void layOutBeats(const SongAnalysis& analysis, int width);
  void markBeats(const std::vector<double>& times, double durationS, int width);

  std::vector<WaveformSummary::Column> columns_;
  std::vector<int> beatColumns_;
  int beatsPerMark_ = 0;
};
