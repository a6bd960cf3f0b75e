// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The ID3v2 tag at the start of an MP3 file (the tag most players read first), through
// TagLib. The library takes from it what an ID3v1 tag would give:
//
//   ID3v2 frame                                   record field
//   TIT2 title                                    songname
//   TPE1 artist                                   artist
//   TDRC recording time (TYER in ID3v2.3)         year (the number, up to 4 digits)
//   COMM comment without description              genre (first 10 bytes)
//     ... or, when that is missing or empty, TCON genre
//
// Texts are stored as the library stores typed text (Windows-1252 when it can, else
// UTF-8, cut to the field; see TextCodec.h).
//
// Both functions work on a file the caller has opened and checked to be a regular file
// (so nothing here can block on a FIFO); they keep no state and may run on any thread
// (the scan worker reads, the UI thread writes). The descriptor stays the caller's.

#include <string_view>

#include "library/SongRecord.h"

// Whether the first bytes of the file are an ID3v2 header (a cheap test before TagLib).
bool startsWithId3v2(int fd);

// Fills artist, songname, genre and year of record from the file's ID3v2 tag. False
// (record unchanged) when the file has no such tag or the tag holds neither a title nor
// an artist.
bool readId3v2Tag(int fd, SongRecord& record);

enum class Id3v2Update {
  NoTag,   // the file has no ID3v2 tag: nothing to do
  Fits,    // the new tag takes exactly the old tag's bytes (written in place when saved)
  Grows,   // the new tag needs another size: the audio behind it would move
  Failed,  // the tag could not be read or written
};

// Sets the tag's title, artist and year and its comment without description to the
// record's artist, songname, year and genre (an empty text removes that frame); every
// other frame (pictures included), the tag's version (ID3v2.2 becomes 2.3) and the audio
// are left as they are. With save false nothing is written and the result tells whether
// the new tag would fit; with save true the tag is written (the file must be open for
// writing) and the result is Fits or Grows as it was, or Failed.
Id3v2Update updateId3v2Tag(int fd, const SongRecord& record, bool save);
