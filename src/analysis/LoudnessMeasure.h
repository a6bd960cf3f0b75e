// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// LoudnessMeasure: the EBU R128 figures of a song through libebur128, in two parts that
// run as two measures (so the analysis at load can run them side by side):
//  - Part::Programme: integrated loudness and loudness range (histogram mode, so adding
//    blocks allocates nothing).
//  - Part::Tail: the short-term loudness of the song's last 30 s, every 100 ms, and from it
//    the end of a fade-out (FadeEnd.h). With the song's length known (expectFrames) it
//    is fed only the last 34 s (3 s to fill its window first); each value costs a pass
//    over the 3 s window.
// The tail's measure must follow the programme's in the list: its finish() reads the
// integrated loudness the programme's wrote into the row.
//
// A mono song is measured as dual mono: the decks play it on both channels, so that is
// the loudness a listener hears and the gain must follow.
//
// Threads and contract: as SongMeasure. begin() allocates the meter and the tail's ring;
// add() allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/SongMeasure.h"

class LoudnessMeasure : public SongMeasure {
 public:
  enum class Part { Programme, Tail };
  static constexpr double kTailSeconds = 30.0;   // the tail whose short-term loudness is kept
  static constexpr int kTailStepsPerSecond = 10;  // one short-term value every 100 ms
  static constexpr int kWindowSteps = 30;         // the short-term window, 3 s

  explicit LoudnessMeasure(Part part = Part::Programme);
  ~LoudnessMeasure() override;
  LoudnessMeasure(const LoudnessMeasure&) = delete;
  LoudnessMeasure& operator=(const LoudnessMeasure&) = delete;

  void begin(int rate, int channels) override;
  void expectFrames(std::int64_t frames) override;
  void add(const float* samples, std::size_t frames) override;
  // Programme: integratedLufs and loudnessRangeLu (-70 LUFS for a song without any block
  // above the gate). Tail: tailStartS, tailShortTermLufs and fadeEndS (at the default drop
  // of FadeEnd.h).
  void finish(SongAnalysis& row) override;

 private:
  void endStep();

  const Part part_;
  void* state_ = nullptr;            // the meter, an ebur128_state
  int channels_ = 0;
  std::size_t stepFrames_ = 0;       // frames of 100 ms
  std::size_t intoStep_ = 0;         // frames added since the last step
  std::size_t steps_ = 0;            // 100 ms steps of the song so far
  std::size_t firstFedStep_ = 0;     // the tail's meter is fed from this step on
  std::size_t firstTailStep_ = 0;    // the first step whose short-term value is taken
  std::vector<float> ring_;          // the tail: the last kTailSeconds of short-term values
  std::size_t ringNext_ = 0;
  std::size_t taken_ = 0;            // short-term values taken
};
