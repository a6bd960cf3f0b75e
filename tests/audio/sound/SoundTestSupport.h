// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Test helpers: formats and buffer contents for the sound-layer tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "audio/sound/WaveFormat.h"
#include "audio/sound/SoundBuffer.h"
#include "audio/sound/SoundDevice.h"

inline WaveFormat pcmFormat(std::uint16_t channels, std::uint32_t rate) {
  WaveFormat f;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = 16;
  f.blockAlign = static_cast<std::uint16_t>(channels * 2);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// Writes sample(frame, channel) into the whole buffer through lock/unlock.
inline void fillBuffer(SoundBuffer& b, const std::function<std::int16_t(std::uint32_t, int)>& sample) {
  const auto region = b.lock(0, b.size());
  const int channels = b.format().channels;
  for (std::uint32_t i = 0; i < region.bytes / 2; ++i) {
    const std::int16_t s = sample(i / channels, static_cast<int>(i % channels));
    std::memcpy(region.data + 2 * i, &s, 2);
  }
  b.unlock(region);
}

// A sine of `hz` at `amplitude` (of full scale) that loops seamlessly when the buffer
// holds a whole number of periods.
inline void fillSine(SoundBuffer& b, double hz, double amplitude) {
  const double rate = b.format().samplesPerSec;
  fillBuffer(b, [&](std::uint32_t frame, int) {
    return static_cast<std::int16_t>(std::lrint(amplitude * 32767.0 * std::sin(2 * M_PI * hz * frame / rate)));
  });
}
