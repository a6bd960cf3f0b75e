// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// OnsetBands: a song's energy in three bands over short hops (kHopFrames frames, 2.9 ms at
// 44.1 kHz), the evidence the tempo measure chooses the octave and places the beats by.
//   kick   below 150 Hz (two low-pass biquads)
//   snare  300 Hz to 2 kHz (the snare's body and crack, claps; two high-pass biquads, one
//          low-pass)
//   full   the whole band (where a beat sounds)
// The full band is summed at the song's rate. For the two drum bands (and the tempo
// measure's onset detection) the mono mix is decimated by factor() (1, 2, 4 or 8: to 5.5-6 kHz
// at 44.1 and 48 kHz)
// first, through a windowed-sinc low-pass of kTaps taps at kDecimatedTopHz computed once per
// decimated sample; five biquads run at the decimated rate. The hops
// go into arrays reserved at begin for kMaxSeconds of sound (a longer song's later hops are
// not kept).
//
// Threads: the analysis thread that owns it. add never allocates; begin does.
#include <cstddef>
#include <vector>

class OnsetBands {
 public:
  enum Band { kKick = 0, kSnare = 1, kFull = 2, kBands = 3 };
  static constexpr int kHopFrames = 128;
  static constexpr int kMaxSeconds = 3600;
  static constexpr double kAttackShare = 0.3;

  static constexpr double kDecimatedTopHz = 2400;
  static constexpr int kTaps = 32;

  void begin(int rate);
  // `frames` frames of the song (interleaved, `channels` 1 or 2, mixed to mono); writes the
  // decimated samples they complete into `decimated` (room for frames / factor() + 1) and
  // returns how many.
  std::size_t add(const float* samples, std::size_t frames, int channels, float* decimated);
  int factor() const { return factor_; }
  double decimatedRate() const { return static_cast<double>(rate_) / factor_; }
  std::size_t hops() const { return energy_[kFull].size(); }
  double hopSeconds() const { return static_cast<double>(kHopFrames) / rate_; }

  // The band's largest rise of energy (12 ms after a point against 12 ms before it) at a
  // point within `reachS` of t, in units of the band's mean energy over the song; 0
  // outside the song. Comparable across bands, songs and levels.
  double riseNear(Band band, double t, double reachS) const;
  // Where a sound starts within `reachS` of t: the start of the first hop there whose
  // full-band energy rises by at least kAttackShare of the largest rise there (seconds);
  // t itself where nothing rises.
  double attackNear(double t, double reachS) const;
  // The full band's mean energy within `reachS` of t, relative to the song's mean.
  double levelNear(double t, double reachS) const;
  // Called once after the last add: the bands' mean energies.
  void finish();

 private:
  struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void lowPass(double cutoffHz, double rate);
    void highPass(double cutoffHz, double rate);
    double run(double x) {
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      return y;
    }
  };
  void closeHop();
  double windowMean(Band band, std::size_t endHop, std::size_t width) const;

  int rate_ = 44100;
  Biquad kick_[2], snareHigh_[2], snareLow_;
  float taps_[kTaps] = {};
  float recent_[2 * kTaps] = {};   // the last kTaps samples, twice (a ring read straight)
  int next_ = 0;
  int factor_ = 1;
  int phase_ = 0;        // samples into the current decimated one
  float hopFull_ = 0;    // the full band's energy in the hop so far
  double sums_[kBands] = {0, 0, 0};
  int inHop_ = 0;
  std::vector<float> energy_[kBands];
  double mean_[kBands] = {1e-12, 1e-12, 1e-12};
};
