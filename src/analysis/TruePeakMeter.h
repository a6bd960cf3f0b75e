// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// TruePeakMeter: the true peak of a song (ITU-R BS.1770: the largest magnitude of the
// signal oversampled four times), for one or two channels; TruePeakMeasure is it as a
// measure of the analysis pass. libebur128's own true peak costs three times the decoding;
// this one a fraction of it:
//
// The four interpolation phases are a 48-tap windowed-sinc low-pass (12 taps a phase).
// Only where it could matter is the interpolation computed: a run of 32 samples whose
// largest magnitude, times the largest gain any phase can give, stays at or below the
// peak found so far cannot raise it, and is skipped (an exact bound, so the result is the
// same as interpolating everything). Samples themselves always count.
//
// Threads: one thread at a time (the analysis thread that owns it). begin() allocates;
// add() never does.
#include <array>
#include <cstddef>
#include <vector>

#include "analysis/SongMeasure.h"

class TruePeakMeter {
 public:
  static constexpr int kPhases = 4;
  static constexpr int kTapsPerPhase = 12;
  static constexpr std::size_t kRun = 32;
  static constexpr std::size_t kChunk = 4096;   // frames de-interleaved at a time

  TruePeakMeter();
  void begin(int channels);
  void add(const float* samples, std::size_t frames);   // interleaved
  double peak() const { return peak_; }                 // linear, full scale 1

 private:
  void addChannel(std::size_t channel, const float* samples, std::size_t frames);

  std::array<std::array<float, kTapsPerPhase>, kPhases> taps_{};
  float bound_ = 1;                          // the largest sum of |taps| of a phase
  int channels_ = 0;
  std::vector<std::vector<float>> history_;  // per channel: the last taps-1 samples, then the chunk
  float peak_ = 0;
};

class TruePeakMeasure : public SongMeasure {
 public:
  void begin(int /*rate*/, int channels) override { meter_.begin(channels); }
  void add(const float* samples, std::size_t frames) override { meter_.add(samples, frames); }
  // truePeakDbtp; -200 for digital silence.
  void finish(SongAnalysis& row) override;

 private:
  TruePeakMeter meter_;
};
