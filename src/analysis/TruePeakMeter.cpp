// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/TruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Finds the largest magnitude a song reaches on its samples and between them. The constructor
// builds the interpolation phases and their gain bound once; begin sizes the buffers and clears
// the peak, and add cuts the input into chunks that addChannel handles one channel at a time. The
// channels share one running peak, so a loud channel lets quiet runs of the other be skipped.
// begin must come before add, which handles only the channels begin has set up.
constexpr int kTaps = TruePeakMeter::kPhases * TruePeakMeter::kTapsPerPhase;
constexpr std::size_t kHistory = TruePeakMeter::kTapsPerPhase - 1;

}  // namespace

// h[n] = sinc((n - c) / 4) x Blackman window, c the middle of the 48 taps; each phase is
// scaled to unity gain at 0 Hz.
TruePeakMeter::TruePeakMeter() {
  // 23.5 for 48 taps, half-way between two of them. The window below peaks at the same point, as
  // (23.5 + 0.5) / 48 is one half.
  const double centre = (kTaps - 1) / 2.0;
  for (int p = 0; p < kPhases; ++p) {
    double sum = 0;
    std::array<double, kTapsPerPhase> h{};
    for (int j = 0; j < kTapsPerPhase; ++j) {
      const int n = j * kPhases + p;
      const double x = (n - centre) / kPhases;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * (n + 0.5) / kTaps) +
                       0.08 * std::cos(4 * std::numbers::pi * (n + 0.5) / kTaps);
      h[static_cast<std::size_t>(j)] = sinc * w;
      sum += sinc * w;
    }
    float magnitude = 0;
    for (int j = 0; j < kTapsPerPhase; ++j) {
      taps_[static_cast<std::size_t>(p)][static_cast<std::size_t>(j)] = static_cast<float>(h[static_cast<std::size_t>(j)] / sum);
      magnitude += std::fabs(taps_[static_cast<std::size_t>(p)][static_cast<std::size_t>(j)]);
    }
    bound_ = std::max(bound_, magnitude);
  }
}

void TruePeakMeter::begin(int channels) {
  channels_ = std::clamp(channels, 1, 2);
  // The zeros stand for silence before the song, so the first outputs have a full set of 12
  // inputs.
  history_.assign(static_cast<std::size_t>(channels_), std::vector<float>(kHistory + kChunk, 0.0f));
  peak_ = 0;
}

void TruePeakMeter::add(const float* samples, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(channels_);
  while (frames > 0) {
    const std::size_t n = std::min(frames, kChunk);
    for (std::size_t c = 0; c < channels; ++c) addChannel(c, samples + c, n);
    samples += n * channels;
    frames -= n;
  }
}

// The channel's samples go after the history; each output k of phase p interpolates
// buffer[k .. k + 11] (the newest last).
void TruePeakMeter::addChannel(std::size_t channel, const float* samples, std::size_t frames) {
  std::vector<float>& buffer = history_[channel];
  const auto stride = static_cast<std::size_t>(channels_);
  for (std::size_t i = 0; i < frames; ++i) buffer[kHistory + i] = samples[i * stride];
  for (std::size_t run = 0; run < frames; run += kRun) {
    const std::size_t end = std::min(frames, run + kRun);
    float loudest = 0;
    // The run's last output reads up to buffer[end + 10], so the search goes past the run: 43
    // samples for a full run of 32. Stopping at end would miss samples that can raise an output,
    // and the skip would no longer be exact.
    for (std::size_t i = run; i < end + kHistory; ++i) loudest = std::max(loudest, std::fabs(buffer[i]));
    peak_ = std::max(peak_, loudest);
    // If bound_ were 2, a run no louder than 0.3 could give at most 0.6 and is skipped once the
    // peak is 0.6 or more.
    if (loudest * bound_ <= peak_) continue;
    for (std::size_t k = run; k < end; ++k) {
      for (const auto& phase : taps_) {
        float y = 0;
        for (std::size_t j = 0; j < static_cast<std::size_t>(kTapsPerPhase); ++j) y += phase[j] * buffer[k + j];
        peak_ = std::max(peak_, std::fabs(y));
      }
    }
  }
  // Keeps the newest 11 samples for the next chunk. After a chunk of 5 frames, entries 5 to 15
  // move to 0 to 10, so 6 older samples stay; the forward copy allows this overlap.
  std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(frames), buffer.begin() + static_cast<std::ptrdiff_t>(frames + kHistory),
            buffer.begin());
}

void TruePeakMeasure::finish(SongAnalysis& row) {
  const double peak = meter_.peak();
  // A peak of 1 gives 0 dB and 0.5 about -6.02; zero is taken apart because its logarithm is minus
  // infinity.
  row.truePeakDbtp = peak > 0 ? 20.0 * std::log10(peak) : -200.0;
}
