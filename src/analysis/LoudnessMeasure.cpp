// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/LoudnessMeasure.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

#include "analysis/FadeEnd.h"

namespace {

constexpr double kSilentLufs = -70.0;   // the absolute gate: what a song without sound measures

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

ebur128_state* meter(void* state) { return static_cast<ebur128_state*>(state); }

// ebur128_destroy clears only the local pointer it is given, so the member is nulled here; begin()
// and the destructor can then both call this without freeing a meter twice.
void destroy(void*& state) {
  ebur128_state* st = meter(state);
  if (st != nullptr) ebur128_destroy(&st);
  state = nullptr;
}

}  // namespace

LoudnessMeasure::LoudnessMeasure(Part part) : part_(part) {}

LoudnessMeasure::~LoudnessMeasure() { destroy(state_); }

void LoudnessMeasure::begin(int rate, int channels) {
  destroy(state_);
  channels_ = channels;
  const int mode = part_ == Part::Programme ? EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM
                                            : EBUR128_MODE_S | EBUR128_MODE_HISTOGRAM;
  state_ = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), mode);
  if (state_ != nullptr && channels == 1) ebur128_set_channel(meter(state_), 0, EBUR128_DUAL_MONO);
  // At least 1: with a step of 0 frames add() would loop for ever without consuming input.
  stepFrames_ = static_cast<std::size_t>(std::max(rate / kTailStepsPerSecond, 1));
  intoStep_ = 0;
  steps_ = 0;
  firstFedStep_ = 0;
  firstTailStep_ = 0;
  ring_.assign(part_ == Part::Tail ? static_cast<std::size_t>(kTailSeconds * kTailStepsPerSecond) : 0,
               static_cast<float>(kSilentLufs));
  ringNext_ = 0;
  taken_ = 0;
}

// The tail takes its values from a second before its last 30 s, its meter fed 3 s before.
void LoudnessMeasure::expectFrames(std::int64_t frames) {
  // Call after begin(), which sets stepFrames_ and the ring and clears both step limits. Without
  // this call the limits stay 0 and the whole song is fed.
  if (part_ != Part::Tail || frames <= 0) return;
  const auto steps = static_cast<std::size_t>(frames) / stepFrames_;
  // For a song of 200 s: 2000 steps, keep = 300 + 10, so values are taken from step 1690 and the
  // meter is fed from step 1660.
  const std::size_t keep = ring_.size() + kTailStepsPerSecond;
  firstTailStep_ = steps > keep ? steps - keep : 0;
  firstFedStep_ = firstTailStep_ > kWindowSteps ? firstTailStep_ - kWindowSteps : 0;
}

void LoudnessMeasure::endStep() {
  if (part_ == Part::Tail && steps_ >= firstTailStep_) {
    // This value stands if the meter call fails. Silence measures as minus infinity, which
    // finiteOr brings to the same floor.
    double value = kSilentLufs;
    ebur128_loudness_shortterm(meter(state_), &value);
    ring_[ringNext_] = static_cast<float>(std::max(finiteOr(value, kSilentLufs), kSilentLufs));
    ringNext_ = (ringNext_ + 1) % ring_.size();
    ++taken_;
  }
  ++steps_;
  intoStep_ = 0;
}

// The blocks are cut at every 100 ms of the song, where the tail takes its values.
void LoudnessMeasure::add(const float* samples, std::size_t frames) {
  if (state_ == nullptr) return;
  while (frames > 0) {
    const std::size_t n = std::min(frames, stepFrames_ - intoStep_);
    // Steps that are not fed are still counted, so steps_ stays a position in the whole song.
    if (steps_ >= firstFedStep_) ebur128_add_frames_float(meter(state_), samples, n);
    samples += n * static_cast<std::size_t>(channels_);
    frames -= n;
    intoStep_ += n;
    if (intoStep_ == stepFrames_) endStep();
  }
}

void LoudnessMeasure::finish(SongAnalysis& row) {
  if (state_ == nullptr) return;
  if (part_ == Part::Programme) {
    double integrated = kSilentLufs;
    double range = 0;
    ebur128_loudness_global(meter(state_), &integrated);
    ebur128_loudness_range(meter(state_), &range);
    row.integratedLufs = std::max(finiteOr(integrated, kSilentLufs), kSilentLufs);
    row.loudnessRangeLu = finiteOr(range, 0.0);
    return;
  }
  // The tail in time order; value i ends at step (steps_ - kept + i + 1).
  const std::size_t kept = std::min(taken_, ring_.size());
  row.tailShortTermLufs.resize(kept);
  // With 5 values taken, ringNext_ is 5 and value 0 sits at (5 + 300 - 5) % 300 = 0; once the ring
  // is full, ringNext_ itself is the oldest. Adding the size before subtracting keeps the unsigned
  // index from wrapping.
  for (std::size_t i = 0; i < kept; ++i)
    row.tailShortTermLufs[i] = ring_[(ringNext_ + ring_.size() - kept + i) % ring_.size()];
  // 2000 steps with 300 kept give 170.0 s.
  row.tailStartS = static_cast<double>(steps_ - kept) / kTailStepsPerSecond;
  // findFadeEnd also reads row.analysable, so that must be set before finish(); a row not marked
  // analysable gets no fade end.
  row.fadeEndS = findFadeEnd(row, kDefaultFadeDropLu);
}
