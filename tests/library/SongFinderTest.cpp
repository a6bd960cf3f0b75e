// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The find box's core over a real store: which list positions a query keeps, under each
// sort key, with stored texts in UTF-8 and in Windows-1252.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/SongFinder.h"

namespace libtest {
namespace {

// Path order: 0 a Motörhead (Windows-1252), 1 b Beyoncé, 2 c Sigur Rós, 3 d Die Ärzte,
// 4 e Sigur Rós again, 5 f ABBA.
const std::vector<Song> kSongs = {
    {"/m/a.mp3", "Mot\xf6rhead", "Ace of Spades", "Metal", "1980"},
    {"/m/b.mp3", "Beyonc\xc3\xa9", "Halo", "Pop", "2008"},
    {"/m/c.mp3", "Sigur R\xc3\xb3s", "Hopp\xc3\xadpolla", "Post-rock", "2008"},
    {"/m/d.mp3", "Die \xc3\x84rzte", "Schrei nach Liebe", "Punk", "1993"},
    {"/m/e.mp3", "Sigur R\xc3\xb3s", "S\xc3\xa6glópur", "Post-rock", "2005"},
    {"/m/f.mp3", "ABBA", "Waterloo", "Pop", "1974"},
};

struct Query {
  std::string typed;
  std::string sortKey;
  std::vector<std::string> paths;  // the rows shown, in list order
};

class FindBoxQueries : public LibraryTest, public ::testing::WithParamInterface<Query> {};

TEST_P(FindBoxQueries, KeepsTheSongsHoldingEveryWord) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  if (db.load() == SongDatabase::LoadResult::IndexesMissing) db.rebuildIndexes();
  LibraryView view(db);
  view.setSortKey(GetParam().sortKey);
  SongFinder finder;
  finder.libraryChanged(db);
  finder.waitForPreparation();
  ASSERT_TRUE(finder.isReady());
  std::vector<std::string> shown;
  for (int p : finder.positions(view, GetParam().typed))
    shown.emplace_back(db.record(view.recordNumberAt(p)).pathText());
  EXPECT_EQ(shown, GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, FindBoxQueries,
    ::testing::Values(Query{"motorhead", "Artist", {"/m/a.mp3"}}, Query{"MOTÖRHEAD", "Artist", {"/m/a.mp3"}},
                      Query{"beyonce", "Artist", {"/m/b.mp3"}},
                      Query{"sigur ros", "Songname", {"/m/c.mp3", "/m/e.mp3"}},
                      Query{"ros sigur 2005", "Artist", {"/m/e.mp3"}},
                      Query{"2008", "Artist", {"/m/b.mp3", "/m/c.mp3"}},
                      Query{"pop", "Year", {"/m/f.mp3", "/m/b.mp3"}},
                      Query{"o", "Path", {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/e.mp3", "/m/f.mp3"}},
                      Query{"arzte liebe", "Artist", {"/m/d.mp3"}},
                      Query{"desench", "Artist", {}},                 // a miss
                      Query{"roshopp", "Artist", {}},                 // never across two fields
                      Query{"", "Artist", {"/m/f.mp3", "/m/b.mp3", "/m/d.mp3", "/m/a.mp3", "/m/c.mp3", "/m/e.mp3"}}));

TEST_F(LibraryTest, FinderIsNotReadyAfterAChangeUntilThePreparationIsTaken) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  if (db.load() == SongDatabase::LoadResult::IndexesMissing) db.rebuildIndexes();
  LibraryView view(db);
  view.setSortKey("Path");
  SongFinder finder;
  finder.libraryChanged(db);
  finder.libraryChanged(db);  // the first preparation is cancelled
  EXPECT_FALSE(finder.isReady());
  EXPECT_TRUE(finder.positions(view, "abba").empty());
  finder.waitForPreparation();
  EXPECT_EQ(finder.size(), kSongs.size());
  EXPECT_EQ(finder.positions(view, "abba"), std::vector<int>{5});
}

}  // namespace
}  // namespace libtest
