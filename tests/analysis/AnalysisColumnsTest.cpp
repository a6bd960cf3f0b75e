// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// What the song list's analysis columns read of the analysis store: the cell texts, the
// values kept per record (looked up once, again after a row was stored), and the order
// of the library by a column (lowest first, equal values in path order, songs without a
// value last).
#include <gtest/gtest.h>

#include "LibraryBuilder.h"
#include "SongTree.h"
#include "analysis/AnalysisColumns.h"
#include "analysis/MapAnalysisLookup.h"
#include "library/SongDatabase.h"

namespace {

// Adding 100 gives each number used here three digits, so the paths sort as text in the order of
// the record numbers. The ties in TheOrderOfAColumn rely on that.
std::string pathOf(int n) { return "/m/" + std::to_string(100 + n) + ".mp3"; }

class AnalysisColumnsTest : public ::testing::Test {
 protected:
  AnalysisColumnsTest() : database_(folder_.path("Data")) {
    database_.load();
    std::vector<SongRecord> records;
    for (int n = 0; n < 6; ++n) records.push_back(songRecord("a", "s", "g", "2000", pathOf(n)));
    commitLibrary(database_, records);
    columns_.setLookup(&lookup_);
  }
  // Changes the lookup alone and tells columns_ nothing, so a value that was read before stays
  // until forget(). Loudness comes before tempo here, while fakeAnalysis takes them the other way
  // round.
  void store(int n, double durationS, double lufs, std::optional<double> bpm) {
    lookup_.store(fakeAnalysis(pathOf(n), durationS, bpm, lufs));
  }

  // The order of these members matters: database_ is built from folder_'s path, columns_ from
  // database_. In destruction columns_ goes first, before the lookup it points to.
  SongTree folder_;
  SongDatabase database_;
  MapAnalysisLookup lookup_;
  AnalysisColumns columns_{database_};
};

TEST(AnalysisColumnTexts, LengthAndDecimals) {
  // Seconds are cut, not rounded (59.99 gives 0:59), and minutes never turn into hours: 3725 = 62
  // * 60 + 5 gives 62:05. A negative length reads as zero.
  struct Case {
    double seconds;
    const char* text;
  } lengths[] = {{0, "0:00"}, {59.99, "0:59"}, {60, "1:00"}, {245.9, "4:05"}, {3725, "62:05"}, {-3, "0:00"}};
  for (const Case& c : lengths) EXPECT_EQ(AnalysisColumns::lengthText(c.seconds), c.text) << c.seconds;
  // 7.25 is an exact tie in binary and must go away from zero, where rounding to even would give
  // 7.2. A value that rounds to zero loses its minus sign.
  struct Decimal {
    double value;
    char separator;
    const char* text;
  } decimals[] = {{-9.84, '.', "-9.8"}, {124, '.', "124.0"}, {123.96, ',', "124,0"}, {-0.04, '.', "0.0"},
                  {-23.05, ',', "-23,1"}, {7.25, '.', "7.3"}};
  for (const Decimal& d : decimals) EXPECT_EQ(AnalysisColumns::decimalText(d.value, d.separator), d.text) << d.value;
}

TEST_F(AnalysisColumnsTest, CellsOfARowAndOfNone) {
  store(1, 245.9, -9.84, 124.0);
  store(2, 100, -14, std::nullopt);
  EXPECT_EQ(columns_.text(1, AnalysisColumn::Length, '.', "LUFS"), "4:05");
  EXPECT_EQ(columns_.text(1, AnalysisColumn::Loudness, '.', "LUFS"), "-9.8 LUFS");
  EXPECT_EQ(columns_.text(1, AnalysisColumn::Bpm, '.', "LUFS"), "124.0");
  EXPECT_EQ(columns_.text(2, AnalysisColumn::Bpm, '.', "LUFS"), "");  // no tempo
  for (AnalysisColumn c : {AnalysisColumn::Length, AnalysisColumn::Loudness, AnalysisColumn::Bpm}) {
    EXPECT_EQ(columns_.text(0, c, '.', "LUFS"), "");   // no row
    EXPECT_EQ(columns_.text(99, c, '.', "LUFS"), "");  // no such record
  }
  // This row has a length of 50 s, yet the cell stays empty because the file could not be
  // analysed.
  SongAnalysis undecodable = fakeAnalysis(pathOf(3), 50);
  undecodable.analysable = false;
  lookup_.store(undecodable);
  EXPECT_EQ(columns_.text(3, AnalysisColumn::Length, '.', "LUFS"), "");
}

TEST_F(AnalysisColumnsTest, EachRecordIsLookedUpOnceUntilItsRowIsStored) {
  store(1, 60, -9, std::nullopt);
  EXPECT_EQ(columns_.value(1, AnalysisColumn::Length), 60);
  // Taken after the Length read: the Loudness reads that follow must be served by that same
  // lookup, since one lookup covers all columns of a record.
  const int finds = lookup_.finds;
  for (int i = 0; i < 3; ++i) columns_.value(1, AnalysisColumn::Loudness);
  EXPECT_EQ(lookup_.finds, finds);
  store(1, 75, -9, std::nullopt);
  EXPECT_EQ(columns_.value(1, AnalysisColumn::Length), 60);  // kept until told
  // forget() answers with the number of the record that has this path, or -1 when the library has
  // none.
  EXPECT_EQ(columns_.forget(pathOf(1)), 1);
  EXPECT_EQ(columns_.value(1, AnalysisColumn::Length), 75);
  EXPECT_EQ(columns_.forget("/elsewhere.mp3"), -1);
  // Without a lookup, even the 75 read just before is no longer given out.
  columns_.setLookup(nullptr);
  EXPECT_EQ(columns_.value(1, AnalysisColumn::Length), std::nullopt);
}

TEST_F(AnalysisColumnsTest, TheOrderOfAColumn) {
  store(0, 300, -8, 128.0);
  store(1, 120, -20, std::nullopt);
  store(2, 200, -14, 90.0);
  store(4, 120, -9, 128.0);
  store(5, 50, -14, 60.0);
  // Record 3 has no row.
  EXPECT_EQ(columns_.order(AnalysisColumn::Length), (std::vector<int>{5, 1, 4, 2, 0, 3}));
  // Records 2 and 5 share -14 and so stand in path order.
  EXPECT_EQ(columns_.order(AnalysisColumn::Loudness), (std::vector<int>{1, 2, 5, 4, 0, 3}));
  // Record 1 has a row but no tempo, so it joins record 3, which has no row, at the end.
  EXPECT_EQ(columns_.order(AnalysisColumn::Bpm), (std::vector<int>{5, 2, 0, 4, 1, 3}));
}

}  // namespace
