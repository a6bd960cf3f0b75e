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

#include "base/MpegFrames.h"

namespace {

// locateStream measures the file, steps over a leading tag with tagEnd, lets findFrameRun settle
// the offset and then reads one frame there for readVbrHeader. Each step fills in more of the same
// StreamStart, so an early return leaves the later fields at their defaults. The two predicates
// compare only those stored fields and read nothing from the file.
std::uint32_t bigEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The Xing/Info or VBRI header in the first frame of the run, if there is one.
void readVbrHeader(const std::vector<std::uint8_t>& data, std::size_t at, StreamStart& start) {
  MpegFrameHeader h;
  if (!parseMpegFrameHeader(&data[at], h) || at + static_cast<std::size_t>(h.bytes) > data.size()) return;
  const std::uint8_t* frame = &data[at];
  const std::size_t sideInfo = h.version == 3 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
  // The mark follows the 4-byte frame header and the side information: with h.version 3 it lies at
  // byte 36 for stereo and at 21 for mono.
  const std::size_t xing = 4 + sideInfo;
  if (xing + 16 <= static_cast<std::size_t>(h.bytes) &&
      (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0)) {
    const std::uint32_t flags = bigEndian(frame + xing + 4);
    std::size_t field = xing + 8;
    if ((flags & 1) != 0) {
      start.hasFrameCount = bigEndian(frame + field) > 0;
      // The byte count has no fixed place: it follows the frame count when bit 0 is set (xing +
      // 12) and takes its place otherwise (xing + 8).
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
  // Each size byte carries seven bits: 0, 0, 2, 1 gives 2 * 128 + 1 = 257, so the tag ends at 267,
  // or at 277 with a footer.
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
  // A read error ends the loop just as the end of the file does; shrinking the buffer keeps the
  // bounds checks in readVbrHeader to bytes that were really read.
  data.resize(done);
  return done > 0;
}

}  // namespace

bool StreamStart::headerFitsFile() const {
  if (!hasFrameCount) return false;
  if (headerBytes < 0) return true;
  const std::int64_t stream = fileBytes - offset;
  const std::int64_t difference = headerBytes > stream ? headerBytes - stream : stream - headerBytes;
  // For a stream of 5,000,000 bytes the difference may reach 50,000 + 1024; the fixed part keeps
  // short files from failing over a few bytes.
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
  const FrameRun run = findFrameRun(fd, start.offset, start.fileBytes, StreamStart::kSearchBytes, StreamStart::kRunFrames);
  if (!run.found) return start;
  start.found = true;
  start.offset = run.offset;
  std::vector<std::uint8_t> first(static_cast<std::size_t>(std::min<std::int64_t>(kLongestMpegFrame, start.fileBytes - run.offset)));
  if (readFully(fd, first, run.offset)) readVbrHeader(first, 0, start);
  return start;
}
