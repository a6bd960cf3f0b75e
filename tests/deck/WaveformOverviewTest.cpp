// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The waveform overview a deck paints: the summary's columns laid onto the bar's pixels,
// the bar's positions onto those columns, the beat marks of a tempo grid or of detected
// beats, thinned to bars and phrases where they would crowd.
#include <gtest/gtest.h>

#include "analysis/SongAnalysis.h"
#include "deck/WaveformOverview.h"

namespace {

// A song of `durationS` whose summary column i has peak i % 256 and rms 10.
SongAnalysis song(double durationS, int summaryColumns = 4096) {
  SongAnalysis row;
  row.analysable = true;
  row.durationS = durationS;
  row.waveform.columns.resize(static_cast<std::size_t>(summaryColumns));
  for (int i = 0; i < summaryColumns; ++i)
    row.waveform.columns[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 256), 10};
  return row;
}

}  // namespace

TEST(WaveformOverview, EachPixelShowsTheLoudestPeakOfItsSpan) {
  SongAnalysis row = song(240, 8);
  row.waveform.columns = {{10, 5}, {200, 100}, {30, 0}, {40, 0}, {0, 0}, {0, 0}, {90, 30}, {1, 40}};
  const WaveformOverview overview(row, 4);
  ASSERT_EQ(overview.width(), 4);
  EXPECT_EQ(overview.columns()[0].peak, 200);
  EXPECT_EQ(overview.columns()[1].peak, 40);
  EXPECT_EQ(overview.columns()[2].peak, 0);
  EXPECT_EQ(overview.columns()[3].peak, 90);
  // RMS: the root of the mean square, sqrt((25 + 10000) / 2) = 70.8.
  EXPECT_EQ(overview.columns()[0].rms, 71);
  EXPECT_EQ(overview.columns()[3].rms, 35);
}

TEST(WaveformOverview, PixelsFinerThanTheSummaryRepeatItsColumns) {
  SongAnalysis row = song(60, 2);
  row.waveform.columns = {{100, 50}, {20, 10}};
  const WaveformOverview overview(row, 5);
  const int peaks[] = {100, 100, 100, 20, 20};  // pixel x lies in summary column 2x/5
  for (int x = 0; x < 5; ++x) EXPECT_EQ(overview.columns()[static_cast<std::size_t>(x)].peak, peaks[x]) << x;
}

TEST(WaveformOverview, NothingWithoutAWaveformOrALength) {
  SongAnalysis none = song(240);
  none.waveform.columns.clear();
  SongAnalysis undecodable = song(240);
  undecodable.analysable = false;
  SongAnalysis silentLength = song(0);
  for (const SongAnalysis& row : {none, undecodable, silentLength}) {
    const WaveformOverview overview(row, 160);
    EXPECT_TRUE(overview.empty());
    EXPECT_TRUE(overview.beatColumns().empty());
  }
  EXPECT_TRUE(WaveformOverview(song(240), 0).empty());
}

TEST(WaveformOverview, PositionsOfTheBarFallIntoColumns) {
  struct Case {
    int position, rangeMax, width, column;
  } cases[] = {
      {0, 24000, 160, 0},     {150, 24000, 160, 1},   {149, 24000, 160, 0}, {12000, 24000, 160, 80},
      {24000, 24000, 160, 159}, {30000, 24000, 160, 159}, {-5, 24000, 160, 0}, {100, 0, 160, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WaveformOverview::columnOf(c.position, c.rangeMax, c.width), c.column) << c.position;
}

TEST(WaveformOverview, TheGridMarksBeatsBarsOrPhrasesAsRoomAllows) {
  struct Case {
    double durationS, bpm, firstBeatS;
    int width, beatsPerMark;
    std::vector<int> firstColumns;
  } cases[] = {
      // 120 BPM, 8 s on 160 px: a beat every 10 px.
      {8, 120, 0, 160, 1, {0, 10, 20, 30}},
      // 120 BPM, 40 s on 160 px: 2 px a beat, so bars of four (8 px), from the first beat.
      {40, 120, 0.5, 160, 4, {2, 10, 18, 26}},
      // 124 BPM, 4 minutes on 160 px: 0.32 px a beat, 1.3 px a bar: phrases of 16 beats.
      {240, 124, 0.1, 160, 16, {0, 5, 10, 15}},
  };
  for (const Case& c : cases) {
    SongAnalysis row = song(c.durationS);
    row.bpm = c.bpm;
    row.firstBeatS = c.firstBeatS;
    const WaveformOverview overview(row, c.width);
    EXPECT_EQ(overview.beatsPerMark(), c.beatsPerMark) << c.durationS;
    ASSERT_GE(overview.beatColumns().size(), c.firstColumns.size());
    EXPECT_EQ(std::vector<int>(overview.beatColumns().begin(), overview.beatColumns().begin() + 4), c.firstColumns)
        << c.durationS;
    for (std::size_t i = 1; i < overview.beatColumns().size(); ++i)
      EXPECT_GE(overview.beatColumns()[i] - overview.beatColumns()[i - 1], 3) << i;
  }
}

TEST(WaveformOverview, TheGridMarksTheBarOfTheFirstBeatAlsoBeforeIt) {
  // 120 BPM on 40 s: bars of four. The first beat at 2.5 s; the bar before it starts at 0.5 s.
  SongAnalysis row = song(40);
  row.bpm = 120;
  row.firstBeatS = 2.5;
  const WaveformOverview overview(row, 160);
  ASSERT_FALSE(overview.beatColumns().empty());
  EXPECT_EQ(overview.beatColumns()[0], 2);   // 0.5 s
  EXPECT_EQ(overview.beatColumns()[1], 10);  // 2.5 s, the first beat
}

TEST(WaveformOverview, DetectedBeatsAreMarkedWhereTheTempoIsNotConstant) {
  SongAnalysis row = song(10);
  row.beats = {1.0, 1.5, 2.0, 3.0, 3.5, 9.9};
  const WaveformOverview overview(row, 100);
  EXPECT_EQ(overview.beatsPerMark(), 1);  // 1.78 s a beat on average: 17.8 px
  EXPECT_EQ(overview.beatColumns(), (std::vector<int>{10, 15, 20, 30, 35, 99}));

  row.beats.clear();
  EXPECT_TRUE(WaveformOverview(row, 100).beatColumns().empty());
  EXPECT_EQ(WaveformOverview(row, 100).beatsPerMark(), 0);
}
