// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// LoudnessMeasure: the EBU R128 figures of a song: integrated loudness and loudness range
// through libebur128 (histogram mode, so adding blocks allocates nothing), and
// the short-term loudness of the song's last 30 s, every 100 ms, from which the end of a
// fade-out is found (FadeEnd.h).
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
  static constexpr double kTailSeconds = 30.0;   // the tail whose short-term loudness is kept
  static constexpr int kTailStepsPerSecond = 10;  // one short-term value every 100 ms

  LoudnessMeasure() = default;
  ~LoudnessMeasure() override;
  LoudnessMeasure(const LoudnessMeasure&) = delete;
  LoudnessMeasure& operator=(const LoudnessMeasure&) = delete;

  void begin(int rate, int channels) override;
  // Short-term values are taken only in the last 31 s then (each costs a pass over 3 s).
  void expectFrames(std::int64_t frames) override;
  void add(const float* samples, std::size_t frames) override;
  // Writes integratedLufs, loudnessRangeLu, the tail and fadeEndS (at the default drop of
  // FadeEnd.h). A song without any block above the gate (silence) gets -70 LUFS.
  void finish(SongAnalysis& row) override;

 private:
  void takeShortTerm();

  void* state_ = nullptr;            // the meter, an ebur128_state
  int channels_ = 0;
  std::size_t stepFrames_ = 0;       // frames of 100 ms
  std::size_t intoStep_ = 0;         // frames added since the last short-term value
  std::vector<float> ring_;          // the last kTailSeconds of short-term values
  std::size_t ringNext_ = 0;
  std::size_t steps_ = 0;            // 100 ms steps of the song so far
  std::size_t firstTailStep_ = 0;    // the first step whose short-term value is taken
  std::size_t taken_ = 0;            // short-term values taken
};
