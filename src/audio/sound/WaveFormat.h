// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The PCM format of a decoded song, field for field the classic WAVEFORMATEX record:
// PCM is little-endian signed 16-bit, one or two interleaved channels (left first).
//
// Plain value; any thread.
#pragma once

#include <cstdint>

struct WaveFormat {
  static constexpr std::uint16_t kFormatPcm = 1;

  std::uint16_t formatTag = kFormatPcm;   // 1: PCM
  std::uint16_t channels = 0;             // 1 or 2
  std::uint32_t samplesPerSec = 0;        // Hz
  std::uint32_t avgBytesPerSec = 0;       // channels * samplesPerSec * bitsPerSample / 8
  std::uint16_t blockAlign = 0;           // channels * bitsPerSample / 8
  std::uint16_t bitsPerSample = 0;        // 16
  std::uint16_t cbSize = 0;               // no extra information

  friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};
