// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/Id3v2Frames.h"

#include <zlib.h>

#include <cstring>

#include "base/Utf8.h"

namespace {

// Frame flags (second byte) of 2.3 and 2.4.
constexpr std::uint16_t k23Compressed = 0x0080;
constexpr std::uint16_t k23Encrypted = 0x0040;
constexpr std::uint16_t k23Grouped = 0x0020;
// The same bit means different things in the two versions: 0x0040 is encrypted in 2.3 but grouped
// in 2.4. The flags can therefore be tested only after the major version is known.
constexpr std::uint16_t k24Grouped = 0x0040;
constexpr std::uint16_t k24Compressed = 0x0008;
constexpr std::uint16_t k24Encrypted = 0x0004;
constexpr std::uint16_t k24Unsynchronised = 0x0002;
constexpr std::uint16_t k24DataLength = 0x0001;

// The values are the encoding byte that opens a text frame's content, so they must not be
// renumbered; a byte above kUtf8 is refused by the readers below.
enum Encoding : unsigned char { kLatin1 = 0, kUtf16 = 1, kUtf16Be = 2, kUtf8 = 3 };

// Seven bits count in each byte: 00 00 02 01 is 2 * 128 + 1 = 257, where bigEndian reads 513. A
// set top bit is not masked off, so the result is right only for bytes that pass isSyncsafe.
std::uint32_t syncsafe(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 21 | static_cast<std::uint32_t>(p[1]) << 14 |
         static_cast<std::uint32_t>(p[2]) << 7 | p[3];
}
std::uint32_t bigEndian(const unsigned char* p, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}
bool isSyncsafe(const unsigned char* p) { return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0; }

bool isIdCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
// Digits may follow but not lead, so TT2 and TPE1 pass while padding, lower case and an empty id
// fail.
bool isFrameId(std::string_view id) {
  for (const char c : id)
    if (!isIdCharacter(c)) return false;
  return !id.empty() && id[0] >= 'A' && id[0] <= 'Z';
}

std::size_t idLength(const Id3v2Header& h) { return h.major == 2 ? 3 : 4; }
// A 2.2 header is a 3-byte id and a 3-byte size; later ones have a 4-byte id, a 4-byte size and 2
// flag bytes.
std::size_t frameHeaderLength(const Id3v2Header& h) { return h.major == 2 ? 6 : 10; }

// The frame header at `at`; none when the bytes there are no frame header.
std::optional<Id3v2Frame> frameAt(const BodyRead& read, std::size_t at, std::size_t bodyBytes, const Id3v2Header& h);

// Whether a frame, padding or the body's end follows at `at`.
bool plausibleNext(const BodyRead& read, std::size_t at, std::size_t bodyBytes, const Id3v2Header& h) {
  if (at == bodyBytes) return true;
  std::string first;
  if (!read(at, 1, first)) return false;
  return first[0] == '\0' || frameAt(read, at, bodyBytes, h).has_value();
}

// The frame header at `at`; zero (when given) tells whether the first byte there is 0.
std::optional<Id3v2Frame> headerAt(const BodyRead& read, std::size_t at, std::size_t bodyBytes, const Id3v2Header& h,
                                   bool checkNext, bool* zero = nullptr) {
  const std::size_t length = frameHeaderLength(h);
  std::string bytes;
  // Too few bytes are left for a header, yet they may be short padding, so the first byte is still
  // reported through zero.
  if (at + length > bodyBytes) {
    if (zero) *zero = read(at, 1, bytes) && bytes[0] == '\0';
    return std::nullopt;
  }
  if (!read(at, length, bytes)) return std::nullopt;
  // Set before the id is tested, because a zero byte fails that test and the walk must tell
  // padding from a broken frame.
  if (zero) *zero = bytes[0] == '\0';
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  Id3v2Frame frame;
  frame.id.assign(bytes.data(), idLength(h));
  if (!isFrameId(frame.id)) return std::nullopt;
  frame.offset = at;
  frame.headerBytes = length;
  if (h.major == 2) {
    frame.dataBytes = bigEndian(p + 3, 3);
  } else {
    frame.flags = static_cast<std::uint16_t>(p[8] << 8 | p[9]);
    // 2.3 sizes are plain numbers. A 2.4 size with a top bit set cannot be syncsafe, so it is read
    // as a plain number as well.
    frame.dataBytes = h.major == 3 || !isSyncsafe(p + 4) ? bigEndian(p + 4, 4) : syncsafe(p + 4);
    // The bytes 00 00 01 00 fit both readings, 128 or 256. The syncsafe one stands if something
    // plausible follows the frame; otherwise the plain one is tried, and if that does not fit
    // either, the syncsafe one is kept. Below 128 both readings agree.
    if (h.major == 4 && checkNext && isSyncsafe(p + 4) &&
        !plausibleNext(read, frame.end(), bodyBytes, h)) {
      // Some taggers write 2.4 sizes as plain numbers: taken when that is what fits.
      Id3v2Frame plain = frame;
      plain.dataBytes = bigEndian(p + 4, 4);
      if (plain.end() <= bodyBytes && plausibleNext(read, plain.end(), bodyBytes, h)) frame = plain;
    }
  }
  if (frame.end() > bodyBytes) return std::nullopt;
  return frame;
}

// Passing false for checkNext ends the recursion: plausibleNext looks one frame ahead and does not
// run on through the rest of the tag.
std::optional<Id3v2Frame> frameAt(const BodyRead& read, std::size_t at, std::size_t bodyBytes, const Id3v2Header& h) {
  return headerAt(read, at, bodyBytes, h, false);
}

// The extended header's length (2.3: a size that leaves itself out; 2.4: one that holds it).
std::size_t extendedLength(const BodyRead& read, std::size_t bodyBytes, const Id3v2Header& h) {
  std::string bytes;
  if (!h.extended() || !read(0, 4, bytes)) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // A stored size of 6 means 10 bytes in 2.3, where the size field comes on top, but 6 bytes in
  // 2.4.
  const std::size_t n = h.major == 3 ? bigEndian(p, 4) + 4 : syncsafe(p);
  // A length beyond the body is cut to it, so the walk starts at the end and finds no frames.
  return n <= bodyBytes ? n : bodyBytes;
}

// Reads in pieces of 64 KiB, so long padding needs little memory. A failed read counts as not
// zero; an empty range counts as zero.
bool allZero(const BodyRead& read, std::size_t from, std::size_t to) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::string bytes;
  for (std::size_t at = from; at < to; at += kPiece) {
    const std::size_t n = std::min(kPiece, to - at);
    if (!read(at, n, bytes)) return false;
    if (bytes.find_first_not_of('\0') != std::string::npos) return false;
  }
  return true;
}

