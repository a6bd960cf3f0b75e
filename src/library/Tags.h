// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The tags of a song's file, read into its record and written from it: the ID3v1 tag
// (the last 128 bytes of an MP3 file) and, when the file has one, its ID3v2 tag at the
// start (Id3v2Tag.h).
//
//   ID3v1 offset  width  field            record field
//   0             3      "TAG"            (tested, case-sensitive)
//   3             30     title            songname
//   33            30     artist           artist
//   63            30     album            (kept by every write)
//   93            4      year             year
//   97            30     comment          genre (first 10 bytes), when ID3v2 has none
//   127           1      genre number     genre, when ID3v2 has none and the comment is empty
//
// Reading, as other players read:
//  1. Artist, song name and year: the ID3v2 text when the file has one and it is not
//     empty, else the ID3v1 text.
//  2. Genre: the ID3v2 genre (TCON, numbers given as the standard names); else the ID3v1
//     comment; else the name of the ID3v1 genre number; a file without an ID3v1 tag falls
//     back to the ID3v2 comment without description instead.
//  3. A file with neither an ID3v1 tag nor an ID3v2 title or artist gives artist = the
//     file name (after the last '/', extension included) and empty other texts.
//  4. ID3v2 texts are stored as the library stores typed text (Windows-1252 when it can,
//     else UTF-8; TextCodec.h), every text cut to its field. Control characters (bytes
//     below 0x20, and 0x7F) become blanks, blanks they leave at a text's end are cut.
//
// Writing (writeTag) never changes a byte of the audio, nor any text the write was not
// asked to change:
//  1. Only the fields named in the options are written, in both tags. ID3v2 gets the
//     field's full text in its frame (Id3v2Tag.h: every other frame keeps its bytes);
//     the genre goes to TCON and to the ID3v1 comment, and the ID3v1 genre number
//     follows it when it is a standard name (else 255).
//  2. ID3v1: the old tag is overwritten in place with only the named fields changed
//     (album, an ID3v1.1 track number, the other fields keep their bytes), or a tag made
//     from the record is appended.
//  3. An ID3v2 tag is written only when it is Writable (Id3v2Tag.h); otherwise only the
//     ID3v1 tag is written (outcome Id3v1Only): a damaged tag, a second ID3v2 tag behind
//     the first, APEv2, Lyrics3 and trailing ID3v2 tags are never rewritten nor dropped.
//  4. Audio bounds: the audio starts at the first run of MPEG frames after the ID3v2
//     tags at the start (base/MpegFrames.h), found in the file, never from a declared
//     size alone; a tag that reaches into it is not Writable.
//  5. A new tag of the old one's size is written in place, after the bytes to be
//     written were checked (they parse into the planned frames and the edited texts). A
//     tag of another size means a new file: the new tag, then every byte after the old
//     tag, then the ID3v1 tag, made as an unnamed copy beside the song and read back
//     (the bytes after the tag equal the original's, the tags are as planned) before it
//     replaces the song (base/SongCopy.h). Otherwise the song stays untouched.
//  6. Only regular files are written (opened without blocking). A file without the
//     owner's write bit is made writable for the write and gets its mode back after.
//
// Free functions without state: any thread (the scan's tag readers read, the tag editor
// writes). Each call opens the file, reads or writes it and closes it.

#include <string>
#include <string_view>

#include "library/SongRecord.h"

constexpr std::size_t kId3v1Size = 128;

// The journal of song copies, in the library's folder (base/SongCopy.h); the start
// removes what it names (settings/Leftovers.h).
constexpr std::string_view kSongCopyJournal = "SongCopies.lst";

// Fills artist, songname, genre, year and reserved1 of record (normally a blank record)
// from the tags of the file at path, by the reading rules above. Each ID3v1 text is
// trimmed of trailing blanks from its last byte towards the front, stopping at the first
// byte that is not a blank (a NUL stops the trimming too), then taken up to its first
// NUL; the genre is the first 10 bytes of the trimmed comment. A file without a tag, or
// that does not open, gives the file-name fallback. Other fields of record are left as
// they are. Returns true when a tag was found. Only a regular file is read (opened
// without blocking, so a FIFO gives the file-name fallback at once).
bool readTag(const std::string& path, SongRecord& record);
// The same from a file the caller opened (fd < 0: the fallback; the descriptor stays
// the caller's).
bool readTagFrom(int fd, std::string_view path, SongRecord& record);

// The ID3v1 part alone, from the 128 bytes of a tag already in memory (tag.size() must be
// 128 and begin with "TAG" for a tag to be found; otherwise the file-name fallback).
bool readTagBytes(std::string_view tag, std::string_view path, SongRecord& record);

// The record's fields a write changes.
enum TagFieldBits : unsigned {
  kTagArtist = 1,
  kTagSongname = 2,
  kTagGenre = 4,
  kTagYear = 8,
  kTagAllFields = 15,
};

struct TagWriteOptions {
  unsigned fields = kTagAllFields;  // TagFieldBits
  std::string copyJournal;          // where a song copy is recorded (empty: nowhere)
  bool unnamedCopy = true;          // false: the recorded named copy only (for tests)
};

enum class TagWriteOutcome {
  Written,    // both tags (or ID3v1 alone in a file without ID3v2) hold the change
  Id3v1Only,  // the ID3v2 tag could not be written safely: only ID3v1 holds the change
  Failed,     // nothing was changed (error says why)
};

// TagWriteResult::error when the bytes to be written, or a copy read back, were not what
// the write meant (the song was left untouched).
constexpr int kTagCheckFailed = -1;

// What a write replaced, to put it back byte for byte.
struct TagUndo {
  std::string id3v2;  // the old ID3v2 tag when the write changed it; empty when it did not
  std::string id3v1;  // the old ID3v1 tag; empty when the write appended one
};

struct TagWriteResult {
  TagWriteOutcome outcome = TagWriteOutcome::Failed;
  int error = 0;  // errno of the failed step (ENOSPC: the disk is full), or kTagCheckFailed
  TagUndo undo;   // after a write that did not fail
  explicit operator bool() const { return outcome != TagWriteOutcome::Failed; }
};

// Writes the fields of r that options names into the tags of the file at r.path (see
// the writing rules above).
TagWriteResult writeTag(const SongRecord& r, const TagWriteOptions& options = {});

// Puts back what the write that gave `undo` replaced, by the same rules (the audio and
// every byte between the tags stay; in place when the old ID3v2 tag has the new one's
// size, else through a checked copy; an appended ID3v1 tag is cut off again). Pre: the
// file at path is as that write left it (otherwise nothing is written: kTagCheckFailed).
// The outcome is Written or Failed.
TagWriteResult undoTagWrite(const std::string& path, const TagUndo& undo, const TagWriteOptions& options = {});
