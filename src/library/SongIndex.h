#pragma once
// One sorted index of the library (artist, song name, genre or year): one IndexEntry per
// record, sorted by text in the text order (TextOrder.h), plus the position of the last
// successful find. Owned by SongDatabase; same thread rules as the database (UI thread;
// const methods may run beside other const methods).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "library/IndexEntry.h"
#include "library/NoInitAllocator.h"
#include "library/PieceReader.h"
#include "library/SongRecord.h"
#include "library/TextCodec.h"
#include "library/TextKeySort.h"
#include "library/TextOrder.h"

template <class Entry>
class SongIndex {
 public:
  static constexpr std::size_t width = Entry::textWidth;
  static constexpr std::size_t capacity = width - 1;  // characters a key is cut to
  using Field = char (SongRecord::*)[width];

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const PlainArray<Entry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  int lastFound() const { return lastFound_; }

  // Record number at position p; 0 when p is not a position of the index.
  int recordNumberAt(long long p) const {
    if (p < 0 || p >= static_cast<long long>(entries_.size())) return 0;
    return entries_[static_cast<std::size_t>(p)].recordNumber;
  }

  // One entry per record, in record-number order: recordNumber i, text = field of record i.
  void fill(const PlainArray<SongRecord>& records, Field field) {
    entries_.assign(records.size(), Entry{});
    for (std::size_t i = 0; i < records.size(); ++i) {
      Entry& e = entries_[i];
      e.recordNumber = static_cast<std::int32_t>(i);
      const char* text = records[i].*field;
      const std::size_t n = strnlen(text, width);
      std::memcpy(e.text, text, n);
    }
  }

  // Sorts by text in the text order; ties in no defined order.
  void sort() {
    if (entries_.empty()) return;
    const std::vector<std::uint32_t> order = sortedOrder(
        reinterpret_cast<const char*>(entries_.data()) + offsetof(Entry, text), sizeof(Entry),
        width, entries_.size());
    PlainArray<Entry> sorted(entries_.size());  // every element is set below
    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = entries_[order[i]];
    entries_.swap(sorted);
  }

  // Position of the first entry whose text is not before key (cut to capacity); size()
  // when every text comes before it.
  std::size_t lowerBound(std::string_view key) const {
    key = key.substr(0, cutLength(key, capacity));
    const auto it = std::partition_point(entries_.begin(), entries_.end(), [key](const Entry& e) {
      return textCompare(std::string_view(e.text, width), key) < 0;
    });
    return static_cast<std::size_t>(it - entries_.begin());
  }

  // The find of a search box: on success remembers and returns the position and sets
  // current to its record number; otherwise current is unchanged and the remembered
  // position is returned.
  int find(std::string_view key, int& current) {
    const std::size_t p = lowerBound(key);
    if (p >= entries_.size()) return lastFound_;
    lastFound_ = static_cast<int>(p);
    current = entries_[p].recordNumber;
    return lastFound_;
  }

  // Reads the entries of an index file of a library of count records. The file is used
  // only when it holds exactly count entries, each record number 0 .. count-1 once, in
  // text order; otherwise the index is left empty and the result is false.
  bool read(int fd, std::size_t count) {
    entries_.clear();
    if (!hasSize(fd, count * sizeof(Entry))) return false;
    entries_.resize(count);  // every element is read below
    std::vector<std::uint64_t> seen((count + 63) / 64, 0);
    std::size_t checked = 0;
    bool valid = true;
    const std::size_t got = readInPieces(fd, 0, reinterpret_cast<char*>(entries_.data()), count * sizeof(Entry),
                                         [&](std::size_t bytes) {
                                           valid = checkEntries(checked, bytes / sizeof(Entry), seen);
                                           checked = bytes / sizeof(Entry);
                                           return valid;
                                         });
    if (valid && got == count * sizeof(Entry)) return true;
    entries_.clear();
    return false;
  }

 private:
  // Entries [from, to): record numbers in range and not seen before, texts in order.
  // Each text is made to end inside its field, as the records' texts are.
  bool checkEntries(std::size_t from, std::size_t to, std::vector<std::uint64_t>& seen) {
    for (std::size_t p = from; p < to; ++p) {
      entries_[p].text[width - 1] = '\0';
      const std::int32_t n = entries_[p].recordNumber;
      if (n < 0 || static_cast<std::size_t>(n) >= entries_.size()) return false;
      std::uint64_t& word = seen[static_cast<std::size_t>(n) / 64];
      const std::uint64_t bit = std::uint64_t{1} << (static_cast<std::size_t>(n) % 64);
      if (word & bit) return false;
      word |= bit;
      if (p > 0 && textCompare(std::string_view(entries_[p - 1].text, width), std::string_view(entries_[p].text, width)) > 0)
        return false;
    }
    return true;
  }

  PlainArray<Entry> entries_;
  int lastFound_ = 0;
};
