// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/Sha1.h"

#include <vector>

namespace {
// Computes SHA-1 over a padded copy of the whole input, mixing each 64-byte chunk into five
// running words that become the digest. rotl() needs n from 1 to 31, as shifting 32 bits by 32 is
// undefined.
std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}

std::array<std::uint8_t, 20> sha1(std::string_view bytes) {
  std::vector<std::uint8_t> m(bytes.begin(), bytes.end());
  const std::uint64_t bits = std::uint64_t{bytes.size()} * 8;
  // Three input bytes become 4 here, 56 with zeros and 64 with the length. With 56 input bytes the
  // length no longer fits, so zeros run to 120 and a second chunk follows.
  m.push_back(0x80);
  while (m.size() % 64 != 56) m.push_back(0);
  for (int i = 7; i >= 0; --i) m.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  for (std::size_t chunk = 0; chunk < m.size(); chunk += 64) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t{m[chunk + 4 * i]} << 24 | std::uint32_t{m[chunk + 4 * i + 1]} << 16 |
             std::uint32_t{m[chunk + 4 * i + 2]} << 8 | m[chunk + 4 * i + 3];
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
      else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
      else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
      else { f = b ^ c ^ d; k = 0xCA62C1D6; }
      const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
      e = d; d = c; c = rotl(b, 30); b = a; a = t;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
  }
  std::array<std::uint8_t, 20> digest{};
  // Each word is written high byte first: byte 5 is h[1] shifted right by 16.
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}
