// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "TestFiles.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testfiles {

// Supplies the tests with fixture paths, raw file bytes and reference audio. Given an MP3 name,
// reference() swaps the extension, loads the whole WAV through readAll() and walks its chunks in
// memory. A file that cannot be opened reads as empty, so the walk never starts and the Wave keeps
// its zero defaults.
std::string fixture(const std::string& name) { return std::string(AUDIO_ENGINE_FIXTURES) + "/" + name; }

bool exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  // Starts at the highest byte, so 44 AC 00 00 gives 0xAC44, which is 44100.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}
}  // namespace

Wave reference(const std::string& mp3Name) {
  const std::string stem = mp3Name.substr(0, mp3Name.rfind('.'));
  const auto bytes = readAll(fixture(stem + ".ref.wav"));
  Wave wave;
  std::size_t at = 12;   // after "RIFF" size "WAVE"
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = le(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
      wave.channels = static_cast<int>(le(bytes, body + 2, 2));
      wave.rate = static_cast<int>(le(bytes, body + 4, 4));
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // A size reaching past the end of the file is cut to the bytes present.
      const std::size_t end = std::min<std::size_t>(bytes.size(), body + size);
      wave.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end));
      break;
    }
    // Chunks are padded to even length: a 5-byte body moves on by 6.
    at = body + size + (size & 1);
  }
  return wave;
}

std::vector<std::uint8_t> noise(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(count);
  // A zero state would stay zero through every shift, so the low bit is forced on; seeds 2 and 3
  // therefore give the same bytes.
  std::uint32_t x = seed | 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

}  // namespace testfiles
