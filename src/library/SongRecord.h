// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// One song of the library: 360 bytes, the same layout in memory and in Data/Data.sdb.
//
// Plain data, passed by value (a 360-byte copy); safe to copy on any thread. Integers are
// 32-bit little-endian signed; texts are bytes (Windows-1252 or UTF-8, see TextCodec.h),
// NUL-terminated inside their field; bytes after the terminator carry no meaning.
// A blank record (SongRecord{}) has every byte zero.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/TextCodec.h"

struct SongRecord {
  char artist[31] = {};    // 30 bytes of text at most
  char songname[31] = {};  // 30 bytes of text at most
  char pad[2] = {};        // no meaning; written as zero
  std::int32_t reserved1 = 0;
  char genre[11] = {};     // 10 bytes of text at most
  char year[5] = {};       // 4 bytes of text at most: a text, not a number
  char path[260] = {};     // full path of the MP3 file, 259 bytes at most
  std::int32_t reserved2 = 0;
  std::int32_t cuePosition = 0;  // centiseconds from the start of the song; 0 = the start
  std::int32_t reserved3 = 0;
  std::int32_t reserved4 = 0;

  std::string_view artistText() const { return fieldText(artist); }
  std::string_view songnameText() const { return fieldText(songname); }
  std::string_view genreText() const { return fieldText(genre); }
  std::string_view yearText() const { return fieldText(year); }
  std::string_view pathText() const { return fieldText(path); }

  // Ends every text inside its field: the last byte of each is set to NUL. Records read
  // from a damaged file may lack a terminator; after this, code that reads a field as a C
  // string never reads past it.
  void terminateTexts() {
    artist[sizeof artist - 1] = '\0';
    songname[sizeof songname - 1] = '\0';
    genre[sizeof genre - 1] = '\0';
    year[sizeof year - 1] = '\0';
    path[sizeof path - 1] = '\0';
  }

  // Longest cue position kept from a file (100 hours); a larger or negative one is damage.
  static constexpr std::int32_t kMaxCuePosition = 100 * 3600 * 100;

  // Makes a record read from a file sound: every text ended inside its field, the reserved
  // words zero and a cue position outside 0 .. kMaxCuePosition set to 0 (the start).
  void repair() {
    terminateTexts();
    reserved1 = reserved2 = reserved3 = reserved4 = 0;
    if (cuePosition < 0 || cuePosition > kMaxCuePosition) cuePosition = 0;
  }
  // Whether repair() would change the record.
  bool needsRepair() const {
    return artist[sizeof artist - 1] != '\0' || songname[sizeof songname - 1] != '\0' ||
           genre[sizeof genre - 1] != '\0' || year[sizeof year - 1] != '\0' || path[sizeof path - 1] != '\0' ||
           (reserved1 | reserved2 | reserved3 | reserved4) != 0 || cuePosition < 0 || cuePosition > kMaxCuePosition;
  }

  // Stores text (bytes) into a field: cut to the field's capacity (width - 1) without
  // splitting a UTF-8 sequence, NUL-terminated, the rest of the field zeroed.
  template <std::size_t N>
  static void setField(char (&field)[N], std::string_view text);

  // The text of a field: up to its first NUL, at most the field's width.
  template <std::size_t N>
  static std::string_view fieldText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
  }
};

template <std::size_t N>
void SongRecord::setField(char (&field)[N], std::string_view text) {
  const std::size_t n = cutLength(text, N - 1);
  for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

static_assert(std::endian::native == std::endian::little,
              "records are stored as they lie in memory: little-endian hosts only");
static_assert(sizeof(SongRecord) == 360);
static_assert(offsetof(SongRecord, artist) == 0);
static_assert(offsetof(SongRecord, songname) == 31);
static_assert(offsetof(SongRecord, pad) == 62);
static_assert(offsetof(SongRecord, reserved1) == 64);
static_assert(offsetof(SongRecord, genre) == 68);
static_assert(offsetof(SongRecord, year) == 79);
static_assert(offsetof(SongRecord, path) == 84);
static_assert(offsetof(SongRecord, reserved2) == 344);
static_assert(offsetof(SongRecord, cuePosition) == 348);
static_assert(offsetof(SongRecord, reserved3) == 352);
static_assert(offsetof(SongRecord, reserved4) == 356);
