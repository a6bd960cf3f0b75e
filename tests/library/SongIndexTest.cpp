// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The four sorted indexes: their order, their files, and the list positions and finds that a
// view (LibraryView) reads through them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

using SongIndexTest = LibraryTest;

// Takes the entries in the order they are stored, without sorting, so the callers see the index's
// own order. A template lets the same helper read the artist, year and genre indexes.
template <class Index>
std::vector<std::string> texts(const Index& index) {
  std::vector<std::string> out;
  for (const auto& e : index.entries()) out.emplace_back(e.text);
  return out;
}

TEST_F(SongIndexTest, IndexFilesHoldTheEntriesInTextOrder) {
  writeLibrary({{"1.mp3", "Abc", "x", "Rock", "99"},
                {"2.mp3", "abba", "y", "Pop", ""},
                {"3.mp3", "ABBA", "z", "Jazz", "2000"},
                {"4.mp3", "a_", "w", "Blues", "1999"}});
  SongDatabase db(data_.string());
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  const std::vector<std::string> artists = texts(db.artistIndex());
  ASSERT_EQ(artists.size(), 4u);
  EXPECT_EQ(artists[0].substr(0, 1) + artists[1].substr(0, 1), "aA");  // abba/ABBA adjacent, any order
  EXPECT_EQ(artists[2], "Abc");
  // The place of "a_" shows that case is folded to capitals: '_' (0x5F) comes after 'B' (0x42) but
  // before 'b' (0x62), so folding to small letters would put "a_" ahead of "Abc".
  EXPECT_EQ(artists[3], "a_");
  // Years are compared as text, not as numbers: the empty one comes first, and "99" follows "2000"
  // because '9' is above '2'.
  EXPECT_EQ(texts(db.yearIndex()), (std::vector<std::string>{"", "1999", "2000", "99"}));
  EXPECT_EQ(texts(db.genreIndex()), (std::vector<std::string>{"Blues", "Jazz", "Pop", "Rock"}));

  // The year file, byte for byte: record number, 5 bytes of text, 3 zero pad bytes.
  const std::string y = readFile(file("y.sdx"));
  ASSERT_EQ(y.size(), 4u * 12);
  // Record 1 is 2.mp3, the song without a year, so its text and padding are all zero. The lengths
  // given to std::string are needed because the literals hold zero bytes.
  EXPECT_EQ(y.substr(0, 12), le32(1) + std::string(8, '\0'));
  EXPECT_EQ(y.substr(12, 12), le32(3) + std::string("1999\0\0\0\0", 8));
  // After the 4-byte record number, an artist or song entry has 32 bytes for its text and padding,
  // and a genre entry has 12.
  EXPECT_EQ(readFile(file("a.sdx")).size(), 4u * 36);
  EXPECT_EQ(readFile(file("s.sdx")).size(), 4u * 36);
  EXPECT_EQ(readFile(file("g.sdx")).size(), 4u * 16);
}

struct PositionRow {
  std::string key;
  std::vector<int> recordsAt;  // record number at positions -1, 0, 1, 2, 3
};

class RecordNumberAtTable : public LibraryTest, public ::testing::WithParamInterface<PositionRow> {};

TEST_P(RecordNumberAtTable, ListPositionsGoThroughTheSortKey) {
  // Records in path order: 0 a.mp3 (Zed, 2001), 1 b.mp3 (Ann, 1990), 2 c.mp3 (Moe, 1995).
  writeLibrary({{"c.mp3", "Moe", "B", "Pop", "1995"}, {"a.mp3", "Zed", "C", "Ska", "2001"},
                {"b.mp3", "Ann", "A", "Dub", "1990"}});
  SongDatabase db(data_.string());
  LibraryView view(db);
  db.load();
  view.setSortKey(GetParam().key);
  std::vector<int> shown;
  for (const int p : {-1, 0, 1, 2, 3}) shown.push_back(view.recordNumberAt(p));
  EXPECT_EQ(shown, GetParam().recordsAt);
}

// Each of the four text fields sorts the songs as b, c, a, which gives records 1, 2, 0 at
// positions 0 to 2. The 0 at position 2 is a real hit, while those at -1 and 3 are the fallback
// for positions outside the list. Under Path, position and record number are the same. Keys must
// match in letter case: "artist" gives 0 everywhere, just like "None".
INSTANTIATE_TEST_SUITE_P(Rows, RecordNumberAtTable,
                         ::testing::Values(PositionRow{"Artist", {0, 1, 2, 0, 0}},
                                           PositionRow{"Songname", {0, 1, 2, 0, 0}},
                                           PositionRow{"Genre", {0, 1, 2, 0, 0}},
                                           PositionRow{"Year", {0, 1, 2, 0, 0}},
                                           PositionRow{"Path", {0, 0, 1, 2, 0}},
                                           PositionRow{"None", {0, 0, 0, 0, 0}},
                                           PositionRow{"artist", {0, 0, 0, 0, 0}}));

