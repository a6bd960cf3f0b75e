// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/TextKeySort.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "library/RunTogether.h"
#include "library/TextOrder.h"

namespace {

// Thirty-two bytes take in a whole artist or song name and most of what follows a music
// folder's shared path, so few comparisons need the rest of the texts.
constexpr std::size_t kKeyWords = 4;
constexpr std::size_t kKeyBytes = 8 * kKeyWords;

struct SortKey {
  std::uint64_t head[kKeyWords];  // first folded bytes, most significant first, 0 after the end
  std::uint32_t number;           // which text
  bool longer;                    // the text goes on past the head's last byte
};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// foldAscii on each byte of a word at once (as in TextOrder.cpp).
std::uint64_t foldWord(std::uint64_t v) {
  const std::uint64_t low7 = v & ~kHighs;
  const std::uint64_t lower = ((low7 + 0x1F * kOnes) & ~(low7 + 0x05 * kOnes) & ~v & kHighs);
  return v - (lower >> 2);
}

// The word with every byte from its first NUL on cleared; ended tells whether it had one.
std::uint64_t untilNul(std::uint64_t v, bool& ended) {
  const std::uint64_t zeros = (v - kOnes) & ~v & kHighs;  // the lowest flag marks the first NUL
  ended = zeros != 0;
  if (!ended) return v;
  const int bits = __builtin_ctzll(zeros) - 7;  // 8 * index of the first NUL
  return bits == 0 ? 0 : v & ((std::uint64_t{1} << bits) - 1);
}

SortKey makeKey(const char* text, std::size_t width, std::uint32_t number) {
  char bytes[kKeyBytes + 1] = {};
  std::memcpy(bytes, text, width < kKeyBytes + 1 ? width : kKeyBytes + 1);
  SortKey key{{}, number, false};
  bool ended = false;
  for (std::size_t i = 0; i < kKeyWords; ++i) {
    std::uint64_t w = 0;
    if (!ended) {
      std::memcpy(&w, bytes + 8 * i, 8);
      w = untilNul(w, ended);
    }
    key.head[i] = __builtin_bswap64(foldWord(w));
  }
  key.longer = !ended && bytes[kKeyBytes] != '\0';
  return key;
}


// How many leading bytes every text shares in the order (paths of one music folder share
// a long one); the texts are ordered by what follows. textAt(i) is where text i starts.
// Skipping any prefix all texts share leaves their order as it is.
template <class TextAt>
std::size_t commonPrefix(const TextAt& textAt, std::size_t width, std::size_t count) {
  if (count < 2) return width;
  const char* a = textAt(0);
  std::size_t common = strnlen(a, width);  // no NUL of text 0 lies inside the prefix
  for (std::size_t i = 1; i < count && common > 0; ++i) {
    const char* b = textAt(i);
    if (std::memcmp(a, b, common) == 0) continue;  // the same bytes: the same folded bytes
    std::size_t k = 0;
    while (k < common && a[k] != '\0' &&
           foldAscii(static_cast<unsigned char>(a[k])) == foldAscii(static_cast<unsigned char>(b[k])))
      ++k;
    common = k;
  }
  return count > 0 && common == width ? width : common;
}

// -1, 0 or 1 as text a comes before, with or after text b in the text order (the keys
// first, then the rest of the texts when both go on past the key).
template <class TextAt>
int compareKeys(const SortKey& a, const SortKey& b, const TextAt& textAt, std::size_t offset, std::size_t restWidth) {
  for (std::size_t i = 0; i < kKeyWords; ++i)
    if (a.head[i] != b.head[i]) return a.head[i] < b.head[i] ? -1 : 1;
  if (!a.longer || !b.longer) return a.longer == b.longer ? 0 : (a.longer ? 1 : -1);
  const int c = textCompare(std::string_view(textAt(a.number) + offset, restWidth),
                            std::string_view(textAt(b.number) + offset, restWidth));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The sort of both entry points: the same keys and comparisons for the same texts in the
// same order, wherever the texts lie, so both give the same permutation (ties included).
template <class TextAt>
std::vector<std::uint32_t> sortTexts(const TextAt& textAt, std::size_t width, std::size_t count) {
  const std::size_t skip = commonPrefix(textAt, width, count);
  width -= skip;
  std::vector<SortKey> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = makeKey(textAt(i) + skip, width, static_cast<std::uint32_t>(i));
  const std::size_t restWidth = width > kKeyBytes ? width - kKeyBytes : 0;
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    return compareKeys(a, b, textAt, skip + kKeyBytes, restWidth) < 0;
  });
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].number;
  return order;
}

// The stable sort: texts equal in the order by their numbers, so the result is one
// permutation however the work is split. Large counts are split into parts, each keyed
// and sorted on a thread of its own, then merged pairwise, each merge on its own thread
// (runTogether starts and joins them all: each part writes only its own keys).
template <class TextAt>
std::vector<std::uint32_t> stableSortTexts(const TextAt& textAt, std::size_t width, std::size_t count) {
  constexpr std::size_t kParts = 4;
  constexpr std::size_t kLeastPart = 8192;
  const std::size_t skip = commonPrefix(textAt, width, count);
  width -= skip;
  const std::size_t restWidth = width > kKeyBytes ? width - kKeyBytes : 0;
  auto less = [&](const SortKey& a, const SortKey& b) {
    const int c = compareKeys(a, b, textAt, skip + kKeyBytes, restWidth);
    return c < 0 || (c == 0 && a.number < b.number);
  };
  std::vector<SortKey> keys(count);
  const std::size_t parts = std::min(kParts, std::max<std::size_t>(1, count / kLeastPart));
  std::vector<std::size_t> bounds;
  for (std::size_t part = 0; part <= parts; ++part) bounds.push_back(count * part / parts);
  std::vector<std::function<void()>> pieces;
  for (std::size_t part = 0; part < parts; ++part) {
    pieces.emplace_back([&, from = bounds[part], to = bounds[part + 1]] {
      for (std::size_t i = from; i < to; ++i) keys[i] = makeKey(textAt(i) + skip, width, static_cast<std::uint32_t>(i));
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(to), less);
    });
  }
  runTogether(pieces);
  while (bounds.size() > 2) {  // merge neighbouring runs until one is left
    std::vector<std::size_t> merged;
    pieces.clear();
    for (std::size_t k = 0; k + 1 < bounds.size(); k += 2) {
      merged.push_back(bounds[k]);
      if (k + 2 < bounds.size()) {
        const auto at = [&keys](std::size_t i) { return keys.begin() + static_cast<std::ptrdiff_t>(i); };
        pieces.emplace_back([at, less, a = bounds[k], b = bounds[k + 1], c = bounds[k + 2]] {
          std::inplace_merge(at(a), at(b), at(c), less);
        });
      }
    }
    merged.push_back(bounds.back());
    runTogether(pieces);
    bounds = std::move(merged);
  }
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].number;
  return order;
}

}  // namespace

std::vector<std::uint32_t> sortedOrder(const char* base, std::size_t stride, std::size_t width,
                                       std::size_t count) {
  return sortTexts([base, stride](std::size_t i) { return base + i * stride; }, width, count);
}

std::vector<std::uint32_t> sortedOrder(const std::vector<const char*>& texts, std::size_t width) {
  return sortTexts([&texts](std::size_t i) { return texts[i]; }, width, texts.size());
}

std::vector<std::uint32_t> stableSortedOrder(const std::vector<const char*>& texts, std::size_t width) {
  return stableSortTexts([&texts](std::size_t i) { return texts[i]; }, width, texts.size());
}
