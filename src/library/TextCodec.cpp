// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/TextCodec.h"

#include <array>
#include <cstdint>

#include "base/Utf8.h"

namespace {

// Windows-1252 bytes 0x80-0x9F; the five bytes without a character there decode to the
// C1 control of the same number, as the system's conversion does.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t decode1252(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kHigh1252[b - 0x80] : b;
}

// The Windows-1252 byte of a code point, or -1 when it has none.
int encode1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < kHigh1252.size(); ++i)
    if (kHigh1252[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

std::string_view untilNul(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

// Valid UTF-8 length: how many leading bytes form whole valid sequences, whether the rest
// is only a sequence cut short at the end, and whether any multi-byte sequence was seen.
struct Utf8Scan {
  std::size_t validBytes = 0;
  bool cutShortAtEnd = false;
  bool multiByte = false;
};

Utf8Scan scanUtf8(std::string_view bytes) {
  Utf8Scan scan;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t code = 0;
    const int len = utf8SequenceAt(bytes, i, code);
    if (len <= 0) {
      scan.cutShortAtEnd = len < 0;
      break;
    }
    if (len > 1) scan.multiByte = true;
    i += static_cast<std::size_t>(len);
  }
  scan.validBytes = i;
  return scan;
}

}  // namespace

std::string displayUtf8(std::string_view bytes) {
  bytes = untilNul(bytes);
  const Utf8Scan scan = scanUtf8(bytes);
  if (scan.validBytes == bytes.size()) return std::string(bytes);
  if (scan.cutShortAtEnd && scan.multiByte) return std::string(bytes.substr(0, scan.validBytes));
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char b : bytes) appendUtf8(out, decode1252(static_cast<unsigned char>(b)));
  return out;
}

std::string storedBytes(std::string_view utf8, std::size_t capacity) {
  utf8 = untilNul(utf8);
  if (!isValidUtf8(utf8)) return std::string(utf8.substr(0, cutLength(utf8, capacity)));
  std::string narrow;
  std::size_t consumed = 0;
  while (consumed < utf8.size() && narrow.size() < capacity) {
    char32_t code = 0;
    const int len = utf8SequenceAt(utf8, consumed, code);
    const int byte = encode1252(code);
    if (byte < 0) return std::string(utf8.substr(0, cutLength(utf8, capacity)));
    narrow += static_cast<char>(byte);
    consumed += static_cast<std::size_t>(len);
  }
  // Windows-1252 only when the bytes read back as the same text: bytes such as "\xC3\xA9"
  // (Windows-1252 for two letters) would be taken for UTF-8 on display.
  if (displayUtf8(narrow) == utf8.substr(0, consumed)) return narrow;
  return std::string(utf8.substr(0, cutLength(utf8, capacity)));
}
