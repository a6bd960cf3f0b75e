// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// TempoStretcher: the key lock of one buffer. Plays a looping buffer's 16-bit frames at a
// tempo of its own while the key stays: Rubber Band's R3 engine ("finer") in real-time
// mode, fed from the buffer and read out at the device's 44100 Hz.
//
// Rates: a buffer at `hz` with frames at `sourceRate` plays hz / 44100 source frames per
// device frame (as through the converter) with every frequency as recorded. The stretcher
// changes only the tempo, hz / sourceRate (time ratio sourceRate / hz, pitch scale 1: its
// finest mode, and one that never allocates when it starts); a song not at 44100 Hz then
// goes through a SincResampler of its own at the fixed ratio 44100 / sourceRate, primed
// with the frames before the cursor.
//
// Timeline (invariants):
//   1. The output is aligned with the cursor: start() reads ahead by the stretcher's
//      delay at once, so the first frame rendered is the frame under the cursor, as the
//      converter would give it. A hand-over between the two does not slip.
//   2. The cursor is counted from the input consumed, never from the output made:
//      cursor = input fed - (pad + delay * t) - output waiting * t, t the tempo, with
//      `delay` calibrated at each start from that alignment; through the rate converter,
//      less what it holds and what waits for it, times t. So it never drifts from the
//      buffer's timeline, whatever the ratio does.
//      After a change of ratio the frames already made keep the old one: the ratio of
//      the part held back moves to the new one across the delay, not at once.
//   3. Input is fed in pieces of kFeedFrames, only as much as the block needs: the
//      cursor's jitter stays within a piece.
//   4. Reads reach no further past the cursor than readAheadFrames(hz).
//
// Threads and ownership: the constructor (which takes all the memory the stretcher will
// use, for every ratio of the decks' pitch range) and the destructor on an owner thread.
// start(), render() and the getters on one thread at a time, the audio thread; they never
// allocate, lock, wait or free (tests/audio/sound/TempoStretcherTest.cpp counts every
// allocation there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class SincResampler;

namespace RubberBand {
class RubberBandStretcher;
}

class TempoStretcher {
 public:
  static constexpr std::uint32_t kFeedFrames = 32;       // input per process call (invariant 3)
  static constexpr std::uint32_t kHistoryFrames = 320;   // real frames before the cursor a start reads
  static constexpr double kMinTempo = 0.75;              // the pitch range, with room: -20 % .. +20 %
  static constexpr double kMaxTempo = 1.25;

  // The ring a buffer plays: interleaved 16-bit frames, looping at `frames`.
  struct Ring {
    const std::int16_t* samples;
    std::uint32_t frames;
  };

  // Owner thread. channels 1 or 2; maxBlockFrames: the most frames one render() makes.
  TempoStretcher(std::uint32_t sourceRate, int channels, std::uint32_t maxBlockFrames);
  ~TempoStretcher();
  TempoStretcher(const TempoStretcher&) = delete;
  TempoStretcher& operator=(const TempoStretcher&) = delete;

  // Audio thread. Starts afresh at frame `at` of the ring, playing at `hz`: the frames
  // before it warm the stretcher up, and it reads ahead until its next output is the frame
  // at `at`. Costs about the processing of 0.15 s of sound (a few milliseconds), once.
  void start(const Ring& ring, std::uint32_t at, std::uint32_t hz);
  // Audio thread, after start(). Makes `frames` (<= maxBlockFrames) interleaved float
  // frames (full scale 1.0) at `hz` into `out`, reading the ring on from readFrame().
  void render(const Ring& ring, float* out, std::size_t frames, std::uint32_t hz);

  // The ring position of the next frame render() makes (the cursor, invariant 2).
  double cursor(std::uint32_t ringFrames) const;
  // The next ring frame the stretcher reads.
  std::uint32_t readFrame() const { return readFrame_; }
  // The most ring frames past the cursor that a start or one block reads at `hz`.
  std::uint32_t readAheadFrames(std::uint32_t hz) const;

 private:
  void setRate(std::uint32_t hz);
  void feed(const Ring& ring, std::uint32_t count);
  void feedZeros(std::size_t count);
  void discard(std::size_t count);
  void renderConverted(const Ring& ring, float* out, std::size_t frames);
  void primeConverter(const Ring& ring, std::uint32_t history);
  void takeStretched(const Ring& ring);

  const std::uint32_t sourceRate_;
  const int channels_;
  const std::uint32_t maxBlock_;
  std::unique_ptr<RubberBand::RubberBandStretcher> rubberBand_;
  std::unique_ptr<float[]> inputs_;    // channels * kFeedFrames, planar
  std::unique_ptr<float[]> outputs_;   // channels * maxBlock, planar
  std::unique_ptr<SincResampler> converter_;   // songs not at 44100 Hz
  std::unique_ptr<float[]> stretched_;         // channels * kHistoryFrames, interleaved: for the converter
  std::uint32_t pendingFrom_ = 0;              // stretched_ frames not yet handed to the converter
  std::uint32_t pendingEnd_ = 0;
  std::uint32_t hz_ = 0;               // the rate the ratio was set for
  double step_ = 1.0;                  // source frames per stretched frame: the tempo t
  double heldStep_ = 1.0;              // t of the frames held back (invariant 2)
  double heldFrom_ = 1.0;              // heldStep_ when the ratio last changed
  double heldLeft_ = 0.0;              // output frames until heldStep_ reaches step_
  std::uint64_t fed_ = 0;              // input fed since the start, pad included
  std::uint32_t startFrame_ = 0;       // the ring frame of the start
  std::uint32_t readFrame_ = 0;
  double pad_ = 0.0;                   // input frames before the start (zeros and history)
  double delay_ = 0.0;                 // output frames, calibrated at start (invariant 2)
  std::uint32_t maxPad_ = 0;
  std::uint32_t maxDelay_ = 0;
};
