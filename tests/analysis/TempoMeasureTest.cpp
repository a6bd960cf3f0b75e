// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The tempo measure on drum patterns of known tempo: the stored tempo within 0.02 BPM, the
// right octave where the drums tell it, the grid within 10 ms of where the beats sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TempoFixtures.h"
#include "analysis/TempoMeasure.h"

namespace {

// Feeds synthesised songs through the tempo measure and compares the resulting row with the tempo
// and beat times the fixture was made from. One helper runs begin, add in blocks, then finish, the
// order the measure is used in throughout; another lays the measured grid over the true beats. The
// fixtures each become one parameterised test, and separate tests cover sound without beats, a
// drifting tempo and the reuse of one measure for a second song.
SongAnalysis analyse(const std::vector<float>& stereo, int rate) {
  auto measure = makeTempoMeasure();
  measure->begin(rate, 2);
  constexpr std::size_t kBlock = 4096;
  const std::size_t frames = stereo.size() / 2;
  for (std::size_t at = 0; at < frames; at += kBlock)
    measure->add(stereo.data() + 2 * at, std::min(kBlock, frames - at));
  SongAnalysis row;
  measure->finish(row);
  return row;
}

// The largest distance of a grid beat from the nearest true beat, over the true beats' span.
double gridErrorS(const SongAnalysis& row, const std::vector<double>& truth) {
  // The row must hold a tempo; the caller asserts that first.
  const double period = 60.0 / *row.bpm;
  double worst = 0;
  for (double t = row.firstBeatS; t <= truth.back() + 1e-6; t += period) {
    // Grid beats more than half a period before the first true beat lie in the intro, where there
    // is nothing to compare them with.
    if (t < truth.front() - period / 2) continue;
    // The nearest true beat is either the first one at or after t or the one just before it, so
    // both are tried, each only if it exists.
    const auto near = std::lower_bound(truth.begin(), truth.end(), t);
    double best = 1e9;
    if (near != truth.end()) best = *near - t;
    if (near != truth.begin()) best = std::min(best, t - *(near - 1));
    worst = std::max(worst, best);
  }
  return worst;
}

class TempoAccuracy : public ::testing::TestWithParam<TempoFixture> {};

TEST_P(TempoAccuracy, TempoOctaveAndGridMatchTheDrums) {
  const TempoFixture& fixture = GetParam();
  const FixtureSound sound = synthesise(fixture);
  const SongAnalysis row = analyse(sound.stereo, sound.rate);
  ASSERT_TRUE(row.bpm.has_value());
  double truth = fixture.bpm;
  // For "half-time 140" a result near 70 makes 70 the truth, and the 0.02 BPM tolerance then
  // applies to that. Without the flag a halved tempo fails.
  if (fixture.octaveAmbiguous && std::abs(*row.bpm - truth / 2) < 1) truth /= 2;
  EXPECT_NEAR(*row.bpm, truth, 0.02);
  // Distances are taken from grid beats to true beats, so a grid at half the tempo passes too when
  // it falls on every second beat.
  EXPECT_LE(gridErrorS(row, sound.beats), 0.010);
  // The first beat where the drums begin, not in the intro.
  EXPECT_GE(row.firstBeatS, fixture.introS - 0.010);
  // Up to two beats late is allowed. At 122 BPM after 12 s of silence that is 12 + 0.984 + 0.010
  // s.
  EXPECT_LE(row.firstBeatS, fixture.introS + 2 * 60.0 / truth + 0.010);
  EXPECT_TRUE(row.beats.empty()) << "a steady tempo keeps no beat list";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TempoAccuracy, ::testing::ValuesIn(tempoFixtures()),
                         [](const ::testing::TestParamInfo<TempoFixture>& param) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "four 135.5" becomes "four_135_5". Fixture names must still
                           // differ after this. The cast is needed because isalnum is undefined
                           // for negative char values.
                           for (char c : param.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(TempoMeasure, SilenceAndABeatlessPadHaveNoTempo) {
  const int rate = 44100;
  std::vector<float> silence(2 * 30 * rate, 0.0f);
  EXPECT_FALSE(analyse(silence, rate).bpm.has_value());
  std::vector<float> pad(2 * 30 * rate);
  for (std::size_t i = 0; i < pad.size() / 2; ++i)
    pad[2 * i] = pad[2 * i + 1] = static_cast<float>(0.2 * std::sin(2 * M_PI * 220.0 * static_cast<double>(i) / rate));
  EXPECT_FALSE(analyse(pad, rate).bpm.has_value());
}

TEST(TempoMeasure, ASongWhoseTempoDriftsKeepsItsBeats) {
  // Four on the floor speeding up from 110 to 130 BPM over two minutes.
  const int rate = 44100;
  TempoFixture one;
  one.pattern = Pattern::kFourOnTheFloor;
  one.beatsS = 4;
  std::vector<float> stereo;
  double bpm = 110;
  while (stereo.size() / 2 < static_cast<std::size_t>(120 * rate)) {
    one.bpm = bpm;
    const FixtureSound bar = synthesise(one);
    // Each bar is cut to exactly four beats so that the next begins on the beat: at 110 BPM, 96218
    // frames of the longer buffer synthesise returns.
    const std::size_t barFrames = static_cast<std::size_t>(std::llround(4 * 60.0 / bpm * rate));
    stereo.insert(stereo.end(), bar.stereo.begin(), bar.stereo.begin() + 2 * static_cast<long>(barFrames));
    // 120 * 110 / 60 / 4 is the 55 bars that two minutes hold at 110 BPM, so each bar is about
    // 0.36 BPM faster than the one before.
    bpm += 20.0 / (120 * 110 / 60 / 4);
  }
  const SongAnalysis row = analyse(stereo, rate);
  ASSERT_TRUE(row.bpm.has_value());
  EXPECT_GT(*row.bpm, 110);
  EXPECT_LT(*row.bpm, 130);
  // Two minutes at 110 BPM or more hold at least 220 beats, so the limit leaves room for some that
  // are not found.
  EXPECT_GT(row.beats.size(), 150u);
}

TEST(TempoMeasure, TheNextSongStartsAfresh) {
  const FixtureSound first = synthesise(tempoFixtures()[0]);
  TempoFixture other = tempoFixtures()[0];
  other.bpm = 100;
  const FixtureSound second = synthesise(other);
  auto measure = makeTempoMeasure();
  SongAnalysis row;
  // Both songs go through the same measure and the same row. Onsets or a tempo left over from the
  // 120 BPM song would pull the second result away from 100.
  for (const FixtureSound* sound : {&first, &second}) {
    measure->begin(sound->rate, 2);
    measure->add(sound->stereo.data(), sound->stereo.size() / 2);
    measure->finish(row);
  }
  ASSERT_TRUE(row.bpm.has_value());
  EXPECT_NEAR(*row.bpm, 100, 0.02);
}

}  // namespace
