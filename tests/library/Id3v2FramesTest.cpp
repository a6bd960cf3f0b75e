// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The ID3v2 frame layer on bytes made here: the walk (strict for edits, lenient for
// reading), unsynchronisation, the inflate cap, genre texts and new text frames.

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "library/Id3v2Frames.h"
#include "library/Id3v2Tag.h"

namespace {

// Big-endian, with all eight bits of each byte in use: 300 gives 00 00 01 2C. ID3v2.3 stores frame
// sizes this way, whereas 2.4 uses seven bits per byte.
std::string be32(std::size_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}
// Ten header bytes (id, size, flags) and the data; the size counts the data only.
std::string frame23(const std::string& id, const std::string& data, std::uint16_t flags = 0) {
  return id + be32(data.size()) + static_cast<char>(flags >> 8) + static_cast<char>(flags & 0xFF) + data;
}
// The leading zero byte is the encoding mark for ISO-8859-1 in a text frame.
std::string latin1(const std::string& text) { return std::string(1, '\0') + text; }

Id3v2Header header23() {
  Id3v2Header h;
  h.major = 3;
  return h;
}

// The lambda holds a reference, so body must outlive the reader. Testing at first keeps
// body.size() - at from wrapping, and a read that would pass the end fails as a whole instead of
// giving fewer bytes.
BodyRead reader(const std::string& body) {
  return [&body](std::size_t at, std::size_t n, std::string& out) {
    if (at > body.size() || n > body.size() - at) return false;
    out = body.substr(at, n);
    return true;
  };
}

// compressBound gives the worst case for the buffer; compress then sets size to the bytes really
// used, and the rest is cut off.
std::string deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

TEST(Id3v2Frames, AStrictWalkStopsAtGarbageWhereTheLenientOneGoesOn) {
  // The garbage sits between two sound frames: the strict walk ends with the first, the lenient
  // one also finds TPE1, yet neither may call the tag complete.
  const std::string body = frame23("TIT2", latin1("Title")) + "\x01garbage!" + frame23("TPE1", latin1("Artist")) +
                           std::string(20, '\0');
  const Id3v2Walk strict = walkId3v2Frames(reader(body), body.size(), header23(), false, 0);
  EXPECT_FALSE(strict.complete);
  ASSERT_EQ(strict.frames.size(), 1u);
  const Id3v2Walk lenient = walkId3v2Frames(reader(body), body.size(), header23(), true, body.size());
  EXPECT_FALSE(lenient.complete);
  ASSERT_EQ(lenient.frames.size(), 2u);
  EXPECT_EQ(lenient.frames[1].id, "TPE1");
  // Frames, then zeros: complete.
  const std::string clean = frame23("TIT2", latin1("Title")) + std::string(20, '\0');
  EXPECT_TRUE(walkId3v2Frames(reader(clean), clean.size(), header23(), false, 0).complete);
  // Padding with a byte in it is not.
  const std::string dirty = clean + "\xFF\xFB";
  EXPECT_FALSE(walkId3v2Frames(reader(dirty), dirty.size(), header23(), false, 0).complete);
}

TEST(Id3v2Frames, UnsynchronisationComesBackByteForByte) {
  // The length is given because the zero byte inside would otherwise end the string. A zero goes
  // in after each of the five FF bytes, the last one included, so 9 bytes become 14.
  const std::string plain("\xFF\xE0\x01\xFF\x00\xFF\xFF\xF0\xFF", 9);
  const std::string stored = applyUnsynchronisation(plain);
  EXPECT_EQ(stored, std::string("\xFF\x00\xE0\x01\xFF\x00\x00\xFF\x00\xFF\x00\xF0\xFF\x00", 14));
  EXPECT_EQ(undoUnsynchronisation(stored), plain);
}

TEST(Id3v2Frames, ACompressedFrameIsTakenOnlyUpToTheCap) {
  const std::string small = latin1("Compressed title");
  Id3v2Frame frame;
  // In ID3v2.3 this flag marks a compressed frame, whose data is the inflated size in four bytes
  // followed by a zlib stream.
  frame.flags = 0x0080;
  const std::string data = be32(small.size()) + deflated(small);
  EXPECT_EQ(frameContent(data, frame, header23()), small);
  // One byte over the cap is refused outright, not cut short, while a frame of exactly the cap
  // comes back whole.
  const std::string big(kMaxInflatedFrame + 1, 'x');
  EXPECT_EQ(frameContent(be32(big.size()) + deflated(big), frame, header23()), std::nullopt);
  const std::string atCap(kMaxInflatedFrame, 'x');
  EXPECT_EQ(frameContent(be32(atCap.size()) + deflated(atCap), frame, header23())->size(), kMaxInflatedFrame);
  EXPECT_EQ(frameContent(be32(10) + "not zlib", frame, header23()), std::nullopt);
}

TEST(Id3v2Frames, GenreTextsGiveTheStandardNames) {
  // A known number wins over the text after it, as in "(13)Britpop". 200 has no standard name, so
  // its text counts; "((" stands for one literal bracket, and "(17" without its closing bracket
  // stays as it is.
  const std::pair<const char*, const char*> rows[] = {
      {"(13)", "Pop"},       {"13", "Pop"},          {"(13)Britpop", "Pop"}, {"(RX)", "Remix"},
      {"(CR)", "Cover"},     {"((Fun)", "(Fun)"},    {"Electronic", "Electronic"}, {"(200)Own", "Own"},
      {"1999", "1999"},      {"(17", "(17"},          {"", ""},
  };
  for (const auto& [text, genre] : rows) EXPECT_EQ(genreOfFrameText(text), genre) << text;
}

TEST(Id3v2Frames, NewTextFramesReadBackAsTyped) {
  struct Row {
    int major;
    std::string utf8;
    char encoding;
  };
  // Text that fits ISO-8859-1 gets mark 0. The letter U+0153 doesn't fit, so it takes UTF-16 (1)
  // in version 2.3 and UTF-8 (3) in 2.4; the U+1F3B5 in the 2.2 row needs a surrogate pair.
  const Row rows[] = {
      {3, "Plain", '\0'}, {3, "Caf\xC3\xA9", '\0'}, {3, "C\xC5\x93ur", '\x01'}, {4, "C\xC5\x93ur", '\x03'},
      {2, "\xF0\x9F\x8E\xB5 Note", '\x01'},
  };
  for (const Row& row : rows) {
    Id3v2Header h;
    h.major = row.major;
    const std::string frame = buildTextFrame(row.major == 2 ? "TT2" : "TIT2", row.utf8, h);
    // Version 2.2 frames have a three-letter id, a three-byte size and no flags.
    const std::size_t headerBytes = row.major == 2 ? 6 : 10;
    ASSERT_GT(frame.size(), headerBytes);
    EXPECT_EQ(frame[headerBytes], row.encoding) << row.utf8;
    EXPECT_EQ(frameText(frame.substr(headerBytes)), row.utf8);
    const Id3v2Walk walk = walkId3v2Frames(reader(frame), frame.size(), h, false, 0);
    EXPECT_TRUE(walk.complete);
    ASSERT_EQ(walk.frames.size(), 1u);
    // The encoding byte counts as data, the header doesn't.
    EXPECT_EQ(walk.frames[0].dataBytes, frame.size() - headerBytes);
  }
}

}  // namespace
