// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/OnsetBands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

void OnsetBands::Biquad::highPass(double cutoffHz, double rate) {
  lowPass(cutoffHz, rate);
  const double w = 2 * std::numbers::pi * cutoffHz / rate;
  const double cosw = std::cos(w);
  const double a0 = 1 + std::sin(w) / std::numbers::sqrt2;
  b0 = (1 + cosw) / 2 / a0;
  b1 = -(1 + cosw) / a0;
  b2 = b0;
}

double OnsetBands::Biquad::run(double x) {
  const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

void OnsetBands::begin(int rate) {
  rate_ = rate > 0 ? rate : 44100;
  for (Biquad& f : kick_) f.lowPass(150, rate_);
  for (Biquad& f : snareHigh_) f.highPass(300, rate_);
  snareLow_.lowPass(4000, rate_);
  const auto capacity = static_cast<std::size_t>(kMaxSeconds) * static_cast<std::size_t>(rate_) / kHopFrames + 1;
  for (int b = 0; b < kBands; ++b) {
    energy_[b].clear();
    energy_[b].reserve(capacity);
    sums_[b] = 0;
    mean_[b] = 1e-12;
  }
  inHop_ = 0;
}

void OnsetBands::add(float mono) {
  const double kick = kick_[1].run(kick_[0].run(mono));
  const double body = snareLow_.run(snareHigh_[1].run(snareHigh_[0].run(mono)));
  sums_[kKick] += kick * kick;
  sums_[kSnare] += body * body;
  sums_[kFull] += static_cast<double>(mono) * mono;
  if (++inHop_ < kHopFrames) return;
  inHop_ = 0;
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
    mean_[b] = std::max(mean, 1e-12);
  }
}

// The band's mean energy over the `width` hops that end before `endHop`.
double OnsetBands::windowMean(Band band, std::size_t endHop, std::size_t width) const {
  double sum = 0;
  for (std::size_t i = endHop >= width ? endHop - width : 0; i < endHop; ++i) sum += energy_[band][i];
  return sum / static_cast<double>(width);
}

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
  const auto from = std::max<long>(static_cast<long>(std::floor((t - reachS) / hop)), 1);
  const auto to = std::min<long>(static_cast<long>(std::ceil((t + reachS) / hop)), static_cast<long>(hops()) - 1);
  auto step = [this](long j) {
    return static_cast<double>(energy_[kFull][static_cast<std::size_t>(j)]) - energy_[kFull][static_cast<std::size_t>(j - 1)];
  };
  double largest = 0;
  for (long j = from; j <= to; ++j) largest = std::max(largest, step(j));
  if (largest <= 0) return t;
  for (long j = from; j <= to; ++j)
    if (step(j) >= kAttackShare * largest) return static_cast<double>(j) * hop;
  return t;
}

double OnsetBands::levelNear(double t, double reachS) const {
  const double hop = hopSeconds();
  const auto from = std::max<long>(static_cast<long>((t - reachS) / hop), 0);
  const auto to = std::min<long>(static_cast<long>((t + reachS) / hop), static_cast<long>(hops()) - 1);
  if (to < from) return 0;
  double sum = 0;
  for (long j = from; j <= to; ++j) sum += energy_[kFull][static_cast<std::size_t>(j)];
  return sum / static_cast<double>(to - from + 1) / mean_[kFull];
}
