// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "base/MpegFrames.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Bit rates in kbit/s by [table][index]; index 0 (free format) and 15 are invalid.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},   // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},      // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},       // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},      // MPEG-2/2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},           // MPEG-2/2.5 Layer II, III
};
constexpr int kRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5
constexpr std::int64_t kFirstPiece = 64 * 1024;

bool readFully(int fd, std::vector<std::uint8_t>& data, std::int64_t from) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pread(fd, data.data() + done, data.size() - done, from + static_cast<std::int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return done > 0;
}

// Whether two headers belong to one stream (same version, layer, rate and channel count).
bool sameMpegStream(const MpegFrameHeader& a, const MpegFrameHeader& b);
// Whether a run starts at data[at]: runFrames headers that chain exactly, or fewer that
// end the data when dataEndsFile.
bool mpegRunStartsAt(const std::uint8_t* data, std::size_t size, std::size_t at, bool dataEndsFile, int runFrames);

}  // namespace

bool parseMpegFrameHeader(const std::uint8_t* p, MpegFrameHeader& h) {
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

namespace {

bool sameMpegStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate && a.mono == b.mono;
}

bool mpegRunStartsAt(const std::uint8_t* data, std::size_t size, std::size_t at, bool dataEndsFile, int runFrames) {
  MpegFrameHeader first;
  if (at + 4 > size || !parseMpegFrameHeader(&data[at], first)) return false;
  std::size_t next = at + static_cast<std::size_t>(first.bytes);
  for (int i = 1; i < runFrames; ++i) {
    if (next == size && dataEndsFile) return true;
    if (next + 4 > size) return false;
    MpegFrameHeader h;
    if (!parseMpegFrameHeader(&data[next], h) || !sameMpegStream(first, h)) return false;
    next += static_cast<std::size_t>(h.bytes);
  }
  return next <= size || dataEndsFile;
}

}  // namespace

FrameRun findFrameRun(int fd, std::int64_t from, std::int64_t fileBytes, std::int64_t searchBytes, int runFrames) {
  FrameRun run;
  if (from < 0 || from >= fileBytes) return run;
  // The search reads 64 KiB first and four times more each time it finds nothing, up to
  // the search window plus room for a run that begins at its last byte.
  const std::int64_t margin = static_cast<std::int64_t>(runFrames) * kLongestMpegFrame + 4;
  const std::int64_t available = fileBytes - from;
  std::vector<std::uint8_t> data;
  std::size_t searched = 0;
  for (std::int64_t piece = kFirstPiece;; piece *= 4) {
    const std::int64_t limit = std::min(piece, searchBytes);
    data.resize(static_cast<std::size_t>(std::min(available, limit + margin)));
    if (!readFully(fd, data, from)) return run;
    const bool dataEndsFile = static_cast<std::int64_t>(data.size()) == available;
    const std::size_t last =
        dataEndsFile ? data.size() : std::min<std::size_t>(data.size(), static_cast<std::size_t>(limit));
    for (std::size_t at = searched; at + 4 <= data.size() && at < last; ++at) {
      if (data[at] != 0xFF || !mpegRunStartsAt(data.data(), data.size(), at, dataEndsFile, runFrames)) continue;
      run.found = true;
      run.offset = from + static_cast<std::int64_t>(at);
      return run;
    }
    searched = last;
    if (dataEndsFile || limit >= searchBytes) break;
  }
  return run;
}
