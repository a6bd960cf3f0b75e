// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The library's records, current record, path lookups and in-place writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

// Data.sdb is an 8-byte header followed by 360-byte records, and the path starts at byte 84 of its
// record, so the path of record 2 starts at 8 + 720 + 84 = 812. The text ends at the first zero
// byte. There is no range check: n must be a record that the file holds.
std::string pathAt(const std::string& sdb, int n) {
  return std::string(sdb.c_str() + 8 + n * 360 + 84);
}

using SongDatabaseTest = LibraryTest;

TEST_F(SongDatabaseTest, FirstStartGivesAnEmptyLibraryAndSecondStartToo) {
  {
    SongDatabase db(data_.string());
    EXPECT_TRUE(db.isOpen());
    // A new folder has no index files yet, which load() reports. rebuildIndexes() writes them even
    // for no songs, and that is why the second start below gets Loaded.
    EXPECT_EQ(db.load(), SongDatabase::LoadResult::IndexesMissing);
    EXPECT_TRUE(db.rebuildIndexes());
    EXPECT_EQ(db.count(), 0);
  }
  // An empty library is a file of no bytes, not a header with a count of 0, so a reader has to
  // accept both.
  EXPECT_EQ(readFile(file("Data.sdb")), "");
  SongDatabase again(data_.string());
  EXPECT_EQ(again.load(), SongDatabase::LoadResult::Loaded);
  EXPECT_EQ(again.count(), 0);
  EXPECT_EQ(LibraryView(again).copyCurrent().pathText(), "");
}

TEST_F(SongDatabaseTest, CreatesItsFolderWhenMissing) {
  SongDatabase db((root_ / "Other").string());
  EXPECT_TRUE(db.isOpen());
  EXPECT_TRUE(std::filesystem::exists(root_ / "Other" / "Data.sdb"));
}

TEST_F(SongDatabaseTest, CommitSortsPathsWithoutRegardToAsciiCase) {
  // With case folded, c: comes before d:, then A before b. Plain byte order would put D:/A.MP3
  // first, since 'D' (0x44) is below 'c' (0x63).
  writeLibrary({{"d:/b.mp3", "B"}, {"c:/z.mp3", "Z"}, {"D:/A.MP3", "A"}});
  const std::string sdb = readFile(file("Data.sdb"));
  ASSERT_EQ(sdb.size(), 8u + 3 * 360);
  EXPECT_EQ(sdb.substr(0, 8), le32(1) + le32(3));
  EXPECT_EQ(pathAt(sdb, 0), "c:/z.mp3");
  EXPECT_EQ(pathAt(sdb, 1), "D:/A.MP3");
  EXPECT_EQ(pathAt(sdb, 2), "d:/b.mp3");
  SongDatabase db(data_.string());
  EXPECT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  EXPECT_EQ(db.count(), 3);
  EXPECT_EQ(db.record(2).artistText(), "B");
}

TEST_F(SongDatabaseTest, RecordsOutOfRangeAreBlank) {
  writeLibrary({{"a.mp3", "A"}});
  SongDatabase db(data_.string());
  db.load();
  // The library holds one song, so 0 is the only valid number; 1 is the first one past the end.
  for (const int n : {-1, 1, 1000}) EXPECT_EQ(db.record(n).pathText(), "") << n;
}

TEST_F(SongDatabaseTest, ContainsPathOnlyWithTheSameLetterCase) {
  // The last two paths are equal in the caseless sort order, so a lookup cannot settle for the
  // first caseless match; it has to compare the exact bytes as well.
  writeLibrary({{"D:/Music/A.mp3", "A"}, {"/m/x.mp3", "x"}, {"/m/X.mp3", "X"}});
  SongDatabase db(data_.string());
  db.load();
  EXPECT_TRUE(db.containsPath("D:/Music/A.mp3"));
  EXPECT_FALSE(db.containsPath("D:/MUSIC/A.MP3"));
  EXPECT_FALSE(db.containsPath("D:/Music/A.mp"));
  // Two files whose names differ only in case are both found.
  EXPECT_TRUE(db.containsPath("/m/x.mp3"));
  EXPECT_TRUE(db.containsPath("/m/X.mp3"));
  EXPECT_EQ(db.record(db.findPath("/m/X.mp3")).artistText(), "X");
}

TEST_F(SongDatabaseTest, SetCuePositionChangesExactlyFourBytesAndIsKept) {
  writeLibrary({{"a.mp3", "A"}, {"b.mp3", "B"}, {"c.mp3", "C"}});
  const std::string before = readFile(file("Data.sdb"));
  {
    SongDatabase db(data_.string());
    LibraryView view(db);
    db.load();
    view.setCurrent(0);
    // The four bytes of the value all differ, so a wrong byte order or a shifted offset would show
    // in the file.
    EXPECT_TRUE(db.setCuePosition(2, 0x01020304));
    EXPECT_EQ(view.current(), 0);
    EXPECT_EQ(db.record(2).cuePosition, 0x01020304);
    // Flushed at once: another reader sees it while the database is still open.
    std::string expected = before;
    // The cue position is at byte 348 of the record: 8 + 720 + 348 = 1076, so bytes 1076 to 1079
    // change and all others must stay.
    expected.replace(8 + 2 * 360 + 348, 4, le32(0x01020304));
    EXPECT_EQ(readFile(file("Data.sdb")), expected);
  }
  // The first database is closed by now, so this value can only come from the disk.
  SongDatabase db(data_.string());
  db.load();
  EXPECT_EQ(db.record(2).cuePosition, 0x01020304);
}

