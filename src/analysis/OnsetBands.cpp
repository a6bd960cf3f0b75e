// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/OnsetBands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Turns a song into energies per hop of kHopFrames frames, for the full band, a band below 150 Hz
// and one from 300 to 2000 Hz, and answers questions about them around a given time. begin()
// designs the filters and reserves the storage; add() mixes to mono, hands the caller a decimated
// signal and runs the two narrow bands on it; closeHop() stores each full hop. finish() must come
// before riseNear() and levelNear(), since both divide by the band means it sets. attackNear()
// compares hops only with each other and needs no mean.
void OnsetBands::Biquad::lowPass(double cutoffHz, double rate) {
  const double w = 2 * std::numbers::pi * cutoffHz / rate;
  const double alpha = std::sin(w) / std::numbers::sqrt2;   // sin(w) / 2Q, Q = 1/sqrt(2)
  const double cosw = std::cos(w);
  const double a0 = 1 + alpha;
  b0 = (1 - cosw) / 2 / a0;
  b1 = (1 - cosw) / a0;
  b2 = b0;
  a1 = -2 * cosw / a0;
  a2 = (1 - alpha) / a0;
  x1 = x2 = y1 = y2 = 0;
}

// At one cutoff the low-pass and high-pass share their feedback terms, so lowPass() sets a1 and a2
// and clears the history; only b0 to b2 are replaced here.
void OnsetBands::Biquad::highPass(double cutoffHz, double rate) {
  lowPass(cutoffHz, rate);
  const double w = 2 * std::numbers::pi * cutoffHz / rate;
  const double cosw = std::cos(w);
  const double a0 = 1 + std::sin(w) / std::numbers::sqrt2;
  b0 = (1 + cosw) / 2 / a0;
  b1 = -(1 + cosw) / a0;
  b2 = b0;
}


void OnsetBands::begin(int rate) {
  rate_ = rate > 0 ? rate : 44100;
  // From 10000 Hz up, the decimated rate stays at 5000 Hz or more: 44100 / 8 = 5512.5, 22050 / 4 =
  // 5512.5. Slower songs are not decimated.
  factor_ = rate_ >= 40000 ? 8 : rate_ >= 20000 ? 4 : rate_ >= 10000 ? 2 : 1;
  phase_ = 0;
  const double low = static_cast<double>(rate_) / factor_;
  // Windowed sinc (Hann) at the top frequency, normalised to unit gain at 0 Hz.
  const double cut = std::min(kDecimatedTopHz, 0.4 * low) / rate_;
  double sum = 0;
  for (int i = 0; i < kTaps; ++i) {
    const double x = i - (kTaps - 1) / 2.0;
    const double sinc = x == 0 ? 2 * cut : std::sin(2 * std::numbers::pi * cut * x) / (std::numbers::pi * x);
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / kTaps);
    taps_[i] = static_cast<float>(sinc * hann);
    sum += taps_[i];
  }
  // Dividing by the sum makes the taps add up to 1, so a constant signal keeps its level through
  // the decimation.
  for (float& t : taps_) t = static_cast<float>(t / sum);
  std::fill(std::begin(recent_), std::end(recent_), 0.0f);
  next_ = 0;
  for (Biquad& f : kick_) f.lowPass(150, low);
  for (Biquad& f : snareHigh_) f.highPass(300, low);
  snareLow_.lowPass(std::min(2000.0, 0.4 * low), low);
  // Room for kMaxSeconds of hops is reserved here, so that closeHop() never allocates while
  // samples are being added.
  const auto capacity = static_cast<std::size_t>(kMaxSeconds) * static_cast<std::size_t>(rate_) / kHopFrames + 1;
  for (int b = 0; b < kBands; ++b) {
    energy_[b].clear();
    energy_[b].reserve(capacity);
    sums_[b] = 0;
    mean_[b] = 1e-12;
  }
  inHop_ = 0;
}

std::size_t OnsetBands::add(const float* samples, std::size_t frames, int channels, float* decimated) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const float mono = channels == 1 ? samples[i] : 0.5f * (samples[2 * i] + samples[2 * i + 1]);
    hopFull_ += mono * mono;
    // Each sample is written twice, kTaps apart, so the last kTaps samples lie in one unbroken
    // piece from next_ on and the filter loop needs no wrap.
    recent_[next_] = recent_[next_ + kTaps] = mono;
    next_ = next_ + 1 == kTaps ? 0 : next_ + 1;
    // phase_ and inHop_ carry over between calls, so the results don't depend on how the song is
    // cut into blocks.
    if (++phase_ == factor_) {
      phase_ = 0;
      float smooth = mono;
      if (factor_ > 1) {
        smooth = 0;
        const float* window = recent_ + next_;   // the oldest first
        for (int t = 0; t < kTaps; ++t) smooth += taps_[t] * window[t];
      }
      decimated[out++] = smooth;
      const double kick = kick_[1].run(kick_[0].run(smooth));
      const double body = snareLow_.run(snareHigh_[1].run(snareHigh_[0].run(smooth)));
      // Each decimated sample stands for factor_ of the song's, so the bands' energies are
      // per song sample as the full band's.
      sums_[kKick] += kick * kick * factor_;
      sums_[kSnare] += body * body * factor_;
    }
    if (++inHop_ == kHopFrames) closeHop();
  }
  return out;
}

