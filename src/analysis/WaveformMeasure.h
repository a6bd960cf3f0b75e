// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// WaveformMeasure: builds the song's WaveformSummary in the analysis pass. The song's
// length is not known while it is decoded, so the frames go into kBins fine bins of
// `binFrames` frames each; when the bins are full, pairs are merged and the bins grow
// twice as long. At the end the bins are gathered into WaveformSummary::kColumns equal
// columns (fewer for a song shorter than that many bins): peak = the largest absolute
// sample, rms over both channels.
//
// Threads and contract: as SongMeasure. begin() allocates the bins (kBins x 16 bytes);
// add() allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/SongMeasure.h"

class WaveformMeasure : public SongMeasure {
 public:
  static constexpr std::size_t kBins = 32768;
  static constexpr std::size_t kFirstBinFrames = 16;

  void begin(int rate, int channels) override;
  void add(const float* samples, std::size_t frames) override;
  void finish(SongAnalysis& row) override;   // waveform

 private:
  struct Bin {
    float peak = 0;
    float frames = 0;
    double sumSquares = 0;
  };
  void mergePairs();

  int channels_ = 0;
  std::vector<Bin> bins_;
  std::size_t used_ = 0;           // whole bins before the one being filled
  std::size_t binFrames_ = kFirstBinFrames;
  std::size_t intoBin_ = 0;        // frames in bins_[used_]
};