TEST_F(SongDatabaseTest, SetCuePositionOfPathFindsTheSongAfterRenumbering) {
  writeLibrary({{"b.mp3", "B"}});
  SongDatabase db(data_.string());
  db.load();
  ASSERT_TRUE(commit(db, {{"b.mp3", "B"}, {"a.mp3", "A"}}));  // b.mp3 is record 1 now
  EXPECT_TRUE(db.setCuePositionOfPath("b.mp3", 1234));
  EXPECT_EQ(db.record(1).cuePosition, 1234);
  // Number 0 belonged to b.mp3 before the commit. A cue position written by the old number would
  // have landed on a.mp3.
  EXPECT_EQ(db.record(0).cuePosition, 0);
  EXPECT_FALSE(db.setCuePositionOfPath("B.MP3", 1));
}

TEST_F(SongDatabaseTest, WritesOutOfRangeOrInAnEmptyLibraryChangeNothing) {
  {
    SongDatabase empty(data_.string());
    empty.load();
    EXPECT_FALSE(empty.setCuePosition(0, 5));
    EXPECT_FALSE(empty.updateRecord(0, makeRecord({"a.mp3", "A"})));
    EXPECT_EQ(LibraryView(empty).copyCurrent().pathText(), "");
  }
  writeLibrary({{"a.mp3", "A"}, {"b.mp3", "B"}});
  const std::string before = readFile(file("Data.sdb"));
  SongDatabase db(data_.string());
  db.load();
  // With two songs, 2 is the first number past the end. 1 << 30 times 360 does not fit in 32 bits,
  // so an offset worked out in an int before the range check would overflow.
  for (const int n : {-1, 2, 1 << 30}) EXPECT_FALSE(db.setCuePosition(n, 5)) << n;
  EXPECT_FALSE(db.updateRecord(2, makeRecord({"b.mp3", "X"})));
  EXPECT_FALSE(db.updateRecord(-1, makeRecord({"a.mp3", "X"})));
  EXPECT_FALSE(db.updateRecord(1, makeRecord({"other.mp3", "X"})));  // would break the path order
  EXPECT_EQ(readFile(file("Data.sdb")), before);
}

TEST_F(SongDatabaseTest, UpdateRecordRewritesOneRecordInPlace) {
  writeLibrary({{"a.mp3", "A"}, {"b.mp3", "B", "Song", "Rock", "1999"}, {"c.mp3", "C"}});
  const std::string before = readFile(file("Data.sdb"));
  SongDatabase db(data_.string());
  LibraryView view(db);
  db.load();
  SongRecord edited = db.record(1);
  SongRecord::setField(edited.artist, "Beta Band");
  ASSERT_TRUE(db.updateRecord(1, edited));
  EXPECT_EQ(db.record(1).artistText(), "Beta Band");
  std::string expected = before;
  // The file holds the record exactly as it lies in memory, so the layout of SongRecord is the
  // file format: a member moved or resized would make existing libraries unreadable.
  expected.replace(8 + 360, 360, std::string(reinterpret_cast<const char*>(&edited), 360));
  EXPECT_EQ(readFile(file("Data.sdb")), expected);
  // The indexes keep the old texts until they are rebuilt.
  EXPECT_EQ(view.findArtist("Beta"), 2);
  // Until here the artist index still reads A, B, C, and the first entry not before "Beta" is C at
  // position 2. Rebuilt, it reads A, Beta Band, C, which gives 1.
  db.rebuildIndexes();
  EXPECT_EQ(view.findArtist("Beta"), 1);
}

TEST_F(SongDatabaseTest, WorkingListAllowsRemovingDuringAWalk) {
  writeLibrary({{"a.mp3", "A"}, {"b.mp3", "B"}, {"c.mp3", "C"}});
  SongDatabase db(data_.string());
  db.load();
  db.clearWorkingList();
  for (int n = 0; n < db.count(); ++n) db.addToWorkingList(db.record(n));
  auto& list = db.workingList();
  // erase() returns the iterator after the removed song, so the walk goes on from there; stepping
  // the erased iterator would be undefined.
  for (auto it = list.begin(); it != list.end();) it = it->pathText() == "b.mp3" ? list.erase(it) : std::next(it);
  EXPECT_EQ(db.workingListSize(), 2u);
  // The commit empties the working list, but the records being served change only in
  // rewriteFiles(), after the indexes are sorted. Then c.mp3 moves up from record 2 to 1.
  db.commitWorkingList();
  EXPECT_EQ(db.workingListSize(), 0u);
  EXPECT_EQ(db.count(), 3);  // until the files are rewritten
  db.sortIndexes();
  ASSERT_TRUE(db.rewriteFiles());
  EXPECT_EQ(db.count(), 2);
  EXPECT_EQ(db.record(1).pathText(), "c.mp3");
}

TEST_F(SongDatabaseTest, MarkerIsCarriedOverByACommit) {
  // The header is a marker and a song count. A marker of 7, unlike the 1 that a new library gets,
  // shows that the commit keeps the loaded value and replaces only the count.
  writeFile(file("Data.sdb"), le32(7) + le32(0));
  SongDatabase db(data_.string());
  db.load();
  ASSERT_TRUE(commit(db, {{"a.mp3", "A"}}));
  EXPECT_EQ(readFile(file("Data.sdb")).substr(0, 8), le32(7) + le32(1));
}

}  // namespace
}  // namespace libtest
