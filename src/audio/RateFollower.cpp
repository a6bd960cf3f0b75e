// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/RateFollower.h"

#include <samplerate.h>

#include <algorithm>

namespace {
// Resamples frames to the stream's rate through a table in which kMpegRates, rates_ and
// converters_ share an index. prepare() must fill it before convert() can produce anything; after
// release() convert() returns 0.
constexpr long kMpegRates[RateFollower::kRates] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}  // namespace

RateFollower::~RateFollower() { release(); }

void RateFollower::release() {
  for (SRC_STATE*& converter : converters_) {
    if (converter != nullptr) src_delete(converter);
    converter = nullptr;
  }
  channels_ = streamRate_ = 0;
  in_ = {};
  out_ = {};
}

std::size_t RateFollower::maxOutputFrames(int streamRate) {
  // The slowest rate stretches a frame most: for a 44100 Hz stream, 1152 * 44100 / 8000 gives
  // 6350, and 64 spare make 6414.
  return kMaxFrameSamples * static_cast<std::size_t>(streamRate) / static_cast<std::size_t>(kMpegRates[0]) + 64;
}

bool RateFollower::prepare(int streamRate, int channels) {
  release();
  channels_ = channels;
  streamRate_ = streamRate;
  in_.assign(kMaxFrameSamples * static_cast<std::size_t>(channels), 0.0f);
  out_.assign(maxOutputFrames(streamRate) * static_cast<std::size_t>(channels), 0.0f);
  for (int i = 0; i < kRates; ++i) {
    rates_[i] = kMpegRates[i];
    // The stream's own rate keeps a null converter, so convert() answers 0 for it.
    if (kMpegRates[i] == streamRate) continue;
    int error = 0;
    converters_[i] = src_new(SRC_SINC_MEDIUM_QUALITY, channels, &error);
    if (converters_[i] == nullptr) {
      release();
      return false;
    }
  }
  return true;
}

std::size_t RateFollower::convert(long rate, const std::int16_t* in, std::size_t frames, std::int16_t* out,
                                  std::size_t outFrames) {
  SRC_STATE* converter = nullptr;
  for (int i = 0; i < kRates; ++i)
    if (rates_[i] == rate) converter = converters_[i];
  if (converter == nullptr) return 0;
  const auto channels = static_cast<std::size_t>(channels_);
  frames = std::min(frames, kMaxFrameSamples);
  // out_ holds interleaved samples, so dividing by the channels gives its room in sample frames.
  outFrames = std::min(outFrames, out_.size() / channels);
  src_short_to_float_array(in, in_.data(), static_cast<int>(frames * channels));
  // end_of_input stays 0: the converter holds its filter tail for the next call, so equal inputs
  // can give different output counts.
  SRC_DATA data{};
  data.data_in = in_.data();
  data.data_out = out_.data();
  data.input_frames = static_cast<long>(frames);
  data.output_frames = static_cast<long>(outFrames);
  // Output rate over input rate: a 22050 Hz part in a 44100 Hz stream gives 2.0.
  data.src_ratio = static_cast<double>(streamRate_) / static_cast<double>(rate);
  if (src_process(converter, &data) != 0) return 0;
  src_float_to_short_array(out_.data(), out, static_cast<int>(data.output_frames_gen * static_cast<long>(channels)));
  return static_cast<std::size_t>(data.output_frames_gen);
}
