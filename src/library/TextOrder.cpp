// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/TextOrder.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

bool hasZeroByte(std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; }

// foldAscii on each byte of a word at once: a byte 0x61..0x7A loses 0x20.
std::uint64_t foldWord(std::uint64_t v) {
  const std::uint64_t low7 = v & ~kHighs;
  const std::uint64_t atLeastA = (low7 + 0x1F * kOnes) & kHighs;  // low 7 bits >= 0x61
  const std::uint64_t pastZ = (low7 + 0x05 * kOnes) & kHighs;     // low 7 bits >= 0x7B
  const std::uint64_t lower = atLeastA & ~pastZ & ~v;               // and the byte is below 0x80
  return v - (lower >> 2);
}

std::uint64_t load(const char* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace

int textCompare(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  // Eight bytes at a time while neither word holds a NUL: equal words go on, the first
  // folded difference decides (byte order is the order of the big-endian words).
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t wa = load(a.data() + i);
    const std::uint64_t wb = load(b.data() + i);
    if (hasZeroByte(wa) || hasZeroByte(wb)) break;
    if (wa == wb) continue;
    const std::uint64_t fa = __builtin_bswap64(foldWord(wa));
    const std::uint64_t fb = __builtin_bswap64(foldWord(wb));
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  for (; i < n; ++i) {
    const unsigned char ca = foldAscii(static_cast<unsigned char>(a[i]));
    const unsigned char cb = foldAscii(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;  // both texts end here
  }
  // One view ended: it is a prefix unless the other one ends here too (NUL or its end).
  const bool aEnded = a.size() == n || a[n] == '\0';
  const bool bEnded = b.size() == n || b[n] == '\0';
  if (aEnded == bEnded) return 0;
  return aEnded ? -1 : 1;
}

bool textLess(std::string_view a, std::string_view b) { return textCompare(a, b) < 0; }
