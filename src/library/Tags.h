// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The tags of a song's file, read into its record and written from it: the ID3v1 tag
// (the last 128 bytes of an MP3 file) and, when the file has one, its ID3v2 tag.
//
//   tag offset  width  field            record field
//   0           3      "TAG"            (tested, case-sensitive)
//   3           30     title            songname
//   33          30     artist           artist
//   63          30     album            (ignored)
//   93          4      year             year
//   97          30     comment          genre (first 10 bytes)
//   127         1      genre number     (ignored)
//
// A file without an ID3v1 tag gives the texts of its ID3v2 tag instead (Id3v2Tag.h),
// when that tag holds a title or an artist; only then the file-name fallback below.
//
// Free functions without state: any thread (the scan's tag readers read, the tag editor
// writes). Each call opens the file, reads or writes it and closes it.

#include <string>
#include <string_view>

#include "library/SongRecord.h"

constexpr std::size_t kId3v1Size = 128;

// Fills artist, songname, genre, year and reserved1 of record (normally a blank record)
// from the tag of the file at path. Each tag text is trimmed of trailing blanks from its
// last byte towards the front, stopping at the first byte that is not a blank (a NUL stops
// the trimming too), then taken up to its first NUL; the genre is the first 10 bytes of
// the trimmed comment. A file without a tag, shorter than 128 bytes or that does not open
// gives artist = the file name (after the last '/', extension included, cut to 30 bytes)
// and empty songname, genre and year. Other fields of record are left as they are.
// Returns true when a tag was found. Only a regular file is read (opened without
// blocking, so a FIFO gives the file-name fallback at once).
bool readTag(const std::string& path, SongRecord& record);
// The same from a file the caller opened (fd < 0: the fallback; the descriptor stays
// the caller's): one read of the last 128 bytes, the ID3v2 tag only without an ID3v1 tag.
bool readTagFrom(int fd, std::string_view path, SongRecord& record);

// The same from the 128 bytes of a tag already in memory (tag.size() must be 128 and
// begin with "TAG" for a tag to be found; otherwise the file-name fallback of path).
bool readTagBytes(std::string_view tag, std::string_view path, SongRecord& record);

// Writes the texts of r into the ID3v1 tag of the file at r.path: the old tag is
// overwritten in place, or a tag is appended. Title, artist, comment (= genre) and year
// are padded with blanks, the album is cleared to zero bytes, the genre number is 255
// (no genre); an ID3v1.1 track number is kept. A file with an ID3v2 tag gets the same
// texts there in the same call (Id3v2Tag.h: title, artist, year, the comment without
// description; every other frame and the audio stay). That tag is written in place when
// it takes the old one's bytes. Otherwise the song is written anew into a temporary file
// in its folder, which replaces it. Only regular files are written (opened without
// blocking). A file without the owner's write bit is made writable for the write and gets
// its mode back afterwards. false when the file cannot be opened or written (the mode is
// restored).
bool writeTag(const SongRecord& r);