std::string fromUtf16(std::string_view bytes, bool bigEndianOrder) {
  // A byte order mark overrides the order passed in and is removed; without one, the caller's
  // order holds.
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) bigEndianOrder = false, bytes.remove_prefix(2);
    else if (b0 == 0xFE && b1 == 0xFF) bigEndianOrder = true, bytes.remove_prefix(2);
  }
  std::string out;
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndianOrder ? (a << 8 | b) : (b << 8 | a));
  };
  // The bound leaves out an odd last byte, which is no whole unit.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step then
        // passes over the low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // Only a half without its partner still lies in this range here. It has no valid UTF-8 form,
    // so it becomes U+FFFD.
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    appendUtf8(out, c);
  }
  return out;
}

std::string fromLatin1(std::string_view bytes) {
  std::string out;
  // A Latin-1 byte is its own code point. The cast to unsigned char keeps bytes from 0x80 up from
  // turning negative on the way to char32_t.
  for (const char b : bytes) appendUtf8(out, static_cast<unsigned char>(b));
  return out;
}

// Where the first text of `encoding` ends in bytes (its terminator, or the end).
std::size_t textEnd(std::string_view bytes, unsigned char encoding, std::size_t from = 0) {
  if (encoding == kUtf16 || encoding == kUtf16Be) {
    // Steps by whole units, so zeros from two neighbours do not end the text: in 41 00 00 01,
    // which is "A" and U+0100 in little-endian order, the zeros at 1 and 2 are not a terminator.
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
      if (bytes[i] == '\0' && bytes[i + 1] == '\0') return i;
    return bytes.size();
  }
  const std::size_t nul = bytes.find('\0', from);
  return nul == std::string_view::npos ? bytes.size() : nul;
}
std::size_t terminatorLength(unsigned char encoding) { return encoding == kUtf16 || encoding == kUtf16Be ? 2 : 1; }

// UTF-8 is passed on as stored, without a check, so the result may hold bytes that are not valid
// UTF-8.
std::string decodeText(std::string_view bytes, unsigned char encoding) {
  switch (encoding) {
    case kLatin1: return fromLatin1(bytes);
    case kUtf16: return fromUtf16(bytes, false);
    case kUtf16Be: return fromUtf16(bytes, true);
    default: return std::string(bytes);
  }
}

