// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "library/TextKeySort.h"
#include "library/TextOrder.h"

namespace {

struct OrderRow {
  std::string a;
  std::string b;
  int sign;  // of textCompare(a, b)
};

class TextOrderTable : public ::testing::TestWithParam<OrderRow> {};

TEST_P(TextOrderTable, ComparesAsTheLibraryOrders) {
  const OrderRow& row = GetParam();
  const int c = textCompare(row.a, row.b);
  EXPECT_EQ((c > 0) - (c < 0), row.sign) << '"' << row.a << "\" vs \"" << row.b << '"';
  EXPECT_EQ(textLess(row.a, row.b), row.sign < 0);
  EXPECT_EQ(textLess(row.b, row.a), row.sign > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TextOrderTable,
    ::testing::Values(OrderRow{"abba", "ABBA", 0}, OrderRow{"ABBA", "Abc", -1}, OrderRow{"abba", "Abc", -1},
                      OrderRow{"ab", "a_", -1},          // B (0x42) before _ (0x5F)
                      OrderRow{"Ab", "AB_", -1},         // a prefix first
                      OrderRow{"~", "\x80", -1},         // bytes >= 0x80 after ASCII
                      OrderRow{"zzz", "\xE9t\xE9", -1},  // and are not folded
                      OrderRow{"\xE9", "\xC9", 1}, OrderRow{"", "1999", -1}, OrderRow{"1999", "2000", -1},
                      OrderRow{"2000", "99", -1}, OrderRow{"", "", 0},
                      OrderRow{std::string("ab\0x", 4), "AB", 0},  // a text ends at its NUL
                      OrderRow{"D:/Music/A.mp3", "d:/music/a.MP3", 0}, OrderRow{"d:/b.mp3", "D:/A.MP3", 1}));

// The sort by precomputed keys gives exactly the text order, also for texts that agree in
// their first eighteen bytes, differ only in case, fill their whole field without a NUL,
// or all begin alike (as the paths of one music folder do).
class TextKeySortTable : public ::testing::TestWithParam<std::string> {};

TEST_P(TextKeySortTable, OrdersLikeTheTextOrder) {
  constexpr std::size_t width = 31;
  const std::string& sharedStart = GetParam();
  std::mt19937 random(7);
  const std::string alphabet = "aAbB_ \x7F\x80\xE9z";
  std::vector<char> texts;
  const std::size_t count = 3000;
  for (std::size_t i = 0; i < count; ++i) {
    char field[width] = {};
    // Up to the whole field (no NUL), never shorter than the shared start.
    const std::size_t length = sharedStart.size() + random() % (width + 1 - sharedStart.size());
    const bool commonHead = random() % 2 == 0;
    for (std::size_t k = 0; k < length; ++k)
      field[k] = commonHead && k < 18 ? "ABBAabba_abbaABBA_"[k] : alphabet[random() % alphabet.size()];
    for (std::size_t k = 0; k < sharedStart.size() && k < length; ++k)
      field[k] = random() % 2 ? sharedStart[k] : static_cast<char>(std::tolower(sharedStart[k]));
    texts.insert(texts.end(), field, field + width);
  }
  const std::vector<std::uint32_t> order = sortedOrder(texts.data(), width, width, count);
  ASSERT_EQ(order.size(), count);
  std::vector<std::uint32_t> seen(order);
  std::sort(seen.begin(), seen.end());
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i], i);
  for (std::size_t k = 1; k < count; ++k) {
    const std::string_view before(texts.data() + order[k - 1] * width, width);
    const std::string_view after(texts.data() + order[k] * width, width);
    ASSERT_LE(textCompare(before, after), 0) << "at " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, TextKeySortTable, ::testing::Values("", "/HOME/DJ/MUSIC/"));

// The stable sort (in parallel parts for large counts) against std::stable_sort by the text
// order, permutation for permutation, and the sort of texts that lie anywhere against the
// strided sort of the same texts: texts that agree far past the sort key's bytes, differ
// only in case, repeat exactly, or are empty; counts for one part up to four parts and an
// odd number of parts to merge.
struct StableSortRow {
  std::size_t count;
  std::size_t width;
};

class StableSortTable : public ::testing::TestWithParam<StableSortRow> {};

TEST_P(StableSortTable, KeepsEqualTextsInTheirOrder) {
  const auto [count, width] = GetParam();
  std::mt19937 random(static_cast<unsigned>(count + width));
  const std::string head = "/home/dj/Music/Collection/Some Artist/Some Album/";  // 49 bytes
  std::vector<char> texts(count * width, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    char* field = texts.data() + i * width;
    const std::size_t shared = random() % 3 == 0 ? 0 : std::min(head.size(), width - 1);
    std::size_t length = shared;
    for (std::size_t k = 0; k < shared; ++k) field[k] = random() % 2 ? head[k] : static_cast<char>(std::toupper(head[k]));
    const std::size_t tail = random() % 4;
    for (std::size_t k = 0; k < tail && length < width; ++k) field[length++] = "aAbB"[random() % 4];
  }
  std::vector<const char*> pointers;
  for (std::size_t i = 0; i < count; ++i) pointers.push_back(texts.data() + i * width);
  std::vector<std::uint32_t> expected(count);
  for (std::size_t i = 0; i < count; ++i) expected[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
    return textLess(std::string_view(pointers[a], width), std::string_view(pointers[b], width));
  });
  EXPECT_EQ(stableSortedOrder(pointers, width), expected);
  EXPECT_EQ(sortedOrder(pointers, width), sortedOrder(texts.data(), width, width, count));
}

INSTANTIATE_TEST_SUITE_P(Rows, StableSortTable,
                         ::testing::Values(StableSortRow{0, 260}, StableSortRow{1, 260}, StableSortRow{17, 260},
                                           StableSortRow{3 * 8192 + 5, 260}, StableSortRow{40000, 31},
                                           StableSortRow{40000, 260}));

// The word-at-a-time comparison against the order's definition, byte by byte, over texts
// of every byte value (NULs inside, letters around the folding bounds) and any length.
int referenceCompare(std::string_view a, std::string_view b) {
  const auto end = [](std::string_view t) { return t.substr(0, std::min(t.find('\0'), t.size())); };
  a = end(a);
  b = end(b);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const unsigned char ca = foldAscii(static_cast<unsigned char>(a[i]));
    const unsigned char cb = foldAscii(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TEST(TextOrder, MatchesTheDefinitionByteForByte) {
  std::mt19937 random(11);
  const std::string bytes = std::string("\0\x01 @AZ[`az{\x7F\x80\xC0\xE0\xFF", 16) + "mM";
  for (int round = 0; round < 20000; ++round) {
    std::string a;
    std::string b;
    const std::size_t length = random() % 40;
    for (std::size_t k = 0; k < length; ++k) {
      a += bytes[random() % bytes.size()];
      // b mostly repeats a, in either case, so the texts agree for long stretches.
      const char c = a.back();
      b += random() % 4 == 0 ? bytes[random() % bytes.size()]
                             : static_cast<char>(random() % 2 && c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    b.resize(random() % (length + 2), 'A');
    const int expected = referenceCompare(a, b);
    const int c = textCompare(a, b);
    ASSERT_EQ((c > 0) - (c < 0), expected) << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
  }
}

}  // namespace
