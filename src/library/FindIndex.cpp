// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/FindIndex.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "library/FindText.h"
#include "library/SongDatabase.h"
#include "library/TextCodec.h"

namespace {

constexpr char kFieldEnd = '\x1f';  // folded texts hold no control character
// prepare() looks at its cancel flag once every 4096 records, so a cancelled run ends soon while
// most records cost no atomic load.
constexpr std::size_t kCancelStride = 4096;

// The bit of a byte: letters and digits one each, the other bytes share the rest.
constexpr std::uint64_t letterBit(unsigned char b) {
  if (b >= 'a' && b <= 'z') return std::uint64_t{1} << (b - 'a');
  if (b >= '0' && b <= '9') return std::uint64_t{1} << (26 + b - '0');
  // Letters take bits 0 to 25 and digits 26 to 35, so this lands on 36 to 63 and the shift stays
  // below 64. A blank (32) gets bit 36 + 4 = 40.
  return std::uint64_t{1} << (36 + b % 28);
}

// A hash of the ordered pair into 64 bits: "ab" gives 97 * 31 + 98 = 3105, bit 33, and "ba" gives
// 3135, bit 63. Different pairs can share a bit, so a clear bit proves that a pair is absent but a
// set one proves nothing.
constexpr std::uint64_t pairBit(unsigned char a, unsigned char b) {
  return std::uint64_t{1} << ((a * 31u + b) & 63u);
}

struct Masks {
  std::uint64_t letters = 0;
  std::uint64_t pairs = 0;
};

// The masks of one text; a field end breaks the pairs.
Masks masksOf(std::string_view text) {
  Masks m;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == static_cast<unsigned char>(kFieldEnd)) continue;
    m.letters |= letterBit(b);
    if (i + 1 < text.size() && text[i + 1] != kFieldEnd)
      m.pairs |= pairBit(b, static_cast<unsigned char>(text[i + 1]));
  }
  return m;
}

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether every word lies inside one field of text.
bool holdsEvery(std::string_view text, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    const std::size_t at = text.find(word);
    if (at == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

// The raw copy ends where year ends. If the layout of SongRecord moves, the build stops here
// instead of addRecord reading the wrong bytes.
static_assert(offsetof(SongRecord, year) + sizeof SongRecord::year == FindTexts::kStride);

FindTexts copyFindTexts(const SongDatabase& store) {
  FindTexts texts;
  // A negative count becomes 0 before the cast, which would otherwise make it a huge size.
  texts.count = static_cast<std::size_t>(std::max(0, store.count()));
  texts.bytes.reset(new char[texts.count * FindTexts::kStride]);  // filled at once: no zeroing
  for (std::size_t r = 0; r < texts.count; ++r)
    std::memcpy(texts.bytes.get() + r * FindTexts::kStride, &store.record(static_cast<int>(r)), FindTexts::kStride);
  return texts;
}

void FindIndex::addField(std::string_view field, std::string& scratch) {
  // A stored text may fill its whole field without a NUL, so the search for the end is bounded by
  // the field's width.
  field = field.substr(0, strnlen(field.data(), field.size()));
  // Pure ASCII needs no decoding and is folded straight into text_; only other fields pay for the
  // scratch string.
  if (isAscii(field)) {
    appendFolded(field, text_);
  } else {
    scratch = displayUtf8(field);
    appendFolded(scratch, text_);
  }
  text_ += kFieldEnd;
}

void FindIndex::addRecord(const char* fields, std::string& scratch) {
  const std::size_t start = text_.size();
  addField(std::string_view(fields + offsetof(SongRecord, artist), sizeof SongRecord::artist), scratch);
  addField(std::string_view(fields + offsetof(SongRecord, songname), sizeof SongRecord::songname), scratch);
  addField(std::string_view(fields + offsetof(SongRecord, genre), sizeof SongRecord::genre), scratch);
  addField(std::string_view(fields + offsetof(SongRecord, year), sizeof SongRecord::year), scratch);
  const Masks m = masksOf(std::string_view(text_).substr(start));
  letters_.push_back(m.letters);
  pairs_.push_back(m.pairs);
  // The end of this record is the start of the next. With the 0 that prepare() puts first, starts_
  // has size() + 1 entries, so mark() can read starts_[r + 1] for the last record too.
  starts_.push_back(text_.size());
}

FindIndex FindIndex::prepare(const FindTexts& texts, const std::atomic<bool>* cancel) {
  FindIndex index;
  const std::size_t n = texts.count;
  index.text_.reserve(n * 48);
  index.starts_.reserve(n + 1);
  index.letters_.reserve(n);
  index.pairs_.reserve(n);
  index.starts_.push_back(0);
  std::string scratch;
  for (std::size_t r = 0; r < n; ++r) {
    // A cancelled run gives a fresh empty index, not the records done so far, which would look
    // like a complete but shorter index.
    if (cancel && r % kCancelStride == 0 && cancel->load(std::memory_order_relaxed)) return FindIndex();
    index.addRecord(texts.bytes.get() + r * FindTexts::kStride, scratch);
  }
  return index;
}

void FindIndex::mark(const std::vector<std::string>& words, std::vector<unsigned char>& marks) const {
  const std::size_t n = size();
  marks.assign(n, words.empty() ? 1 : 0);
  if (words.empty()) return;
  Masks needed;
  for (const std::string& word : words) {
    const Masks m = masksOf(word);
    needed.letters |= m.letters;
    needed.pairs |= m.pairs;
  }
  const std::string_view all(text_);
  for (std::size_t r = 0; r < n; ++r) {
    // The masks can only rule a record out. One that has all needed bits may owe them to other
    // bytes or to different fields, so holdsEvery still has to search its text.
    if ((letters_[r] & needed.letters) != needed.letters || (pairs_[r] & needed.pairs) != needed.pairs) continue;
    marks[r] = holdsEvery(all.substr(starts_[r], starts_[r + 1] - starts_[r]), words) ? 1 : 0;
  }
}
