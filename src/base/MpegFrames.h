// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// MPEG audio frame headers and where a file's audio begins: the first run of frame
// headers that follow one another exactly (each starts where the one before ends) and
// agree on version, layer, sampling rate and channel count. A false header inside a tag
// or junk, which is not followed by a second one at the right place, is never taken for
// the start. The deck's stream start and the tag writer's audio bounds both use it.
//
// Plain functions and values, no state: any thread. findFrameRun allocates its read
// buffer (at most the search window plus a few frames) and reads through the descriptor
// with pread, so the descriptor's own offset does not change.
#pragma once

#include <cstddef>
#include <cstdint>

struct MpegFrameHeader {
  int version = 0;  // the header's two version bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int layer = 0;    // 1..3
  int rate = 0;     // Hz
  bool mono = false;
  int bytes = 0;    // the whole frame, header included
};

// The longest frame there is (MPEG-1 Layer III at 320 kbit/s and 32 kHz, padded): a run's
// search reads this much beyond its window per frame of the run.
constexpr int kLongestMpegFrame = 2881;

// Whether the 4 bytes at p are a frame header (free format and reserved values are not).
bool parseMpegFrameHeader(const std::uint8_t* p, MpegFrameHeader& header);

struct FrameRun {
  bool found = false;
  std::int64_t offset = -1;  // the run's first frame header in the file; -1 when none
};

// The first run of runFrames frames that begins at or after `from` and before
// from + searchBytes. Pre: fd is open for reading on a regular file of fileBytes bytes.
FrameRun findFrameRun(int fd, std::int64_t from, std::int64_t fileBytes, std::int64_t searchBytes, int runFrames);
