// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/SoundSpanMeasure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Filters each channel and records the first and last block whose filtered peak passes the
// threshold. begin derives the coefficients and resets all state; add carries the filter state and
// the unfinished block across calls, so the caller's block sizes do not shift the block edges;
// finish turns block indices into seconds.
void SoundSpanMeasure::begin(int rate, int channels) {
  rate_ = rate;
  channels_ = std::clamp(channels, 1, 2);
  // Butterworth high-pass (Q = 1/sqrt 2) by the bilinear transform.
  const double w = 2.0 * std::numbers::pi * kHighPassHz / rate;
  const double cosw = std::cos(w);
  const double alpha = std::sin(w) / std::numbers::sqrt2;   // sin w / (2 Q)
  const double a0 = 1.0 + alpha;
  b0_ = static_cast<float>((1.0 + cosw) / 2.0 / a0);
  b1_ = static_cast<float>(-(1.0 + cosw) / a0);
  b2_ = b0_;
  a1_ = static_cast<float>(-2.0 * cosw / a0);
  a2_ = static_cast<float>((1.0 - alpha) / a0);
  state_ = {};
  threshold_ = static_cast<float>(std::pow(10.0, kThresholdDbfs / 20.0));
  // 441 frames at 44100 Hz. The minimum of 1 matters: with a zero-length block, add would loop
  // without consuming a frame.
  blockFrames_ = static_cast<std::size_t>(std::max(rate / 100, 1));
  intoBlock_ = 0;
  blockPeak_ = 0;
  blocks_ = 0;
  firstSound_ = -1;
  lastSound_ = -1;
}

void SoundSpanMeasure::endBlock() {
  if (blockPeak_ > threshold_) {
    if (firstSound_ < 0) firstSound_ = blocks_;
    lastSound_ = blocks_;
  }
  ++blocks_;
  intoBlock_ = 0;
  blockPeak_ = 0;
}

// Transposed direct form II, one filter per channel, a block's run at a time.
void SoundSpanMeasure::add(const float* samples, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(channels_);
  while (frames > 0) {
    const std::size_t n = std::min(frames, blockFrames_ - intoBlock_);
    for (std::size_t c = 0; c < channels; ++c) {
      Biquad s = state_[c];
      // Continues from the other channel's peak, so sound in either one marks the block.
      float peak = blockPeak_;
      for (std::size_t i = 0; i < n; ++i) {
        const float x = samples[i * channels + c];
        const float y = b0_ * x + s.z1;
        s.z1 = b1_ * x - a1_ * y + s.z2;
        s.z2 = b2_ * x - a2_ * y;
        peak = std::max(peak, std::fabs(y));
      }
      state_[c] = s;
      blockPeak_ = peak;
    }
    samples += n * channels;
    frames -= n;
    intoBlock_ += n;
    if (intoBlock_ == blockFrames_) endBlock();
  }
}

void SoundSpanMeasure::finish(SongAnalysis& row) {
  // Closes a partial last block, so sound in the final milliseconds still counts.
  if (intoBlock_ > 0) endBlock();
  const double block = static_cast<double>(blockFrames_) / rate_;
  row.soundStartS = firstSound_ < 0 ? 0.0 : static_cast<double>(firstSound_) * block;
  // The analyser sets durationS before the measures finish; the last block may be short.
  const double end = static_cast<double>(lastSound_ + 1) * block;
  // For example, 1000 frames at 44100 Hz fill three blocks, 0.03 s; with sound in the third, the
  // end is cut to 0.0227 s.
  row.soundEndS = lastSound_ < 0 ? 0.0 : (row.durationS > 0 ? std::min(end, row.durationS) : end);
}
