// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// FrameGate: decides, frame by frame, whether the decoded sound of an MP3 frame may be
// heard. Damaged data makes the decoder resynchronise on whatever looks like a frame
// header; the sound of those frames, and of the frames whose bit reservoir or body still
// holds damaged bytes, is noise. The gate lets a frame through only when
//   - it continues an unbroken chain: each frame starts where the one before ended, and
//     the chain since the last break holds kTrustFrames frames and at least
//     kReservoirBytes of bytes before this one (Layer III frames borrow up to 511 bytes
//     of their data from the frames before them);
//   - it agrees with the stream's format (version, layer, rate, channels); a different
//     format is taken as the stream's new format only after kAdoptFrames unbroken frames;
//   - during the first kRecoveryFrames frames let through after a break, its peak is no
//     more than 3 dB above the loudest frame heard so far (a decoder error's burst).
// The frame before a break is held back too: its body ran into the damage.
//
// Plain value, not thread-safe: the decoder's thread only. Never allocates.
#pragma once

#include <cstdint>

class FrameGate {
 public:
  static constexpr int kTrustFrames = 3;
  static constexpr std::int64_t kReservoirBytes = 512;
  static constexpr int kAdoptFrames = 8;
  static constexpr int kRecoveryFrames = 8;

  struct Format {
    int version = 0;
    int layer = 0;
    long rate = 0;
    int channels = 0;
    friend bool operator==(const Format&, const Format&) = default;
  };
  struct Frame {
    std::int64_t offset = -1;   // byte offset of the frame's header in the stream
    std::int64_t bytes = 0;     // the frame's size, header included
    Format format;
    bool afterError = false;    // the decoder reported an error since the frame before
    int peak = 0;               // largest absolute 16-bit sample of its decoded sound
  };
  struct Verdict {
    bool keep = false;           // this frame's sound may be heard
    bool dropPrevious = false;   // the frame before must be held back as well
  };

  // At open and after every seek: the next frame starts a trusted chain (the decoder was
  // positioned on a frame boundary). Keeps the stream's format and the loudest level.
  void restart();
  Verdict judge(const Frame& frame);

 private:
  void breakChain();

  std::int64_t expectedOffset_ = -1;   // where the next frame of the chain starts; -1 any
  bool haveFormat_ = false;
  Format format_;
  Format candidate_;
  int candidateRun_ = 0;
  int run_ = kTrustFrames;
  std::int64_t runBytes_ = kReservoirBytes;
  int recoveryLeft_ = 0;
  int loudest_ = 0;
};