std::optional<std::string> inflated(std::string_view data) {
  // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own, and the
  // input fields.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  // The spare byte tells a frame of exactly the cap, which leaves it unused, from a larger one.
  std::string out(kMaxInflatedFrame + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // One call does all the work. Z_BUF_ERROR with room left in the buffer means that the input
  // ended early; what was inflated up to there is kept, while damaged data gives none.
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  // A frame that fills the buffer inflates to more than the cap: skipped whole.
  if (produced > kMaxInflatedFrame || (result != Z_STREAM_END && result != Z_BUF_ERROR)) return std::nullopt;
  out.resize(produced);
  return out;
}

// Also false for text that is not valid UTF-8, which toLatin1 depends on.
bool isLatin1(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const int n = utf8SequenceAt(utf8, i, c);
    if (n <= 0 || c > 0xFF) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

// Call only with text that isLatin1 accepted: then n is positive, so the loop moves on, and c fits
// in one byte.
std::string toLatin1(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const int n = utf8SequenceAt(utf8, i, c);
    out += static_cast<char>(c);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

std::string toUtf16(std::string_view utf8) {
  // The mark FF FE announces little-endian order, so put() must write the low byte first.
  std::string out = "\xFF\xFE";
  const auto put = [&out](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0xFFFD;
    const int n = utf8SequenceAt(utf8, i, c);
    // A byte that starts no valid sequence is stepped over alone and written as U+FFFD, so the
    // loop moves on for any input.
    i += n > 0 ? static_cast<std::size_t>(n) : 1;
    if (n <= 0) c = 0xFFFD;
    if (c >= 0x10000) {
      // The reverse of the pairing in fromUtf16: U+1F600 less 0x10000 is 0xF600, whose upper bits
      // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

// A size of 300 becomes 00 01 2C in 2.2, 00 00 01 2C in 2.3 and 00 00 02 2C in 2.4. Bits beyond
// the field's 24, 32 or 28 are dropped silently, so n must fit.
void putSize(std::string& out, std::size_t n, const Id3v2Header& h) {
  if (h.major == 2) {
    for (int shift = 16; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  } else if (h.major == 3) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  } else {
    for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((n >> shift) & 0x7F);
  }
}

}  // namespace

// Reads ten bytes at p, which the caller must provide. A size byte with its top bit set refuses
// the whole header, so syncsafe gets only valid bytes here.
std::optional<Id3v2Header> parseId3v2Header(const std::uint8_t* p) {
  if (p[0] != 'I' || p[1] != 'D' || p[2] != '3' || p[3] < 2 || p[3] > 4 || p[4] == 0xFF || !isSyncsafe(p + 6))
    return std::nullopt;
  Id3v2Header h;
  h.major = p[3];
  h.flags = p[5];
  h.size = syncsafe(p + 6);
  return h;
}

Id3v2Walk walkId3v2Frames(const BodyRead& read, std::size_t bodyBytes, const Id3v2Header& header, bool lenient,
                          std::size_t scanBytes, const FrameSeen& onFrame) {
  Id3v2Walk walk;
  walk.framesStart = extendedLength(read, bodyBytes, header);
  std::size_t at = walk.framesStart;
  bool skipped = false;
  while (at < bodyBytes) {
    // A frame header, or a zero byte: padding from here on.
    bool zero = false;
    std::optional<Id3v2Frame> frame = headerAt(read, at, bodyBytes, header, true, &zero);
    if (!frame && zero) break;
    if (frame) {
      // Taken before the frame is moved into the list.
      at = frame->end();
      walk.frames.push_back(std::move(*frame));
      // A false from onFrame ends the walk at once with that frame as the last; the rest is not
      // read and complete is not worked out.
      if (onFrame && !onFrame(walk.frames.back())) {
        walk.framesEnd = at;
        return walk;
      }
      continue;
    }
    // A strict walk leaves at on the broken bytes, so the test for zeros below fails and the walk
    // is not complete.
    if (!lenient) break;
    // A broken frame: the next byte where a frame header starts, inside the scanned bytes.
    skipped = true;
    // Starting one byte further on guarantees progress. scanBytes limits where a header may start,
    // not how far its frame may reach.
    std::size_t next = at + 1;
    while (next < bodyBytes && next < scanBytes && !headerAt(read, next, bodyBytes, header, true)) ++next;
    if (next >= bodyBytes || next >= scanBytes) {
      at = bodyBytes;
      break;
    }
    at = next;
  }
  // Taken from the last frame and not from at, which a lenient walk may have moved to the body's
  // end.
  walk.framesEnd = walk.frames.empty() ? walk.framesStart : walk.frames.back().end();
  // Only a strict walk looks at the padding (a lenient one reads no more than it must).
  walk.complete = !lenient && !skipped && (at >= bodyBytes || allZero(read, at, bodyBytes));
  return walk;
}

std::string undoUnsynchronisation(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += bytes[i];
    // Drops one zero after each FF and no more: FF 00 E0 becomes FF E0, and FF 00 00 becomes FF
    // 00.
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0') ++i;
  }
  return out;
}

std::string applyUnsynchronisation(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 64);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += bytes[i];
    if (static_cast<unsigned char>(bytes[i]) != 0xFF) continue;
    // FF E0 becomes FF 00 E0, while FF 41 stays. A real zero after FF needs the extra one as well,
    // or undoUnsynchronisation would remove it; an FF at the end gets one because the byte that
    // will follow is not known.
    if (i + 1 == bytes.size() || bytes[i + 1] == '\0' || static_cast<unsigned char>(bytes[i + 1]) >= 0xE0) out += '\0';
  }
  return out;
}

std::optional<std::string> frameContent(std::string_view data, const Id3v2Frame& frame, const Id3v2Header& header) {
  if (header.major == 2) return std::string(data);
  bool compressed = false;
  if (header.major == 3) {
    compressed = (frame.flags & k23Compressed) != 0;
    if ((frame.flags & k23Encrypted) != 0) return std::nullopt;
    // In 2.3 a compressed frame starts with 4 bytes of size and a grouped one has 1 byte more, so
    // both together skip 5. The stored size is not used, as inflated() has its own cap.
    const std::size_t extra = (compressed ? 4 : 0) + ((frame.flags & k23Grouped) != 0 ? 1 : 0);
    if (extra > data.size()) return std::nullopt;
    data.remove_prefix(extra);
    if (!compressed) return std::string(data);
    return inflated(data);
  }
  if ((frame.flags & k24Encrypted) != 0) return std::nullopt;
  // In 2.4 the 4 length bytes have their own flag and are not implied by compression.
  const std::size_t extra = ((frame.flags & k24Grouped) != 0 ? 1 : 0) + ((frame.flags & k24DataLength) != 0 ? 4 : 0);
  if (extra > data.size()) return std::nullopt;
  data.remove_prefix(extra);
  // Must come before inflating, since the inserted zeros lie in the compressed bytes. The header's
  // flag covers frames that do not carry their own.
  std::string plain = (frame.flags & k24Unsynchronised) != 0 || header.unsynchronised() ? undoUnsynchronisation(data)
                                                                                        : std::string(data);
  if ((frame.flags & k24Compressed) == 0) return plain;
  return inflated(plain);
}

// Gives the first text only; what follows its terminator is ignored. No content gives none, but an
// encoding byte alone gives an empty text.
std::optional<std::string> frameText(std::string_view content) {
  if (content.empty()) return std::nullopt;
  const auto encoding = static_cast<unsigned char>(content[0]);
  if (encoding > kUtf8) return std::nullopt;
  content.remove_prefix(1);
  return decodeText(content.substr(0, textEnd(content, encoding)), encoding);
}

std::optional<std::string> plainCommentText(std::string_view content) {
  if (content.size() < 4) return std::nullopt;
  const auto encoding = static_cast<unsigned char>(content[0]);
  if (encoding > kUtf8) return std::nullopt;
  content.remove_prefix(4);  // the encoding and the language
  const std::size_t descriptionEnd = textEnd(content, encoding);
  if (descriptionEnd != 0) return std::nullopt;
  // Content of exactly 4 bytes has nothing left here, not even a terminator; the minimum keeps the
  // removal in range and the comment is then empty.
  content.remove_prefix(std::min(content.size(), terminatorLength(encoding)));
  return decodeText(content.substr(0, textEnd(content, encoding)), encoding);
}

std::string buildTextFrame(std::string_view id, std::string_view utf8, const Id3v2Header& header) {
  std::string data;
  // Latin-1 is used whenever it can hold the text. Otherwise 2.4 gets UTF-8 and the older versions
  // UTF-16 with a mark. The first byte of data names the choice, as in Encoding.
  if (isLatin1(utf8)) {
    data = '\0' + toLatin1(utf8);
  } else if (header.major == 4) {
    data = '\x03' + std::string(utf8);
  } else {
    data = '\x01' + toUtf16(utf8);
  }
  const bool unsynchronised = header.major == 4 && header.unsynchronised();
  // Done before the size is written, because the size counts the inserted zeros. "Abba" in a 2.3
  // tag has 5 data bytes with the encoding byte, which makes a frame of 15.
  if (unsynchronised) data = applyUnsynchronisation(data);
  std::string frame(id);
  putSize(frame, data.size(), header);
  if (header.major >= 3) {
    frame += '\0';
    frame += unsynchronised ? static_cast<char>(k24Unsynchronised) : '\0';
  }
  return frame + data;
}
