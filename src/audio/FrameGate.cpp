// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/FrameGate.h"

#include <algorithm>

// Judges each frame from a running record of the chain: restart() seeds that record as already
// trusted, breakChain() empties it, and judge() updates it on every call, so frames must arrive in
// stream order.
void FrameGate::restart() {
  expectedOffset_ = -1;
  candidateRun_ = 0;
  run_ = kTrustFrames;
  runBytes_ = kReservoirBytes;
  recoveryLeft_ = 0;
}

void FrameGate::breakChain() {
  run_ = 0;
  runBytes_ = 0;
  recoveryLeft_ = kRecoveryFrames;
}

FrameGate::Verdict FrameGate::judge(const Frame& frame) {
  Verdict verdict;
  const bool chained = expectedOffset_ < 0 || frame.offset == expectedOffset_;
  expectedOffset_ = frame.offset + frame.bytes;
  if (!chained || frame.afterError) {
    verdict.dropPrevious = true;
    breakChain();
  }
  if (!haveFormat_) {
    format_ = frame.format;
    haveFormat_ = true;
  }
  if (!(frame.format == format_)) {
    const bool sameCandidate = chained && candidateRun_ > 0 && frame.format == candidate_;
    candidate_ = frame.format;
    candidateRun_ = sameCandidate ? candidateRun_ + 1 : 1;
    if (candidateRun_ < kAdoptFrames) {
      breakChain();
      return verdict;
    }
    // This eighth matching frame goes on with run_ at 0, so the new format is heard from its
    // eleventh frame at the earliest.
    format_ = frame.format;   // the stream really changed its format
  }
  candidateRun_ = 0;
  const std::int64_t before = runBytes_;
  ++run_;
  runBytes_ += frame.bytes;
  // Counting from the breaking frame, 104-byte frames pass from the sixth, when 520 bytes precede
  // it.
  if (run_ <= kTrustFrames || before < kReservoirBytes) return verdict;
  if (recoveryLeft_ > 0) {
    // Refused frames count too, so this test holds back a louder passage for at most eight frames.
    --recoveryLeft_;
    // +3 dB over the loudest so far; a song damaged before any sound gets -12 dBFS.
    const int limit = loudest_ > 0 ? std::min(32767, loudest_ + loudest_ * 41 / 100) : 8192;
    if (frame.peak > limit) return verdict;
  }
  loudest_ = std::max(loudest_, frame.peak);
  verdict.keep = true;
  return verdict;
}
