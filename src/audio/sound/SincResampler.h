// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SincResampler: the sound layer's rate converter. Converts one stream of interleaved
// float frames (mono or stereo) from one rate to another at a ratio (output rate / input
// rate) that may change from call to call, keeping the band: flat to 0.9 of the lower
// Nyquist frequency, everything from 1.013 of it on more than 100 dB down.
//
// How: a Kaiser-windowed sinc of 64 taps each side, tabulated once (shared by
// every converter, built on the first construction) at 512 phases per input sample with
// linear interpolation between neighbouring phases. Upsampling reads the shared table;
// downsampling scales the cutoff to the ratio (so +20 % pitch does not alias) with a
// table of its own, rebuilt from the shared one whenever the cutoff must move by more
// than 0.3 %. The taps are contiguous floats and the inner products plain loops the
// compiler vectorises. The converter has no delay: the output at position t is the band-
// limited input at t, so a caller that knows which input frame it fed last knows exactly
// where the output stands (inputAhead()).
//
// Threads and ownership: construction (which allocates everything the converter will
// ever need, for every ratio down to kMinRatio; the first one also builds the shared
// table) and destruction on an owner thread. All other methods on one thread at a time
// (the audio thread); they never allocate, lock, wait or free. A new ratio whose cutoff
// is more than 0.3 % from the table's rebuilds the converter's own table there (about
// 47,000 interpolated taps, 0.2 ms; in setRatio, rampTo or at a ramp's end in process).
// Given a shelf (useShelf), the converter takes its downsampling table from there, shared
// with the shelf's other converters at the same cutoff, and uses its own table only when
// the shelf has none free; the output is the same as with its own table of that cutoff.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class SincTableShelf;

class SincResampler {
 public:
  static constexpr int kMaxChannels = 2;
  // Lowest ratio with the cutoff scaled to it (200000 Hz played at 44100 Hz, and some
  // room); lower ratios keep this cutoff (and alias).
  static constexpr double kMinRatio = 0.2;
  // Frames the filter reads on each side of its position, at most (at kMinRatio).
  static constexpr std::size_t kMaxReach = 320;

  struct Result {
    std::size_t inputUsed;    // frames of `in` taken (all of them while there is room)
    std::size_t outputMade;   // frames written to `out`
  };

  // pre: channels 1 or 2. maxInputFrames: the most frames one process() call hands in.
  SincResampler(int channels, std::size_t maxInputFrames);
  ~SincResampler();
  SincResampler(const SincResampler&) = delete;
  SincResampler& operator=(const SincResampler&) = delete;

  // Owner thread, before the first use on the audio thread: the shelf of the thread that
  // will use this converter (not owned; it must outlive the converter's use).
  void useShelf(SincTableShelf* shelf) { shelf_ = shelf; }
  // Floats of one downsampling table (the converter's own, and each of a shelf's).
  static std::size_t tableFloats();

  // Starts afresh: the last `frames` frames of `in` (interleaved) are the history before
  // the position, which stands just after them; frames before them count as silence. The
  // ratio is kept. Any number of frames; more than kMaxReach are skipped, fewer than the
  // filter's half length leave silence inside its reach at the first outputs.
  void prime(const float* in, std::size_t frames);
  // The ratio from the next output on, at once.
  void setRatio(double ratio);
  // The step between outputs moves linearly from the current ratio to `ratio` over the
  // next `frames` outputs (no glide beyond them, no jump in the position).
  void rampTo(double ratio, std::size_t frames);
  // Takes input frames and writes up to outFrames output frames (interleaved). An output
  // is made once the input reaches the filter's half length past its position.
  Result process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames);
  // Input frames held beyond the next output's position (fractional): the position is
  // that many frames before the end of the input handed in so far.
  double inputAhead() const { return static_cast<double>(filled_) - position_; }

 private:
  void chooseTable(double cutoff);
  void setShape(std::size_t phases, std::size_t half);
  void useOwnTable(double cutoff);
  bool takeShelfTable(double cutoff);
  void checkShelfTable();
  void makeOutput(float* out);
  void advance();
  void dropUsedHistory();

  const int channels_;
  const std::size_t capacity_;                  // frames of history per channel
  const std::unique_ptr<float[]> history_;      // planar: channel c at c * capacity_
  const std::unique_ptr<float[]> ownTable_;     // (ownPhases + 1) rows of ownTaps taps
  const std::unique_ptr<float[]> coefficients_;  // the interpolated taps of one output
  std::size_t filled_ = 0;
  double position_ = 0.0;    // of the next output, in frames from history_'s start
  double step_ = 1.0;        // input frames per output frame: 1 / ratio
  double rampDelta_ = 0.0;
  double rampTarget_ = 1.0;
  std::size_t rampLeft_ = 0;
  // The table in use: the shared one (cutoff 1) or ownTable_.
  const float* table_ = nullptr;
  std::size_t phases_ = 0;
  std::size_t taps_ = 0;     // per row, a multiple of 8, centred on the position
  std::size_t half_ = 0;     // taps_ / 2
  double tableCutoff_ = 1.0;
  double ownCutoff_ = 0.0;   // cutoff ownTable_ holds, 0 before the first build
  SincTableShelf* shelf_ = nullptr;
  int shelfSlot_ = -1;               // the shelf's table in use, -1: none
  std::uint64_t shelfGeneration_ = 0;   // its generation when taken
};
