// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Helpers of the audio engine tests: the fixture folder, reading mpg123's reference
// decoding (WAV), and writing damaged copies of a fixture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testfiles {

std::string fixture(const std::string& name);   // path of a generated fixture
bool exists(const std::string& path);

struct Wave {
  int channels = 0;
  int rate = 0;
  std::vector<std::uint8_t> data;   // 16-bit little-endian PCM
};
// The reference decoding "<stem>.ref.wav" of a fixture; empty data when missing.
Wave reference(const std::string& mp3Name);

std::vector<std::uint8_t> readAll(const std::string& path);
void writeAll(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Deterministic noise.
std::vector<std::uint8_t> noise(std::size_t count, std::uint32_t seed);

}  // namespace testfiles
