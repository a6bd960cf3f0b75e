// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/MixKernels.h"

namespace mixkernels {

namespace {

// Adding and then subtracting 1.5 * 2^23 rounds a float of magnitude below 2^22 to the
// nearest integer, ties to even, in the default rounding mode: what nearbyint does, but
// as two vector additions instead of a library call per sample.
constexpr float kRoundMagic = 12582912.0f;

// Both sides share one gain, so the loop counts samples, not frames. __restrict promises the
// compiler that input and bus do not overlap; callers must keep to that.
void addPcmStereo(const std::int16_t* __restrict in, std::size_t samples, float scale, float* __restrict bus) {
  for (std::size_t i = 0; i < samples; ++i) bus[i] += static_cast<float>(in[i]) * scale;
}

void addPcmMono(const std::int16_t* __restrict in, std::size_t frames, float scale, float* __restrict bus) {
  for (std::size_t k = 0; k < frames; ++k) {
    const float s = static_cast<float>(in[k]) * scale;
    bus[2 * k] += s;
    bus[2 * k + 1] += s;
  }
}

void addFloatStereo(const float* __restrict in, std::size_t samples, float gain, float* __restrict bus) {
  for (std::size_t i = 0; i < samples; ++i) bus[i] += in[i] * gain;
}

void addFloatMono(const float* __restrict in, std::size_t frames, float gain, float* __restrict bus) {
  for (std::size_t k = 0; k < frames; ++k) {
    const float s = in[k] * gain;
    bus[2 * k] += s;
    bus[2 * k + 1] += s;
  }
}

}  // namespace

void pcmToFloat(const std::int16_t* __restrict in, std::size_t samples, float* __restrict out) {
  for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<float>(in[i]) * kSampleScale;
}

void addPcm(const std::int16_t* in, int channels, std::size_t frames, float scale, float* bus) {
  // Any channel count but 2 is read as mono: `frames` samples come in, yet the bus still takes 2 *
  // frames.
  if (channels == 2) addPcmStereo(in, 2 * frames, scale, bus);
  else addPcmMono(in, frames, scale, bus);
}

void addFloat(const float* in, int channels, std::size_t frames, float gain, float* bus) {
  if (channels == 2) addFloatStereo(in, 2 * frames, gain, bus);
  else addFloatMono(in, frames, gain, bus);
}

void addFloatRamp(const float* __restrict in, int channels, std::size_t frames, float start, float step,
                  float* __restrict bus) {
  if (channels == 2) {
    for (std::size_t k = 0; k < frames; ++k) {
      // Worked out from the index instead of added up frame by frame, so rounding errors do not
      // pile up. With start 0, step 0.25 and 4 frames the gains are 0.25, 0.5, 0.75 and 1.
      const float g = start + step * static_cast<float>(k + 1);
      bus[2 * k] += in[2 * k] * g;
      bus[2 * k + 1] += in[2 * k + 1] * g;
    }
    return;
  }
  for (std::size_t k = 0; k < frames; ++k) {
    const float s = in[k] * (start + step * static_cast<float>(k + 1));
    bus[2 * k] += s;
    bus[2 * k + 1] += s;
  }
}

void addFloatFade(const float* __restrict in, int channels, std::size_t frames, float step, int first, int direction,
                  float* __restrict bus) {
  for (std::size_t k = 0; k < frames; ++k) {
    // The position stays an integer until this one product, which makes the gain independent of
    // block borders. Falling from first = 100, a block of 10 frames ends at 90 steps; the next
    // block, given first = 90, goes on at 89.
    const float g = step * static_cast<float>(first + direction * static_cast<int>(k + 1));
    if (channels == 2) {
      bus[2 * k] += in[2 * k] * g;
      bus[2 * k + 1] += in[2 * k + 1] * g;
    } else {
      bus[2 * k] += in[k] * g;
      bus[2 * k + 1] += in[k] * g;
    }
  }
}

void busToPcm(const float* __restrict bus, std::size_t samples, std::int16_t* __restrict out) {
  for (std::size_t i = 0; i < samples; ++i) {
    // The sum lands where neighbouring floats are 1 apart, so the addition itself rounds: 2.5
    // gives 2 and 3.5 gives 4. The brackets matter, and so does strict float arithmetic: a
    // compiler allowed to reassociate could cancel the two constants.
    const float rounded = (bus[i] * 32768.0f + kRoundMagic) - kRoundMagic;
    // With |bus| < 64 the value stays below 2097152 in magnitude, so it fits an int before it is
    // clamped.
    int s = static_cast<int>(rounded);
    s = s < -32768 ? -32768 : s;
    // A bus value of 1.0 gives 32768 and is cut to 32767; -1.0 fits as it is.
    s = s > 32767 ? 32767 : s;
    out[i] = static_cast<std::int16_t>(s);
  }
}

}  // namespace mixkernels
