// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// One sorted index of the library (artist, song name, genre or year): one IndexEntry per
// record, sorted by text in the text order (TextOrder.h). The finds of the search boxes
// are LibraryView's (lowerBound, recordNumberAt). Owned by SongDatabase; same thread
// rules as the database (UI thread; const methods may run beside other const methods).
//
// The entries are those of the mapped index file as loaded (FileArray), until a fill or
// sort gives the index entries of its own. A mapped index is used before its check
// (checkIndex, LoadChecks.h) has ended: every record number read from an entry is kept
// inside 0 .. size()-1 (0 otherwise), and every text is read within its field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <memory>

#include "library/FileArray.h"
#include "library/IndexEntry.h"
#include "library/LoadChecks.h"
#include "library/MappedFile.h"
#include "library/NoInitAllocator.h"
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
  const FileArray<Entry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

  // Record number at position p; 0 when p is not a position of the index or its entry
  // names no record (an unchecked file).
  int recordNumberAt(long long p) const {
    if (p < 0 || p >= static_cast<long long>(entries_.size())) return 0;
    return checkedNumber(entries_[static_cast<std::size_t>(p)].recordNumber);
  }

  // One entry per record, in record-number order: recordNumber i, text = field of record i.
  template <class Records>
  void fill(const Records& records, Field field) {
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

  // Takes the entries of a mapped index file of a library of count records, unchecked:
  // false (and the index left empty) unless the file holds exactly count entries.
  bool map(std::shared_ptr<MappedFile> file, std::size_t count) {
    entries_.clear();
    if (!file || file->size() != count * sizeof(Entry)) return false;
    entries_ = FileArray<Entry>(std::move(file), 0, count);
    return true;
  }

  // Acts on what checkIndex found: ends the texts it named inside their fields (written
  // into the private mapping, the file is not changed); false when the index was not valid.
  bool apply(const IndexFindings& found) {
    if (!found.valid) return false;
    for (const std::uint32_t p : found.repairs)
      if (p < entries_.size()) entries_[p].text[width - 1] = '\0';
    return true;
  }

 private:
  int checkedNumber(std::int32_t n) const {
    return n >= 0 && static_cast<std::size_t>(n) < entries_.size() ? n : 0;
  }

  FileArray<Entry> entries_;
};
