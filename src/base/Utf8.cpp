// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "base/Utf8.h"

// Decodes, validates, cuts and encodes UTF-8. isValidUtf8 advances by the length utf8SequenceAt
// returns, and cutLength asks isValidUtf8 before it looks for a character boundary. appendUtf8 is
// the reverse of the decoder.
int utf8SequenceAt(std::string_view bytes, std::size_t i, char32_t& code) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  int len = 0;
  char32_t min = 0;
  if (b0 < 0x80) { code = b0; return 1; }
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; code = b0 & 0x1F; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; code = b0 & 0x0F; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; code = b0 & 0x07; min = 0x10000; }
  else return 0;
  for (int k = 1; k < len; ++k) {
    if (i + static_cast<std::size_t>(k) >= bytes.size()) return -1;
    const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code = (code << 6) | (b & 0x3F);
    // Reject overlong forms, surrogates and code points past U+10FFFF as early as possible.
    if (k == 1) {
      if (len == 3 && b0 == 0xE0 && b < 0xA0) return 0;
      if (len == 3 && b0 == 0xED && b > 0x9F) return 0;
      if (len == 4 && b0 == 0xF0 && b < 0x90) return 0;
      if (len == 4 && b0 == 0xF4 && b > 0x8F) return 0;
    }
  }
  return code < min ? 0 : len;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t code = 0;
    const int len = utf8SequenceAt(bytes, i, code);
    // A sequence cut off by the end (-1) counts as invalid too.
    if (len <= 0) return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

std::size_t cutLength(std::string_view bytes, std::size_t capacity) {
  if (bytes.size() <= capacity) return bytes.size();
  if (!isValidUtf8(bytes)) return capacity;
  // bytes[n] is the first byte dropped; while it is a continuation byte, the cut lies inside a
  // character. For 61 E2 82 AC and capacity 3, n goes from 3 to 1, which keeps only 61.
  std::size_t n = capacity;
  while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
  return n;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: the upper bits give 3, the lower six 0x29.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
