#include "audio/RateFollower.h"

#include <soxr.h>

#include <vector>

namespace {
constexpr long kMpegRates[RateFollower::kRates] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::size_t kPrimeFrames = 1152;
}  // namespace

RateFollower::~RateFollower() { release(); }

void RateFollower::release() {
  for (soxr*& converter : converters_) {
    if (converter != nullptr) soxr_delete(converter);
    converter = nullptr;
  }
  channels_ = 0;
}

std::size_t RateFollower::maxOutputFrames(int streamRate, std::size_t frames) {
  return frames * static_cast<std::size_t>(streamRate) / static_cast<std::size_t>(kMpegRates[0]) + 64;
}

bool RateFollower::prepare(int streamRate, int channels) {
  release();
  channels_ = channels;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  std::vector<std::int16_t> silence(kPrimeFrames * static_cast<std::size_t>(channels), 0);
  std::vector<std::int16_t> out(maxOutputFrames(streamRate, kPrimeFrames) * static_cast<std::size_t>(channels));
  for (int i = 0; i < kRates; ++i) {
    rates_[i] = kMpegRates[i];
    if (kMpegRates[i] == streamRate) continue;
    soxr_error_t error = nullptr;
    converters_[i] = soxr_create(static_cast<double>(kMpegRates[i]), streamRate, static_cast<unsigned>(channels),
                                 &error, &io, &quality, &runtime);
    if (error != nullptr || converters_[i] == nullptr) {
      release();
      return false;
    }
    // The first run builds the converter's filters and buffers: here, not while playing.
    convert(kMpegRates[i], silence.data(), kPrimeFrames, out.data(), out.size() / static_cast<std::size_t>(channels));
  }
  return true;
}

std::size_t RateFollower::convert(long rate, const std::int16_t* in, std::size_t frames, std::int16_t* out,
                                  std::size_t outFrames) {
  for (int i = 0; i < kRates; ++i) {
    if (rates_[i] != rate || converters_[i] == nullptr) continue;
    std::size_t used = 0;
    std::size_t done = 0;
    if (soxr_process(converters_[i], in, frames, &used, out, outFrames, &done) != nullptr) return 0;
    return done;
  }
  return 0;
}
