// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Test helper: the magnitude spectrum of a signal (Blackman-Harris window, radix-2 FFT)
// and the tone analysis the sound tests assert on. Header-only; any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace spectrum {

// Magnitudes (linear) of bins 0..n/2 of the first n samples (n a power of two).
inline std::vector<double> magnitudes(const std::vector<double>& signal, std::size_t n) {
  std::vector<std::complex<double>> a(n);
  const double pi = std::acos(-1.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = i < signal.size() ? signal[i] * w : 0.0;
  }
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
  std::vector<double> m(n / 2 + 1);
  for (std::size_t i = 0; i <= n / 2; ++i) m[i] = std::abs(a[i]);
  return m;
}

struct Tone {
  double frequency = 0;      // Hz of the strongest bin (interpolated)
  double spurDb = 0;         // strongest bin outside the tone's main lobe, dB below the tone
};

// The strongest tone and the strongest other component of `signal` sampled at `rate`.
inline Tone analyse(const std::vector<double>& signal, double rate, std::size_t n = 16384) {
  const auto m = magnitudes(signal, n);
  std::size_t peak = 1;
  for (std::size_t i = 1; i < m.size(); ++i)
    if (m[i] > m[peak]) peak = i;
  Tone t;
  const double l = m[peak - 1], c = m[peak], r = peak + 1 < m.size() ? m[peak + 1] : 0;
  const double offset = 0.5 * (l - r) / (l - 2 * c + r);
  t.frequency = (static_cast<double>(peak) + offset) * rate / static_cast<double>(n);
  double spur = 1e-300;
  for (std::size_t i = 1; i < m.size(); ++i)
    if (i + 6 < peak || i > peak + 6) spur = std::max(spur, m[i]);
  t.spurDb = 20 * std::log10(c / spur);
  return t;
}

// The least-squares fit a sin(x) + b cos(x) of the tone of `hz` to samples[from, to)
// sampled at `rate`, x = 2 pi hz i / rate.
struct ToneFit {
  double a = 0, b = 0;
  double at(double x) const { return a * std::sin(x) + b * std::cos(x); }
};
inline ToneFit fitTone(const std::vector<double>& s, double rate, double hz, std::size_t from, std::size_t to) {
  const double pi = std::acos(-1.0);
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double x = 2 * pi * hz * static_cast<double>(i) / rate;
    const double sn = std::sin(x), cs = std::cos(x);
    ss += sn * sn;
    cc += cs * cs;
    sc += sn * cs;
    ys += s[i] * sn;
    yc += s[i] * cs;
  }
  const double det = ss * cc - sc * sc;
  return ToneFit{(ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det};
}

// The level in dB of full scale of the tone of `hz` in samples[from, to) sampled at
// `rate`: the amplitude of the least-squares fit of a sine and a cosine of that frequency.
inline double toneLevelDb(const std::vector<double>& s, double rate, double hz, std::size_t from, std::size_t to) {
  const ToneFit fit = fitTone(s, rate, hz, from, to);
  return 20 * std::log10(std::max(std::hypot(fit.a, fit.b), 1e-15));
}

// The RMS level in dB of full scale of everything but the tone of `hz` in samples[from, to).
inline double restDb(const std::vector<double>& s, double rate, double hz, std::size_t from, std::size_t to) {
  const double pi = std::acos(-1.0);
  const ToneFit fit = fitTone(s, rate, hz, from, to);
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double e = s[i] - fit.at(2 * pi * hz * static_cast<double>(i) / rate);
    sum += e * e;
  }
  return 10 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-30));
}

// The largest step between neighbouring samples.
inline double largestStep(const std::vector<double>& s) {
  double worst = 0;
  for (std::size_t i = 1; i < s.size(); ++i) worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
  return worst;
}

// Root-mean-square level in dB relative to full scale (1.0) of samples[from, to).
inline double rmsDb(const std::vector<double>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return 10 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-30));
}

// One channel (0 left, 1 right) of interleaved stereo s16 as doubles in [-1, 1).
inline std::vector<double> channel(const std::vector<std::int16_t>& stereo, int which) {
  std::vector<double> out(stereo.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + which] / 32768.0;
  return out;
}

}  // namespace spectrum
