// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The one use of the database from two threads: the scan worker asks containsPath() while
// the UI thread goes on showing, finding and selecting songs and setting cue points.
// Run under ThreadSanitizer too (label tsan).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LibraryFixture.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

using ScanWorkerTest = LibraryTest;

TEST_F(ScanWorkerTest, ContainsPathBesideTheUserInterfaceThread) {
  std::vector<Song> songs;
  for (int i = 0; i < 300; ++i)
    songs.push_back({"/m/" + std::to_string(1000 + i) + ".mp3", "Artist " + std::to_string(i % 17)});
  writeLibrary(songs);
  SongDatabase db(data_.string());
  LibraryView view(db);
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  view.setSortKey("Artist");

  std::atomic<int> found{0};
  std::thread worker([&] {
    for (int round = 0; round < 20; ++round)
      for (const Song& s : songs) {
        if (db.containsPath(s.path)) found.fetch_add(1, std::memory_order_relaxed);
        if (db.containsPath(s.path + ".new")) found.fetch_add(1000000, std::memory_order_relaxed);
      }
  });
  int shown = 0;
  for (int round = 0; round < 20; ++round) {
    for (int p = 0; p < db.count(); ++p) shown += db.record(view.recordNumberAt(p)).artistText().size() > 0;
    view.findArtist("Artist 1");
    view.selectByPath("/m/1100.mp3");
    view.setCurrent(round);
    EXPECT_TRUE(db.setCuePosition(round, round * 10));
    (void)view.copyCurrent();
  }
  worker.join();
  EXPECT_EQ(found.load(), 20 * 300);
  EXPECT_EQ(shown, 20 * 300);
}

}  // namespace
}  // namespace libtest
