// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// StreamStart: where the MPEG audio frames of a file begin and what its VBR header
// (Xing/Info or VBRI, in the first frame) says about the stream.
//
// The search starts after an ID3v2 tag at the start of the file (the size its header
// declares, so a tag whose size field is too small leaves part of it behind) and looks,
// within kSearchBytes, for the first run of kRunFrames frame headers that follow one
// another exactly (each starts where the one before ends) and agree on version, layer,
// sampling rate and channel count. Junk or zeros in front of the music are skipped that
// way, and a false header inside junk, which is not followed by a second one at the
// right place, is never taken for the start.
//
// Plain functions and values, no state: any thread. locateStream allocates its read
// buffer (at most kSearchBytes plus a few frames) and reads through the descriptor with
// pread, so the descriptor's own offset does not change.
#pragma once

#include <cstdint>

struct StreamStart {
  static constexpr std::int64_t kSearchBytes = 1024 * 1024;
  static constexpr int kRunFrames = 4;

  bool found = false;            // a run of frames was found
  std::int64_t offset = 0;       // the first frame of the run, or the end of the tag when none
  std::int64_t fileBytes = 0;
  bool tagBeyondEnd = false;     // an ID3v2 tag declares more bytes than the file holds
  bool hasFrameCount = false;    // the first frame is a VBR header that counts the frames
  std::int64_t headerBytes = -1; // the stream size that header gives; -1 when it gives none

  // True when the VBR header can be trusted for the length: it counts the frames and,
  // where it gives a stream size, that size matches the file's bytes from the first
  // frame on within 1 % (tags at the end and rounding stay inside that).
  bool headerFitsFile() const;
  // True when the header gives a stream size larger than the file holds (beyond the
  // 1 %): the file was cut short, its start (and the header's lead-in) is intact.
  bool fileShorterThanHeader() const;
};

// Pre: fd is open for reading on a regular file.
StreamStart locateStream(int fd);
