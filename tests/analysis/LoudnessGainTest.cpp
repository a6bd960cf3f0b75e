// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The gain that plays a song at the target, its true-peak limit, and where a fade ends.
#include <gtest/gtest.h>

#include "analysis/FadeEnd.h"
#include "analysis/LoudnessGain.h"

namespace {

SongAnalysis rowOf(double lufs, double peak, bool analysable = true) {
  SongAnalysis row;
  row.analysable = analysable;
  row.integratedLufs = lufs;
  row.truePeakDbtp = peak;
  return row;
}

}  // namespace

TEST(LoudnessGain, TargetLessLoudnessLimitedByTruePeak) {
  struct Case {
    double lufs, peak, target, gain;
  };
  const Case cases[] = {
      {-30, -20, -18, 12},     // a quiet master raised
      {-8, -0.3, -18, -10},    // a loud one lowered
      {-28, -3, -18, 2},       // raised only until its true peak reaches -1 dBTP
      {-18, -1, -18, 0},       // at the target already
      {-30, -25, -9, 21},      // the loudest target
      {-60, -50, -9, 24},      // kept within the largest gain
      {-70, -80, -18, 0},      // silence: unity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lufs);
    EXPECT_NEAR(loudnessGainDb(rowOf(c.lufs, c.peak), c.target), c.gain, 1e-9);
  }
  EXPECT_EQ(loudnessGainDb(rowOf(-30, -20, false), -18), 0.0);
}

TEST(LoudnessGain, LevelsForADeckFollowTheChoice) {
  SongAnalysis row = rowOf(-23, -6);
  row.soundStartS = 0.5;
  row.soundEndS = 200.25;
  row.fadeEndS = 190.0;
  LevelChoice choice;
  SongLevels levels = levelsFor(row, choice);
  EXPECT_TRUE(levels.gainKnown);
  EXPECT_EQ(levels.gainHundredthsDb, 500);
  EXPECT_EQ(levels.firstSoundCs, 50);
  EXPECT_EQ(levels.soundEndCs, 20025);
  EXPECT_EQ(levels.fadeEndCs, 19000);
  choice.evenLoudness = false;
  choice.fadeEnd = false;
  levels = levelsFor(row, choice);
  EXPECT_FALSE(levels.gainKnown);
  EXPECT_EQ(levels.gainHundredthsDb, 0);
  EXPECT_EQ(levels.fadeEndCs, SongLevels::kNone);
  EXPECT_EQ(levels.soundEndCs, 20025);   // the analysed span stays
  const SongLevels unanalysable = levelsFor(rowOf(-23, -6, false), LevelChoice{});
  EXPECT_EQ(unanalysable.gainHundredthsDb, 0);
  EXPECT_EQ(unanalysable.soundEndCs, SongLevels::kNone);
}

// Short-term values every 100 ms from tailStartS; the song at -10 LUFS.
TEST(FadeEnd, TheFirstMomentAfterWhichTheSongStaysBelowTheDrop) {
  struct Case {
    const char* what;
    std::vector<float> tail;
    double drop;
    std::optional<double> end;
  };
  const std::vector<float> fall = {-10, -12, -20, -26, -30, -40, -50};
  const Case cases[] = {
      {"a fade", fall, 15, 100.0 + 0.4},            // below -25 from the fourth value on
      {"a deeper drop", fall, 25, 100.0 + 0.6},     // below -35 from the sixth
      {"a hard ending", {-10, -10, -9, -11}, 15, std::nullopt},
      {"a dip that comes back", {-10, -30, -30, -10, -11}, 15, std::nullopt},
      {"quiet all through the tail", {-40, -45, -50}, 15, 100.0 + 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongAnalysis row = rowOf(-10, -1);
    row.tailStartS = 100;
    row.tailShortTermLufs = c.tail;
    const std::optional<double> end = findFadeEnd(row, c.drop);
    ASSERT_EQ(end.has_value(), c.end.has_value());
    if (end) {
      EXPECT_NEAR(*end, *c.end, 1e-9);
    }
  }
}
