// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The one UTF-8 check (the library's texts and mxl.ini's values) and the cut that never
// splits a character of a valid text.
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Utf8, AcceptsWellFormedTextOnly) {
  const Utf8Case cases[] = {
      {"ASCII", "Daft Punk", true},
      {"empty", "", true},
      {"two, three and four bytes", "M\xC3\xBCnchen \xE2\x82\xAC \xF0\x9F\x8E\xB5", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"Windows-1252", "Caf\xE9", false},
      {"a sequence cut short", "M\xC3", false},
      {"a lone continuation byte", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(Utf8, ACutKeepsWholeCharactersOfValidTextAndBytesOfOtherText) {
  const std::string valid = "Gr\xC3\xBC\xC3\x9F";  // "Grüß": G r ü(2) ß(2)
  EXPECT_EQ(cutLength(valid, 3), 2u);
  EXPECT_EQ(cutLength(valid, 4), 4u);
  EXPECT_EQ(cutLength(valid, 5), 4u);
  EXPECT_EQ(cutLength(valid, 99), valid.size());
  EXPECT_EQ(cutLength("Caf\xE9s", 4), 4u);
  EXPECT_EQ(cutLength("\xC0\xAF\xC0\xAF", 3), 3u);  // overlong: not UTF-8, cut as bytes
  EXPECT_EQ(cutLength(valid, 0), 0u);
}

}  // namespace
