// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SoundSpanMeasure: where a song's sound begins and ends. Sound is a 10 ms block whose
// loudest sample, after an 80 Hz high-pass (a second-order Butterworth filter per
// channel), is above -60 dBFS; so rumble and a DC offset below the music do not hold a
// song open. The span runs from the start of the first such block to the end of the last
// one; a song without any has the span 0..0.
//
// Threads and contract: as SongMeasure; add() allocates nothing.
#include <array>
#include <cstddef>
#include <cstdint>

#include "analysis/SongMeasure.h"

class SoundSpanMeasure : public SongMeasure {
 public:
  static constexpr double kHighPassHz = 80.0;
  static constexpr double kThresholdDbfs = -60.0;

  void begin(int rate, int channels) override;
  void add(const float* samples, std::size_t frames) override;
  void finish(SongAnalysis& row) override;  // soundStartS, soundEndS

 private:
  struct Biquad {
    float z1 = 0;
    float z2 = 0;
  };
  void endBlock();

  int rate_ = 0;
  int channels_ = 0;
  float b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;   // single precision: ample at -60 dBFS
  std::array<Biquad, 2> state_{};
  float threshold_ = 0;
  std::size_t blockFrames_ = 0;
  std::size_t intoBlock_ = 0;
  float blockPeak_ = 0;
  std::int64_t blocks_ = 0;
  std::int64_t firstSound_ = -1;  // block index
  std::int64_t lastSound_ = -1;
};
