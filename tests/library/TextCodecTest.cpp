// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include <gtest/gtest.h>

#include <string>

#include "library/TextCodec.h"

namespace {

struct DisplayRow {
  std::string bytes;
  std::string shown;
};

class DisplayTable : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(DisplayTable, ShowsUtf8OrWindows1252) { EXPECT_EQ(displayUtf8(GetParam().bytes), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayTable,
    ::testing::Values(DisplayRow{"Abba", "Abba"}, DisplayRow{"Bj\xC3\xB6rk", "Bj\xC3\xB6rk"},  // UTF-8 stays
                      DisplayRow{"Bj\xF6rk", "Bj\xC3\xB6rk"},                                 // Windows-1252
                      DisplayRow{"\x80 5", "\xE2\x82\xAC 5"}, DisplayRow{"\x9F", "\xC5\xB8"},
                      DisplayRow{"\x81", "\xC2\x81"},  // no character there: the C1 control
                      DisplayRow{"Caf\xC3\xA9 \xC3", "Caf\xC3\xA9 "},  // UTF-8 cut short at the end
                      DisplayRow{"Caf\xC3", "Caf\xC3\x83"},            // one lone byte: Windows-1252
                      DisplayRow{"\xC0\xAF", "\xC3\x80\xC2\xAF"},      // overlong form is not UTF-8
                      DisplayRow{std::string("ab\0cd", 5), "ab"}));

struct StoreRow {
  std::string typed;
  std::size_t capacity;
  std::string stored;
};

class StoreTable : public ::testing::TestWithParam<StoreRow> {};

TEST_P(StoreTable, StoresWindows1252WhenItFitsElseUtf8) {
  const StoreRow& row = GetParam();
  const std::string stored = storedBytes(row.typed, row.capacity);
  EXPECT_EQ(stored, row.stored);
  EXPECT_LE(stored.size(), row.capacity);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoreTable,
    ::testing::Values(StoreRow{"Abba", 30, "Abba"}, StoreRow{"Bj\xC3\xB6rk", 30, "Bj\xF6rk"},
                      StoreRow{"\xE2\x82\xAC", 30, "\x80"},
                      StoreRow{"\xE6\x97\xA5\xE6\x9C\xAC", 30, "\xE6\x97\xA5\xE6\x9C\xAC"},  // no byte there
                      StoreRow{"\xE6\x97\xA5\xE6\x9C\xAC", 5, "\xE6\x97\xA5"},  // never half a sequence
                      StoreRow{"Bj\xC3\xB6rk", 3, "Bj\xF6"}, StoreRow{"abcdef", 3, "abc"},
                      // Windows-1252 bytes that would read back as UTF-8 are stored as UTF-8.
                      StoreRow{"\xC3\x83\xC2\xA9", 30, "\xC3\x83\xC2\xA9"}));

TEST(TextCodec, StoredTextReadsBackAsTyped) {
  for (const std::string typed : {"Bj\xC3\xB6rk", "\xE2\x82\xAC 2", "Sigur R\xC3\xB3s \xE6\x97\xA5", "\xC3\x83\xC2\xA9"})
    EXPECT_EQ(displayUtf8(storedBytes(typed, 30)), typed);
}

}  // namespace