struct FindRow {
  std::string field;
  std::string key;
  int position;  // returned
  int current;   // current record afterwards (5 before the find = unchanged)
};

class FindTable : public LibraryTest, public ::testing::WithParamInterface<FindRow> {};

TEST_P(FindTable, FindsTheFirstEntryNotBeforeTheKey) {
  // Artist order: 0 Abba, 1 Beatles, 2 Beatnuts. Genre order: Electro, Electronic, Pop.
  writeLibrary({{"1.mp3", "Beatnuts", "Watch Out Now", "Electro", "1999"},
                {"2.mp3", "Abba", "Waterloo", "Pop", "1974"},
                {"3.mp3", "Beatles", "Help", "Electronic", "1965"}});
  SongDatabase db(data_.string());
  LibraryView view(db);
  db.load();
  // There are only three records, so 5 cannot be the result of a find: if it is still there
  // afterwards, the find left the current record alone.
  view.setCurrent(5);
  const FindRow& row = GetParam();
  // No row expects -1, so a row with a misspelled field name fails instead of passing unnoticed.
  int position = -1;
  if (row.field == "artist") position = view.findArtist(row.key);
  if (row.field == "songname") position = view.findSongname(row.key);
  if (row.field == "genre") position = view.findGenre(row.key);
  if (row.field == "year") position = view.findYear(row.key);
  EXPECT_EQ(position, row.position);
  EXPECT_EQ(view.current(), row.current);
}

// The position counts within the index, while the current record is a number in path order: "beat"
// stops at Beatles, position 1, which is 3.mp3 or record 2. The cuts decide the long keys: uncut,
// "ELECTRONICA" would go past Electronic to Pop, and "19999" would go past 1999 and find nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, FindTable,
    ::testing::Values(FindRow{"artist", "", 0, 1},         // empty key: the first entry
                      FindRow{"artist", "beat", 1, 2},     // prefix in any case
                      FindRow{"artist", "BEATN", 2, 0},
                      FindRow{"artist", "Bz", 0, 5},       // none: remembered position, current kept
                      FindRow{"songname", "wat", 1, 0},    // Help, Watch Out Now, Waterloo
                      FindRow{"songname", "Waterl", 2, 1},
                      FindRow{"genre", "ELECTRONICA", 1, 2},  // key cut to 10: ELECTRONIC
                      FindRow{"year", "1999", 2, 0},
                      FindRow{"year", "19999", 2, 0}));     // cut to 4

TEST_F(SongIndexTest, FindWithoutMatchReturnsTheLastSuccessfulPosition) {
  writeLibrary({{"1.mp3", "Abba"}, {"2.mp3", "Beatles"}, {"3.mp3", "Cream"}});
  SongDatabase db(data_.string());
  LibraryView view(db);
  db.load();
  EXPECT_EQ(view.findArtist("Bea"), 1);
  // The find has just made record 1 current. Moving to 0 lets the next check tell an untouched
  // current record from one set again by the failed find.
  view.setCurrent(0);
  EXPECT_EQ(view.findArtist("Zz"), 1);
  EXPECT_EQ(view.current(), 0);
}

// With no entries, even the empty key, which otherwise takes the first one, finds nothing. No find
// has succeeded before, so the remembered position is still 0.
TEST_F(SongIndexTest, FindInAnEmptyIndexKeepsTheCurrentRecord) {
  SongDatabase db(data_.string());
  LibraryView view(db);
  db.load();
  view.setCurrent(3);
  EXPECT_EQ(view.findArtist("a"), 0);
  EXPECT_EQ(view.findGenre(""), 0);
  EXPECT_EQ(view.current(), 3);
}

TEST_F(SongIndexTest, DeletingTheYearFileAloneRebuildsAllFour) {
  writeLibrary({{"1.mp3", "Abba", "S", "Pop", "1974"}, {"2.mp3", "Cream", "T", "Rock", "1968"}});
  const std::vector<std::string> before = libraryFiles();
  struct stat artistFile {};
  ASSERT_EQ(::stat(file("a.sdx").c_str(), &artistFile), 0);
  std::filesystem::remove(file("y.sdx"));

  SongDatabase db(data_.string());
  // One missing index file is enough for this result, though the other three are there. The songs
  // are loaded all the same, so the count is already right before the rebuild.
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::IndexesMissing);
  EXPECT_EQ(db.count(), 2);
  ASSERT_TRUE(db.rebuildIndexes());
  struct stat rebuilt {};
  ASSERT_EQ(::stat(file("a.sdx").c_str(), &rebuilt), 0);
  // The new artist file should hold the same bytes as the old one, so its contents cannot show
  // that it was written again; the inode number can.
  EXPECT_NE(rebuilt.st_ino, artistFile.st_ino);  // written anew, not left as it was
  EXPECT_EQ(libraryFiles(), before);
}

}  // namespace
}  // namespace libtest
