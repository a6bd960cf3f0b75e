// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The text order of the library, used for paths, index texts and searches: every ASCII
// lowercase letter (0x61-0x7A) folded to upper case, every other byte unchanged (bytes
// 0x80 and above too), then unsigned byte comparison; the first differing byte decides and
// a proper prefix comes first. Texts that differ only in ASCII letter case are equal.
//
// A text ends at its first NUL or at the end of its view, whichever comes first, so a
// field passed with its full width is never read past. Pure functions: any thread.

#include <cstddef>
#include <string_view>

// The byte as the order sees it: a..z become A..Z.
constexpr unsigned char foldAscii(unsigned char c) {
  return (c >= 0x61 && c <= 0x7A) ? static_cast<unsigned char>(c - 0x20) : c;
}

// Negative when a comes before b, 0 when equal in the order, positive after.
int textCompare(std::string_view a, std::string_view b);

// True when a comes before b in the text order.
bool textLess(std::string_view a, std::string_view b);

// A field of fixed width (char[N]) as a view of its whole width; the order stops at its
// first NUL: textLess(fieldView(a.artist), fieldView(b.artist)).
template <std::size_t N>
constexpr std::string_view fieldView(const char (&field)[N]) {
  return std::string_view(field, N);
}