void OnsetBands::closeHop() {
  inHop_ = 0;
  sums_[kFull] = hopFull_;
  hopFull_ = 0;
  // Hops beyond the reserve are dropped. The choice is made once, before the first push, so a hop
  // goes into every band or into none.
  const bool room = energy_[kFull].size() < energy_[kFull].capacity();
  for (int b = 0; b < kBands; ++b) {
    if (room) energy_[b].push_back(static_cast<float>(sums_[b] / kHopFrames));   // within the reserve
    sums_[b] = 0;
  }
}

void OnsetBands::finish() {
  for (int b = 0; b < kBands; ++b) {
    double sum = 0;
    for (float e : energy_[b]) sum += e;
    const double mean = energy_[b].empty() ? 0 : sum / static_cast<double>(energy_[b].size());
    // The floor keeps the divisions by mean_ defined for silence or a song shorter than one hop.
    mean_[b] = std::max(mean, 1e-12);
  }
}

// The band's mean energy over the `width` hops that end before `endHop`.
double OnsetBands::windowMean(Band band, std::size_t endHop, std::size_t width) const {
  double sum = 0;
  for (std::size_t i = endHop >= width ? endHop - width : 0; i < endHop; ++i) sum += energy_[band][i];
  return sum / static_cast<double>(width);
}

// The largest rise in energy at a hop within reachS of t, in units of the band's mean. For hop 20
// it is the mean of hops 20 to 23 less that of hops 16 to 19. The result is 0 where the energy
// only falls or no hop has full windows on both sides.
double OnsetBands::riseNear(Band band, double t, double reachS) const {
  const double hop = hopSeconds();
  const auto from = static_cast<long>(std::floor((t - reachS) / hop));
  const auto to = static_cast<long>(std::ceil((t + reachS) / hop));
  constexpr std::size_t kWidth = 4;
  double best = 0;
  for (long j = std::max(from, static_cast<long>(2 * kWidth)); j <= to && j + static_cast<long>(kWidth) <= static_cast<long>(hops()); ++j) {
    const auto at = static_cast<std::size_t>(j);
    best = std::max(best, windowMean(band, at + kWidth, kWidth) - windowMean(band, at, kWidth));
  }
  return best / mean_[band];
}

double OnsetBands::attackNear(double t, double reachS) const {
  const double hop = hopSeconds();
  // Starts at hop 1 at the earliest, because step() reads the hop before.
  const auto from = std::max<long>(static_cast<long>(std::floor((t - reachS) / hop)), 1);
  const auto to = std::min<long>(static_cast<long>(std::ceil((t + reachS) / hop)), static_cast<long>(hops()) - 1);
  auto step = [this](long j) {
    return static_cast<double>(energy_[kFull][static_cast<std::size_t>(j)]) - energy_[kFull][static_cast<std::size_t>(j - 1)];
  };
  double largest = 0;
  for (long j = from; j <= to; ++j) largest = std::max(largest, step(j));
  if (largest <= 0) return t;
  // Takes the first step that is large enough, not the largest, so the time returned is where the
  // attack begins. It is the start of that hop.
  for (long j = from; j <= to; ++j)
    if (step(j) >= kAttackShare * largest) return static_cast<double>(j) * hop;
  return t;
}

double OnsetBands::levelNear(double t, double reachS) const {
  const double hop = hopSeconds();
  const auto from = std::max<long>(static_cast<long>((t - reachS) / hop), 0);
  const auto to = std::min<long>(static_cast<long>((t + reachS) / hop), static_cast<long>(hops()) - 1);
  // The range is empty when there are no hops or t lies too far outside the song; this also keeps
  // the division below from a zero count.
  if (to < from) return 0;
  double sum = 0;
  for (long j = from; j <= to; ++j) sum += energy_[kFull][static_cast<std::size_t>(j)];
  // In units of the song's mean energy: 1 is as loud as the song's average, 2 has twice its
  // energy.
  return sum / static_cast<double>(to - from + 1) / mean_[kFull];
}
