// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// MixKernels: the inner loops of a device's mix, written as plain counted loops over
// non-overlapping arrays so the compiler vectorises them (no branch, no call inside).
// Pure functions of their arguments; used by the audio thread (never allocate or lock).
//
// Units: the mix bus holds floats at full scale 1.0 (a 16-bit sample s is s / 32768).
// Mono sources go to both sides of the interleaved stereo bus. Every kernel gives
// exactly the result of the straightforward per-sample expression named beside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mixkernels {

constexpr float kSampleScale = 1.0f / 32768.0f;   // 2^-15: exact in every product below

// out[i] = in[i] * 2^-15 for `samples` samples.
void pcmToFloat(const std::int16_t* in, std::size_t samples, float* out);

// Steady gain from 16-bit samples: bus += (s * 2^-15) * gain. Pass scale = gain * 2^-15
// (exact for any gain of 10^-5 and more, and for 0), which gives the same products.
void addPcm(const std::int16_t* in, int channels, std::size_t frames, float scale, float* bus);

// Steady gain from float samples: bus += x * gain.
void addFloat(const float* in, int channels, std::size_t frames, float gain, float* bus);

// A gain ramp from float samples: frame k gets gain start + step * (k + 1), so the last
// frame of the run reaches start + step * frames.
void addFloatRamp(const float* in, int channels, std::size_t frames, float start, float step, float* bus);

// A fade from float samples: frame k gets gain step * (first + direction * (k + 1)), with
// direction +1 (rising) or -1 (falling). The gain of a frame depends only on its index in
// the fade, so a fade gives the same samples whatever blocks it is mixed in.
void addFloatFade(const float* in, int channels, std::size_t frames, float step, int first, int direction,
                  float* bus);

// The bus to 16-bit samples: round to nearest (ties to even, as nearbyint in the default
// rounding mode) of bus * 32768, saturated to -32768..32767. Pre: |bus| < 64 (the bus
// holds at most 64 voices of full scale; far inside the exact range of the rounding).
void busToPcm(const float* bus, std::size_t samples, std::int16_t* out);

}  // namespace mixkernels
