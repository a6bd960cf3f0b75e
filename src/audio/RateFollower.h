// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// RateFollower: brings decoded frames whose sampling rate differs from the stream's (a
// file stitched from parts at different rates) to the stream's rate with libsamplerate's
// medium-quality sinc converter (about 120 dB signal to noise, 90 % of the band). The
// stream's buffers were made for the rate of its first frame; the converter follows each
// part's own rate.
//
// One converter per MPEG sampling rate other than the stream's, all made by prepare()
// (at the decoder's open), with their sample buffers, so that convert() never allocates
// (libsamplerate's converters allocate only when they are made). A converter is never
// reset: a later part at the same rate starts with the converter's memory of the earlier
// one, which the frame gate's silence at every change of format covers (the first frames
// of a new format are never heard).
//
// Not thread-safe: the decoder's thread only. Owns the converters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SRC_STATE_tag;

class RateFollower {
 public:
  static constexpr int kRates = 9;                   // 8000 .. 48000 Hz, MPEG-1, 2 and 2.5
  static constexpr std::size_t kMaxFrameSamples = 1152;

  RateFollower() = default;
  ~RateFollower();
  RateFollower(const RateFollower&) = delete;
  RateFollower& operator=(const RateFollower&) = delete;

  // Makes the converters from every other MPEG rate to streamRate. False when one could
  // not be made.
  bool prepare(int streamRate, int channels);
  void release();

  // The largest output of one frame (at most kMaxFrameSamples) at the slowest rate.
  static std::size_t maxOutputFrames(int streamRate);

  // Converts `frames` (at most kMaxFrameSamples) interleaved 16-bit sample frames at
  // `rate` into `out` (room for outFrames); returns the sample frames written. 0 when
  // the rate has no converter.
  std::size_t convert(long rate, const std::int16_t* in, std::size_t frames, std::int16_t* out,
                      std::size_t outFrames);

 private:
  SRC_STATE_tag* converters_[kRates] = {};
  long rates_[kRates] = {};
  int channels_ = 0;
  int streamRate_ = 0;
  std::vector<float> in_;    // one frame, as floats
  std::vector<float> out_;   // its largest conversion
};
