// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A view of the library (LibraryView) over a real store: the order it shows, its current
// record, the finds of its search boxes, its listeners, and how it follows the store.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

using LibraryViewTest = LibraryTest;

// Records in path order: 0 /m/a.mp3 (Zed, Ska, 2001), 1 /m/b.mp3 (Ann, Dub, 1990),
// 2 /m/c.mp3 (Moe, Pop, 1995), 3 /m/d.mp3 (Kid, Art, 1980).
const std::vector<Song> kSongs = {{"/m/c.mp3", "Moe", "B", "Pop", "1995"},
                                  {"/m/a.mp3", "Zed", "C", "Ska", "2001"},
                                  {"/m/b.mp3", "Ann", "A", "Dub", "1990"},
                                  {"/m/d.mp3", "Kid", "D", "Art", "1980"}};

struct CurrentRow {
  int current;
  std::string copiedPath;
};

class CopyCurrentTable : public LibraryTest, public ::testing::WithParamInterface<CurrentRow> {};

TEST_P(CopyCurrentTable, CopiesTheCurrentRecord) {
  writeLibrary({{"a.mp3", "A"}, {"b.mp3", "B"}});
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  view.setCurrent(GetParam().current);
  EXPECT_EQ(view.copyCurrent().pathText(), GetParam().copiedPath);
}

INSTANTIATE_TEST_SUITE_P(Rows, CopyCurrentTable,
                         ::testing::Values(CurrentRow{0, "a.mp3"}, CurrentRow{1, "b.mp3"}, CurrentRow{-1, "a.mp3"},
                                           CurrentRow{2, ""}, CurrentRow{-7, "a.mp3"}));

TEST_F(LibraryViewTest, SelectByPathMakesTheNextPathCurrentWhenMissing) {
  writeLibrary({{"/m/a.mp3", "A"}, {"/m/c.mp3", "C"}, {"/m/e.mp3", "E"}});
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  view.selectByPath("/m/C.MP3");
  EXPECT_EQ(view.current(), 1);
  view.selectByPath("/m/d.mp3");  // missing: the following song
  EXPECT_EQ(view.current(), 2);
  view.selectByPath("/m/z.mp3");  // after every path: unchanged
  EXPECT_EQ(view.current(), 2);
  view.selectByPath("");
  EXPECT_EQ(view.current(), 0);
}

TEST_F(LibraryViewTest, SelectByPathInAnEmptyLibraryChangesNothing) {
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  view.setCurrent(5);
  view.selectByPath("/m/a.mp3");
  EXPECT_EQ(view.current(), 5);
}

TEST_F(LibraryViewTest, EachSearchBoxRemembersItsOwnLastFind) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  EXPECT_EQ(view.findArtist("M"), 2);   // Ann, Kid, Moe, Zed
  EXPECT_EQ(view.current(), 2);
  EXPECT_EQ(view.findGenre("Z"), 0);    // none: the genre box has found nothing yet
  EXPECT_EQ(view.findArtist("Zz"), 2);  // none: the artist box's last find
  EXPECT_EQ(view.findYear("1990"), 1);  // 1980, 1990, 1995, 2001
  EXPECT_EQ(view.current(), 1);
  EXPECT_EQ(view.findArtist("Zz"), 2);  // another box's find does not move it
  EXPECT_EQ(view.current(), 1);
}

// How many times the listeners hear of each step, and what is current after it.
struct ListenRow {
  const char* what;
  std::function<void(LibraryView&)> act;
  int calls;
  int current;
  const char* sortKey;
};

class ListenerTable : public LibraryTest, public ::testing::WithParamInterface<ListenRow> {};

