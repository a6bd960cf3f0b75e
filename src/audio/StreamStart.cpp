// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/StreamStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

struct FrameHeader {
  int version = 0;    // the header's two version bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int layer = 0;      // 1..3
  int rate = 0;       // Hz
  bool mono = false;
  int bytes = 0;      // the whole frame, header included
};

// Bit rates in kbit/s by [table][index]; index 0 (free format) and 15 are invalid.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},   // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},      // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},       // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},      // MPEG-2/2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},           // MPEG-2/2.5 Layer II, III
};
constexpr int kRates[3] = {44100, 48000, 32000};   // MPEG-1; halved for 2, quartered for 2.5

bool parseHeader(const std::uint8_t* p, FrameHeader& h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  h.version = (p[1] >> 3) & 3;
  const int layerBits = (p[1] >> 1) & 3;
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  if (h.version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  h.layer = 4 - layerBits;
  const bool mpeg1 = h.version == 3;
  const int table = mpeg1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
  const int kbps = kBitRates[table][bitrateIndex];
  h.rate = kRates[rateIndex] >> (mpeg1 ? 0 : (h.version == 2 ? 1 : 2));
  h.mono = (p[3] >> 6) == 3;
  const int padding = (p[2] >> 1) & 1;
  if (h.layer == 1) {
    h.bytes = (12 * kbps * 1000 / h.rate + padding) * 4;
  } else {
    const int factor = (h.layer == 3 && !mpeg1) ? 72 : 144;
    h.bytes = factor * kbps * 1000 / h.rate + padding;
  }
  return h.bytes > 4;
}

bool sameStream(const FrameHeader& a, const FrameHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate && a.mono == b.mono;
}

std::uint32_t bigEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A run of frames from `at`: kRunFrames that chain exactly, or fewer that end the file.
bool runStartsAt(const std::vector<std::uint8_t>& data, std::size_t at, bool dataEndsFile) {
  FrameHeader first;
  if (!parseHeader(&data[at], first)) return false;
  std::size_t next = at + static_cast<std::size_t>(first.bytes);
  for (int i = 1; i < StreamStart::kRunFrames; ++i) {
    if (next == data.size() && dataEndsFile) return true;
    if (next + 4 > data.size()) return false;
    FrameHeader h;
    if (!parseHeader(&data[next], h) || !sameStream(first, h)) return false;
    next += static_cast<std::size_t>(h.bytes);
  }
  return next <= data.size() || dataEndsFile;
}

// The Xing/Info or VBRI header in the first frame of the run, if there is one.
void readVbrHeader(const std::vector<std::uint8_t>& data, std::size_t at, StreamStart& start) {
  FrameHeader h;
  if (!parseHeader(&data[at], h) || at + static_cast<std::size_t>(h.bytes) > data.size()) return;
  const std::uint8_t* frame = &data[at];
  const std::size_t sideInfo = h.version == 3 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
  const std::size_t xing = 4 + sideInfo;
  if (xing + 16 <= static_cast<std::size_t>(h.bytes) &&
      (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0)) {
    const std::uint32_t flags = bigEndian(frame + xing + 4);
    std::size_t field = xing + 8;
    if ((flags & 1) != 0) {
      start.hasFrameCount = bigEndian(frame + field) > 0;
      field += 4;
    }
    if ((flags & 2) != 0) start.headerBytes = bigEndian(frame + field);
    return;
  }
  const std::size_t vbri = 4 + 32;
  if (vbri + 18 <= static_cast<std::size_t>(h.bytes) && std::memcmp(frame + vbri, "VBRI", 4) == 0) {
    start.headerBytes = bigEndian(frame + vbri + 10);
    start.hasFrameCount = bigEndian(frame + vbri + 14) > 0;
  }
}

// The end of an ID3v2 tag at the start of the file (header, declared size, footer).
std::int64_t tagEnd(int fd) {
  std::uint8_t head[10];
  if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return 0;
  if (std::memcmp(head, "ID3", 3) != 0) return 0;
  std::int64_t size = 0;
  for (int i = 6; i < 10; ++i) size = size << 7 | (head[i] & 0x7f);
  return 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
}

bool readFully(int fd, std::vector<std::uint8_t>& data, std::int64_t from) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = pread(fd, data.data() + done, data.size() - done, from + static_cast<std::int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return done > 0;
}

}  // namespace

bool StreamStart::headerFitsFile() const {
  if (!hasFrameCount) return false;
  if (headerBytes < 0) return true;
  const std::int64_t stream = fileBytes - offset;
  const std::int64_t difference = headerBytes > stream ? headerBytes - stream : stream - headerBytes;
  return difference <= stream / 100 + 1024;
}

bool StreamStart::fileShorterThanHeader() const {
  return hasFrameCount && headerBytes >= 0 && !headerFitsFile() && headerBytes > fileBytes - offset;
}

StreamStart locateStream(int fd) {
  StreamStart start;
  struct stat st {};
  if (fstat(fd, &st) != 0) return start;
  start.fileBytes = st.st_size;
  start.offset = tagEnd(fd);
  if (start.offset >= start.fileBytes) {
    start.tagBeyondEnd = start.offset > 0;
    return start;
  }
  // The search reads 64 KiB first and four times more each time it finds nothing, up to
  // the search window plus room for a run that begins at its last byte.
  const std::int64_t margin = StreamStart::kRunFrames * 2881 + 4;
  const std::int64_t available = start.fileBytes - start.offset;
  std::vector<std::uint8_t> data;
  std::size_t searched = 0;
  for (std::int64_t piece = 64 * 1024;; piece *= 4) {
    const std::int64_t limit = std::min<std::int64_t>(piece, StreamStart::kSearchBytes);
    data.resize(static_cast<std::size_t>(std::min(available, limit + margin)));
    if (!readFully(fd, data, start.offset)) return start;
    const bool dataEndsFile = static_cast<std::int64_t>(data.size()) == available;
    const std::size_t last = dataEndsFile ? data.size() : std::min<std::size_t>(data.size(), static_cast<std::size_t>(limit));
    for (std::size_t at = searched; at + 4 <= data.size() && at < last; ++at) {
      if (data[at] != 0xFF || !runStartsAt(data, at, dataEndsFile)) continue;
      start.found = true;
      readVbrHeader(data, at, start);
      start.offset += static_cast<std::int64_t>(at);
      return start;
    }
    searched = last;
    if (dataEndsFile || limit >= StreamStart::kSearchBytes) break;
  }
  return start;
}
