// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The ID3v2 tag at the start of an MP3 file (the tag every player reads first), read and
// edited by the library's own frame walk (Id3v2Frames.h). The fields the library knows:
//
//   field    2.3 / 2.4 frame            2.2 frame
//   title    TIT2                       TT2
//   artist   TPE1                       TP1
//   genre    TCON                       TCO
//   year     TDRC (2.4), TYER (2.3)     TYE
//   comment  COMM without description   COM without description
//
// Reading (readId3v2Texts) is lenient: the frames that parse are used, a broken frame is
// skipped, a tag that declares more bytes than the file holds is read up to the file's
// end, a compressed frame that inflates to more than kMaxInflatedFrame is skipped. The
// first kReadWindow bytes of the tag are read at once; frames beyond them are reached
// through their headers alone (a cover picture is skipped, not read), only the frames
// above read in full (at most kMaxTextFrame bytes each). A body unsynchronised as a whole
// must be decoded before its frames can be found: at most kUnsyncWindow bytes of it are
// read, frames beyond are not.
//
// Writing is strict (inspectId3v2Tag, planId3v2Edit, matchesPlan): a tag is edited only
// when all of it parses (see Id3v2Verdict) and the edit changes only the frames of the
// fields edited; every other frame keeps its bytes, in its place.
//
// Free functions without state: any thread (the scan's readers read, the tag editor's
// write runs on the UI thread). Functions with a descriptor read it with pread only;
// the descriptor stays the caller's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/Id3v2Frames.h"

// The bytes of the tag read at once, the most of an unsynchronised body read, and the
// largest frame the reader takes in full.
constexpr std::size_t kReadWindow = 4 * 1024;
constexpr std::size_t kUnsyncWindow = 1 << 20;
constexpr std::size_t kMaxTextFrame = 1 << 20;

enum class Id3v2Field { Title, Artist, Genre, Year };

// The texts of a tag's fields as UTF-8 (empty: no such frame or an empty one). genre is
// the first value of TCON with "(n)" and "n" references given as the standard names.
struct Id3v2Texts {
  std::string title, artist, genre, year, comment;
};

// The texts of the file's first ID3v2 tag; none when it has no tag that can be read.
// fileBytes: the file's size.
std::optional<Id3v2Texts> readId3v2Texts(int fd, std::int64_t fileBytes);

// The genre a TCON text stands for: "(13)" and "13" give "Pop", "(13)Britpop" gives
// "Pop", "(RX)" "Remix", "(CR)" "Cover", "((text" the text "(text"; other text as it is.
std::string genreOfFrameText(std::string_view text);

// The file's first tag as the writer sees it.
enum class Id3v2Verdict {
  NoTag,     // the file begins with no ID3v2 header
  Writable,  // every byte of the tag parses: frames, then zero padding (or a footer)
  Unsafe,    // anything else: a size beyond the file, the audio or an ID3v1 tag; a footer
             // flag without a footer; an extended header; bytes that are no frame; an
             // unsynchronisation that would not come back byte for byte; a compressed 2.2
             // tag; a tag larger than kLargestEditedTag (an edit holds it in memory)
};
constexpr std::int64_t kLargestEditedTag = 64 << 20;

struct Id3v2Layout {
  Id3v2Header header;
  std::uint8_t revision = 0;
  std::string raw;   // the tag's bytes, header to footer
  std::string body;  // after the header, a 2.2 / 2.3 body's unsynchronisation undone
  Id3v2Walk walk;
};

// Reads the file's first tag for an edit. audioStart: the first audio frame when known
// (-1 when none was found); tailStart: where the ID3v1 tag begins (the file's size when
// it has none). A Writable tag's layout is filled.
Id3v2Verdict inspectId3v2Tag(int fd, std::int64_t audioStart, std::int64_t tailStart, Id3v2Layout& layout);

struct Id3v2Edit {
  Id3v2Field field;
  std::string utf8;  // the new text; empty removes the field's frame
};

struct Id3v2Plan {
  std::vector<std::string> frames;  // the new tag's frames, each header and data, in order
  std::string tag;                  // the whole new tag
};

// The tag with the edits: each edit's frame takes the place of its field's first frame
// (the field's other frames go; an empty text removes them all), or is added after the
// last frame; every other frame keeps its bytes and its order.
// The new tag takes the old one's size when the frames fit (padding is given up first);
// otherwise it is larger, with kGrowPadding bytes of padding (none with a footer).
constexpr std::size_t kGrowPadding = 1024;
std::optional<Id3v2Plan> planId3v2Edit(const Id3v2Layout& layout, const std::vector<Id3v2Edit>& edits);

// The plan that gives back a whole tag as it is (to put an old tag back); none when the
// tag does not parse strictly.
std::optional<Id3v2Plan> planOfTag(std::string_view tag);

// Whether tag (bytes read back, or about to be written) parses strictly into the plan's
// frames, byte for byte, and each edited field reads back as its edit's text.
bool matchesPlan(std::string_view tag, const Id3v2Plan& plan, const std::vector<Id3v2Edit>& edits);
