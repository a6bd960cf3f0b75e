// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/WaveformMeasure.h"

#include <algorithm>
#include <cmath>

namespace {

// Condenses interleaved samples of a song of unknown length into a limited number of peak and RMS
// columns. add fills the bins in order and calls mergePairs when the last is full, so the
// resolution halves as the song grows while the memory stays the same. finish spreads the bins
// over the columns and scales them with toByte, which turns 0.5 into 128 and holds levels above
// full scale at 255. begin must come first, as it makes the bins.
std::uint8_t toByte(double level) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(level, 0.0, 1.0) * 255.0));
}

}  // namespace

void WaveformMeasure::begin(int /*rate*/, int channels) {
  channels_ = std::max(channels, 1);
  bins_.assign(kBins, Bin{});
  used_ = 0;
  binFrames_ = kFirstBinFrames;
  intoBin_ = 0;
}

void WaveformMeasure::mergePairs() {
  // Merging in place works in rising order: bin i is written only after bins 2i and 2i + 1 were
  // read, and later pairs lie above it.
  for (std::size_t i = 0; i < kBins / 2; ++i) {
    const Bin& a = bins_[2 * i];
    const Bin& b = bins_[2 * i + 1];
    bins_[i] = Bin{std::max(a.peak, b.peak), a.frames + b.frames, a.sumSquares + b.sumSquares};
  }
  // add accumulates into whatever a bin holds, so the freed upper half must be zero again.
  std::fill(bins_.begin() + kBins / 2, bins_.end(), Bin{});
  used_ = kBins / 2;
  binFrames_ *= 2;
}

// A bin's run at a time, summed in single precision (a run is at most a bin of frames)
// and added to the bin's double sum.
void WaveformMeasure::add(const float* samples, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(channels_);
  while (frames > 0) {
    const std::size_t n = std::min(frames, binFrames_ - intoBin_);
    Bin& bin = bins_[used_];
    float peak = bin.peak;
    float squares = 0;
    for (std::size_t i = 0; i < n * channels; ++i) {
      peak = std::max(peak, std::fabs(samples[i]));
      squares += samples[i] * samples[i];
    }
    bin.peak = peak;
    bin.sumSquares += squares;
    bin.frames += static_cast<float>(n);
    samples += n * channels;
    frames -= n;
    intoBin_ += n;
    if (intoBin_ == binFrames_) {
      intoBin_ = 0;
      // Merging as soon as the last bin is full keeps bins_[used_] valid for the next frame. The
      // first merge comes after 32768 x 16 = 524288 frames.
      if (++used_ == kBins) mergePairs();
    }
  }
}

// Bin b goes into the column its middle frame falls in.
void WaveformMeasure::finish(SongAnalysis& row) {
  const std::size_t bins = used_ + (intoBin_ > 0 ? 1 : 0);
  row.waveform.columns.clear();
  if (bins == 0) return;
  const std::size_t columns = std::min<std::size_t>(WaveformSummary::kColumns, bins);
  std::vector<Bin> gathered(columns);
  for (std::size_t b = 0; b < bins; ++b) {
    // With 6144 bins and 4096 columns, bins 0, 1, 2 and 3 go into columns 0, 1, 1 and 2.
    const std::size_t column = std::min(columns - 1, (2 * b + 1) * columns / (2 * bins));
    Bin& into = gathered[column];
    into.peak = std::max(into.peak, bins_[b].peak);
    into.frames += bins_[b].frames;
    into.sumSquares += bins_[b].sumSquares;
  }
  row.waveform.columns.resize(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    const Bin& g = gathered[c];
    const double samples = static_cast<double>(g.frames) * channels_;
    row.waveform.columns[c].peak = toByte(g.peak);
    row.waveform.columns[c].rms = toByte(samples > 0 ? std::sqrt(g.sumSquares / samples) : 0.0);
  }
}
