// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// One entry of a sorted index (artist, song name, genre, year): the same layout in memory
// and in the index files a.sdx, s.sdx, g.sdx, y.sdx. A blank entry is all zero (record
// number 0, empty text). Plain data: any thread may copy it.

#include <cstddef>
#include <cstdint>

template <std::size_t TextWidth, std::size_t EntrySize>
struct IndexEntry {
  static constexpr std::size_t textWidth = TextWidth;
  std::int32_t recordNumber = 0;
  char text[TextWidth] = {};  // copy of the record's field, NUL-terminated
  char pad[EntrySize - 4 - TextWidth] = {};  // written as zero
};

using TextIndexEntry = IndexEntry<31, 36>;   // artist (a.sdx) and song name (s.sdx)
using GenreIndexEntry = IndexEntry<11, 16>;  // g.sdx
using YearIndexEntry = IndexEntry<5, 12>;    // y.sdx

static_assert(sizeof(TextIndexEntry) == 36 && offsetof(TextIndexEntry, text) == 4);
static_assert(sizeof(GenreIndexEntry) == 16 && offsetof(GenreIndexEntry, text) == 4);
static_assert(sizeof(YearIndexEntry) == 12 && offsetof(YearIndexEntry, text) == 4);