TEST_P(ListenerTable, ListenersHearEveryNewValueAndNothingElse) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  view.setSortKey("Artist");
  view.setCurrent(1);
  int calls = 0;
  int otherCalls = 0;
  view.addChangeListener(&calls, [&calls] { ++calls; });
  view.addChangeListener(&otherCalls, [&otherCalls] { ++otherCalls; });
  view.addChangeListener(&otherCalls, [&otherCalls] { otherCalls += 10; });  // replaces the owner's listener
  GetParam().act(view);
  EXPECT_EQ(calls, GetParam().calls);
  EXPECT_EQ(otherCalls, 10 * GetParam().calls);
  EXPECT_EQ(view.current(), GetParam().current);
  EXPECT_EQ(view.sortKey(), GetParam().sortKey);
  view.removeChangeListener(&calls);
  view.setCurrent(view.current() + 1);
  EXPECT_EQ(calls, GetParam().calls);
  view.removeChangeListener(&otherCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListenerTable,
    ::testing::Values(
        ListenRow{"same key", [](LibraryView& v) { v.setSortKey("Artist"); }, 0, 1, "Artist"},
        ListenRow{"long key cut to 11 bytes", [](LibraryView& v) { v.setSortKey("ArtistArtistArtist"); }, 1, 1, "ArtistArtis"},
        ListenRow{"new key", [](LibraryView& v) { v.setSortKey("Year"); }, 1, 1, "Year"},
        ListenRow{"same record", [](LibraryView& v) { v.setCurrent(1); }, 0, 1, "Artist"},
        ListenRow{"new record", [](LibraryView& v) { v.setCurrent(3); }, 1, 3, "Artist"},
        ListenRow{"record out of range", [](LibraryView& v) { v.setCurrent(-4); }, 1, -4, "Artist"},
        ListenRow{"find of the current record", [](LibraryView& v) { v.findArtist("Ann"); }, 0, 1, "Artist"},
        ListenRow{"find of another record", [](LibraryView& v) { v.findSongname("C"); }, 1, 0, "Artist"},
        ListenRow{"find of nothing", [](LibraryView& v) { v.findGenre("Zz"); }, 0, 1, "Artist"},
        ListenRow{"select of another path", [](LibraryView& v) { v.selectByPath("/m/C.mp3"); }, 1, 2, "Artist"},
        ListenRow{"select past every path", [](LibraryView& v) { v.selectByPath("/n"); }, 0, 1, "Artist"},
        ListenRow{"two steps", [](LibraryView& v) { v.setSortKey("Path"); v.selectByPath("/m/d"); }, 2, 3, "Path"}),
    [](const ::testing::TestParamInfo<ListenRow>& row) {
      std::string name;
      for (const char* c = row.param.what; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

std::vector<int> rows(const LibraryView& view) {
  std::vector<int> out;
  for (int p = -1; p <= view.store().count(); ++p) out.push_back(view.recordNumberAt(p));
  return out;
}

TEST_F(LibraryViewTest, TwoViewsOfOneStoreKeepTheirOwnOrderAndCurrentRecord) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  db.load();
  LibraryView main(db);
  LibraryView other(db);
  int mainCalls = 0;
  main.addChangeListener(&mainCalls, [&mainCalls] { ++mainCalls; });
  main.setSortKey("Artist");
  main.setCurrent(3);
  other.setSortKey("Path");
  other.selectByPath("/m/b.mp3");
  other.findYear("2001");
  EXPECT_EQ(main.sortKey(), "Artist");
  EXPECT_EQ(main.current(), 3);
  EXPECT_EQ(other.current(), 0);
  EXPECT_EQ(mainCalls, 2);
  EXPECT_EQ(rows(main), (std::vector<int>{0, 1, 3, 2, 0, 0}));  // Ann, Kid, Moe, Zed
  EXPECT_EQ(rows(other), (std::vector<int>{0, 0, 1, 2, 3, 0}));
  main.removeChangeListener(&mainCalls);
}

TEST_F(LibraryViewTest, ACommitKeepsTheNumbersAndShowsTheNewRecordsUnderThem) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  view.setSortKey("Artist");
  view.setCurrent(2);
  EXPECT_EQ(view.findArtist("Kid"), 1);
  int calls = 0;
  view.addChangeListener(&calls, [&calls] { ++calls; });
  ASSERT_TRUE(commit(db, {{"/m/0.mp3", "Bob"}, {"/m/a.mp3", "Zed"}, {"/m/b.mp3", "Ann"}}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(view.current(), 3);                // the record the view held, now a number past the end
  EXPECT_EQ(view.copyCurrent().pathText(), "");
  EXPECT_EQ(view.sortKey(), "Artist");
  EXPECT_EQ(rows(view), (std::vector<int>{0, 2, 0, 1, 0}));  // Ann, Bob, Zed
  EXPECT_EQ(view.findArtist("Zz"), 1);         // the remembered position stays
  view.removeChangeListener(&calls);
}

TEST_F(LibraryViewTest, ChecksThatSortTheRecordsKeepTheCurrentSongSilently) {
  writeLibrary(kSongs);
  // The file's records 0 (/m/a.mp3) and 3 (/m/d.mp3) swapped: out of path order.
  std::string sdb = readFile(file("Data.sdb"));
  const std::string first = sdb.substr(8, 360);
  sdb.replace(8, 360, sdb.substr(8 + 3 * 360, 360));
  sdb.replace(8 + 3 * 360, 360, first);
  writeFile(file("Data.sdb"), sdb);

  SongDatabase db(data_.string());
  LibraryView atD(db);
  LibraryView atB(db);
  LibraryView below(db);
  ASSERT_EQ(db.loadInBackground(nullptr), SongDatabase::LoadResult::Loaded);
  atD.setCurrent(0);  // the file's record 0: /m/d.mp3
  atB.setCurrent(1);
  below.setCurrent(-2);
  int calls = 0;
  atD.addChangeListener(&calls, [&calls] { ++calls; });
  EXPECT_TRUE(db.finishChecks());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(atD.current(), 3);
  EXPECT_EQ(atD.copyCurrent().pathText(), "/m/d.mp3");
  EXPECT_EQ(atB.current(), 1);
  EXPECT_EQ(below.current(), -2);
  atD.removeChangeListener(&calls);
}


// An order given from outside the indexes (the song list's analysis columns): positions
// show its records, each record knows its position, another key drops it.
TEST_F(LibraryViewTest, AGivenOrderIsShownUntilAnotherKeyIsSet) {
  writeLibrary(kSongs);  // records 0 a (Zed), 1 b (Ann), 2 c (Moe), 3 d (Kid)
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  int calls = 0;
  view.addChangeListener(&calls, [&calls] { ++calls; });
  view.setSortKey("Artist");
  view.setGivenOrder("Length", {2, 0, 3, 1});
  view.setGivenOrder("Length", {2, 0, 3, 1});  // the same key again: the list must redraw
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(view.sortKey(), "Length");
  const int shown[] = {2, 0, 3, 1};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(view.recordNumberAt(p), shown[p]) << p;
  EXPECT_EQ(view.recordNumberAt(4), 0);  // not a position of the order
  EXPECT_EQ(view.givenPosition(3), 2);
  EXPECT_EQ(view.givenPosition(7), -1);
  view.setSortKey("Artist");
  EXPECT_EQ(view.recordNumberAt(0), 1);  // Ann
  EXPECT_EQ(view.givenPosition(3), -1);
  view.setSortKey("Length");             // the key alone brings no order back
  EXPECT_EQ(view.recordNumberAt(0), 0);
  EXPECT_EQ(view.recordNumberAt(2), 0);
  view.removeChangeListener(&calls);
}

TEST_F(LibraryViewTest, AGivenOrderShowsRecordZeroForANumberTheStoreLacks) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  view.setGivenOrder("BPM", {3, 9, -1, 1});
  EXPECT_EQ(view.recordNumberAt(0), 3);
  EXPECT_EQ(view.recordNumberAt(1), 0);
  EXPECT_EQ(view.recordNumberAt(2), 0);
  EXPECT_EQ(view.recordNumberAt(3), 1);
}

// The find box's rows under a given order: the positions of the marked records in that
// order, so a filter over a list sorted by an analysis column keeps that column's order.
TEST_F(LibraryViewTest, TheMarkedRecordsOfAGivenOrderAreItsPositions) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  db.load();
  LibraryView view(db);
  view.setGivenOrder("Length", {2, 0, 3, 1});
  const std::vector<unsigned char> marks = {1, 0, 0, 1};  // records 0 and 3
  EXPECT_EQ(view.positionsOfMarked(marks), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace libtest
