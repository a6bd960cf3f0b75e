// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The structure of an ID3v2 tag (versions 2.2, 2.3 and 2.4) in the library's own terms:
// its header, the list of its frames as they lie in its bytes, and the content of one
// frame. The tag reader walks it leniently (the frames that parse are used, a broken one
// is skipped); the tag writer walks it strictly and edits the list byte by byte, so every
// frame it does not change keeps its bytes.
//
//   header   "ID3", major (2..4), revision, flags, size (4 x 7 bits: bytes after the
//            header, the footer not counted); flags: 0x80 unsynchronised, 0x40
//            extended header (2.3, 2.4; compressed tag in 2.2), 0x10 footer (2.4)
//   frames   2.2: id (3), size (3 bytes);  2.3: id (4), size (4 bytes), 2 flag bytes;
//            2.4: id (4), size (4 x 7 bits), 2 flag bytes; then zero padding to the end
//
// Pure functions: any thread. Nothing here reads a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t kId3v2HeaderSize = 10;

// A frame's content is taken only while it inflates to at most this many bytes.
constexpr std::size_t kMaxInflatedFrame = 1 << 20;

struct Id3v2Header {
  int major = 0;
  std::uint8_t flags = 0;
  std::uint32_t size = 0;  // bytes after the header, footer excluded

  bool unsynchronised() const { return (flags & 0x80) != 0; }
  bool extended() const { return major >= 3 && (flags & 0x40) != 0; }
  bool compressedTag() const { return major == 2 && (flags & 0x40) != 0; }
  bool footer() const { return major == 4 && (flags & 0x10) != 0; }
  // Whether the whole body is unsynchronised (2.2, 2.3); in 2.4 each frame is.
  bool bodyUnsynchronised() const { return unsynchronised() && major < 4; }
  std::int64_t end() const { return static_cast<std::int64_t>(kId3v2HeaderSize) + size + (footer() ? 10 : 0); }
};

// The 10 bytes at p as a tag header; none when they are not one (a size byte >= 0x80).
std::optional<Id3v2Header> parseId3v2Header(const std::uint8_t* p);

struct Id3v2Frame {
  std::string id;               // 3 (2.2) or 4 characters
  std::size_t offset = 0;       // the frame header's offset in the body
  std::size_t headerBytes = 0;  // 6 or 10
  std::size_t dataBytes = 0;    // as the header declares
  std::uint16_t flags = 0;      // 2.3, 2.4: the two flag bytes
  std::size_t end() const { return offset + headerBytes + dataBytes; }
};

// Reads `size` bytes at `offset` of the body into out; false when they are not there.
using BodyRead = std::function<bool(std::size_t offset, std::size_t size, std::string& out)>;

struct Id3v2Walk {
  std::vector<Id3v2Frame> frames;
  std::size_t framesStart = 0;  // after the extended header
  std::size_t framesEnd = 0;    // where the last frame taken ends
  bool complete = false;        // strict walks: every byte after framesEnd is zero padding
};

// The frames of a body of bodyBytes bytes (after the header, unsynchronisation of a 2.2
// or 2.3 body undone). strict: stops at the first byte that is neither a frame nor
// padding (complete false). lenient: skips it and looks for the next frame within the
// bytes `scanBytes` covers (the frames before and after are kept).
// onFrame (when given) sees each frame as it is found; false from it ends the walk there
// (complete false).
using FrameSeen = std::function<bool(const Id3v2Frame& frame)>;
Id3v2Walk walkId3v2Frames(const BodyRead& read, std::size_t bodyBytes, const Id3v2Header& header, bool lenient,
                          std::size_t scanBytes, const FrameSeen& onFrame = {});

// Unsynchronisation: 0xFF 0x00 back to 0xFF, and the other way (0xFF before a byte of
// 0xE0 or more, or before 0x00, gets a 0x00 after it; a final 0xFF too).
std::string undoUnsynchronisation(std::string_view bytes);
std::string applyUnsynchronisation(std::string_view bytes);

// A frame's content: its data after the flags' extra bytes, unsynchronisation undone and
// inflated (at most kMaxInflatedFrame bytes). None for an encrypted frame, one that does
// not inflate, or inflates to more.
std::optional<std::string> frameContent(std::string_view data, const Id3v2Frame& frame, const Id3v2Header& header);

// The first text of a text frame's content, as UTF-8; none when the content is empty.
std::optional<std::string> frameText(std::string_view content);
// The text of a comment frame's content when its description is empty, as UTF-8.
std::optional<std::string> plainCommentText(std::string_view content);

// A whole text frame (header and data) holding utf8 for a tag of the given header:
// ISO-8859-1 when every character has a byte there, else UTF-8 (2.4) or UTF-16 with a
// byte order mark (2.2, 2.3). In a 2.4 tag whose header says unsynchronised the frame
// is unsynchronised and flagged so.
std::string buildTextFrame(std::string_view id, std::string_view utf8, const Id3v2Header& header);
