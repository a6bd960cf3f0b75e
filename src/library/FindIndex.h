// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// What the find box searches: the artist, song name, genre and year of every record,
// decoded (TextCodec.h) and folded (FindText.h) once, with a mask per record of the
// letters and letter pairs it holds, so that a keystroke skips most records at once.
//
// FindTexts is the raw copy taken from the store; FindIndex is prepared from it.
//
// Invariants.
//  1. An index holds one text per record of the copy it was prepared from, in record-number
//     order; the store is never read by it.
//  2. A record's text is its four fields, folded, each ended by a separator that no folded
//     text holds, so a word never matches across two fields.
//  3. mark() sets marks[r] to 1 exactly for the records r whose fields together contain
//     every word, each word inside one field; 0 for the others. No word: every record.
//
// Threads: copyFindTexts on the UI thread (it reads the store). prepare() on any thread,
// on its own copy. A prepared index is immutable: mark() may run on any thread at once.
// Ownership: values; nothing points outside them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SongDatabase;

// The raw bytes of the four texts of each record (stored bytes, not decoded): the first
// kStride bytes of each record as it lies in the store (artist, song name, genre and year
// at their places in SongRecord), record r at bytes[r * kStride].
struct FindTexts {
  static constexpr std::size_t kStride = 84;  // up to the end of SongRecord::year
  std::unique_ptr<char[]> bytes;
  std::size_t count = 0;
};

// The four texts of every record of the store (count() of them). UI thread.
FindTexts copyFindTexts(const SongDatabase& store);

class FindIndex {
 public:
  FindIndex() = default;

  // The index of texts. Stops early and gives an empty index when *cancel becomes true.
  static FindIndex prepare(const FindTexts& texts, const std::atomic<bool>* cancel = nullptr);

  std::size_t size() const { return letters_.size(); }

  // Invariant 3: marks is resized to size().
  void mark(const std::vector<std::string>& words, std::vector<unsigned char>& marks) const;

 private:
  void addRecord(const char* fields, std::string& scratch);
  void addField(std::string_view field, std::string& scratch);

  std::string text_;                  // every record's folded fields, one after the other
  std::vector<std::size_t> starts_;   // record r is text_[starts_[r] .. starts_[r + 1])
  std::vector<std::uint64_t> letters_;  // per record: bit of each byte class it holds
  std::vector<std::uint64_t> pairs_;    // per record: bit of each pair of bytes it holds
};
