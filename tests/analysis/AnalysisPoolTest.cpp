// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The background pool and the library over it: every song analysed once, unchanged files
// only checked, changed ones analysed again, a stop that keeps what was finished, and the
// analysis at load that a second start finds in the store.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "AnalysisFixtures.h"
#include "TempFolder.h"
#include "analysis/AnalysisLibrary.h"
#include "analysis/AnalysisPool.h"
#include "analysis/SongMeasures.h"

using analysisfixtures::fixture;

namespace {

// Takes the pool's rows until `count` have come (or a minute has passed).
std::vector<SongAnalysis> collect(AnalysisPool& pool, std::size_t count) {
  // May hold more than `count` rows, since one takeResults() can hand over several, or fewer after
  // the minute is up, so callers check the size before they index. A count of 0 returns at once
  // and takes nothing from the pool.
  std::vector<SongAnalysis> rows;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (rows.size() < count && std::chrono::steady_clock::now() < until) {
    for (SongAnalysis& row : pool.takeResults()) rows.push_back(std::move(row));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return rows;
}

// Leaves hasRow, stamp and analyser at their defaults. A test that wants the file checked against
// an earlier row fills in all three.
AnalysisPool::Job jobFor(const std::string& path) {
  AnalysisPool::Job job;
  job.path = path;
  return job;
}

// Keeps one entry per notice, so a song stored twice appears twice and the size counts stores, not
// songs. The vector has no lock: the tests read it on the thread that calls the library, right
// after the call that stores a row.
struct Listener : AnalysisListener {
  std::vector<std::string> told;
  void analysisStored(const std::string& path) override { told.push_back(path); }
};

}  // namespace

TEST(AnalysisPool, EverySongIsAnalysedOnceAndTheOwnerIsToldRowsWait) {
  // Atomic because the callback may run on the pool's threads, and declared before the pool so
  // that it is still there while the pool shuts down.
  std::atomic<int> ready{0};
  AnalysisPool pool(2, [&] { ready.fetch_add(1); });
  const std::vector<std::string> names = {"pink12.mp3", "pink7.mp3", "tone_quiet.mp3", "hard.mp3"};
  std::vector<AnalysisPool::Job> jobs;
  for (const auto& name : names) jobs.push_back(jobFor(fixture(name)));
  jobs.push_back(jobFor(fixture("pink12.mp3")));   // a path waits once
  pool.add(std::move(jobs));
  // Waits for the four names, not the five jobs. Waiting for five would last the whole minute, as
  // the repeated path gives no second row.
  const std::vector<SongAnalysis> rows = collect(pool, names.size());
  ASSERT_EQ(rows.size(), names.size());
  // Four rows alone would not prove four songs: if one file came twice in place of another, the
  // set would hold only three paths.
  std::set<std::string> paths;
  for (const SongAnalysis& row : rows) {
    paths.insert(row.path);
    EXPECT_TRUE(row.analysable);
    EXPECT_EQ(row.analyser, kAnalyserVersion);
  }
  EXPECT_EQ(paths.size(), names.size());
  // One call is enough here, because rows that finish close together may be taken with a single
  // takeResults().
  EXPECT_GE(ready.load(), 1);
  const AnalysisPool::Progress progress = pool.progress();
  EXPECT_EQ(progress.done, 4);
  EXPECT_EQ(progress.total, 4);
  EXPECT_FALSE(progress.busy());
}

TEST(AnalysisPool, UnchangedFilesAreOnlyCheckedAndChangedOnesAnalysedAgain) {
  TempFolder folder("analysis-pool");
  folder.write("a.mp3", TempFolder::readFile(fixture("pink12.mp3")));
  folder.write("b.mp3", TempFolder::readFile(fixture("pink7.mp3")));
  const FileStamp a = stampOf(folder.file("a.mp3"));
  FileStamp b = stampOf(folder.file("b.mp3"));
  // One second in nanoseconds, enough to make the stamp differ from the file's.
  b.mtimeNs -= 1000000000;   // the row was made of an older b.mp3
  // A single thread makes the order of the rows the order of the jobs, which the checks on rows[0]
  // to rows[2] need.
  AnalysisPool pool(1, nullptr);
  std::vector<AnalysisPool::Job> jobs;
  for (const auto& [name, stamp, analyser] :
       {std::tuple{"a.mp3", a, kAnalyserVersion}, std::tuple{"b.mp3", b, kAnalyserVersion},
        std::tuple{"c.mp3", a, kAnalyserVersion - 1}}) {
    AnalysisPool::Job job = jobFor(folder.file(name));
    // These three fields describe the row the store already has. The pool compares them with the
    // file and the current analyser, and skips the song if nothing differs, as for a.mp3.
    job.hasRow = true;
    job.stamp = stamp;
    job.analyser = analyser;
    jobs.push_back(job);
  }
  jobs.push_back(jobFor(fixture("tone_quiet.mp3")));   // one thread in order: comes last
  // Has to be written before add(), since the worker may reach the job at any time after it.
  // Building the job above needed only the path.
  folder.write("c.mp3", TempFolder::readFile(fixture("hard.mp3")));
  pool.add(std::move(jobs));
  const std::vector<SongAnalysis> rows = collect(pool, 3);
  // tone_quiet.mp3 was queued last on the only thread, so once its row is here a.mp3 has been
  // dealt with, and a row for it would have shown up in this count.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].path, folder.file("b.mp3"));   // changed since its row
  EXPECT_EQ(rows[1].path, folder.file("c.mp3"));   // an older analyser's row
  EXPECT_EQ(rows[2].path, fixture("tone_quiet.mp3"));
  EXPECT_EQ(pool.progress().total, 3);            // the check that passed counts nowhere
}

TEST(AnalysisPool, StopEndsAtOnceAndKeepsTheRowsFinishedBefore) {
  AnalysisPool pool(2, nullptr);
  std::vector<AnalysisPool::Job> jobs;
  TempFolder folder("analysis-stop");
  // Each copy gets its own name because the pool queues a path only once. Twelve jobs of the same
  // path would shrink to one.
  for (int i = 0; i < 12; ++i) {
    const std::string name = "song" + std::to_string(i) + ".mp3";
    folder.write(name, TempFolder::readFile(fixture("fade.mp3")));
    jobs.push_back(jobFor(folder.file(name)));
  }
  pool.add(std::move(jobs));
  collect(pool, 0);
  // Gives the two threads time to get into their songs, so that stop() meets work under way as
  // well as songs still waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  pool.stop();
  const std::vector<SongAnalysis> rows = pool.takeResults();
  // Fails if stop() worked through the queue first. No rows at all is also a valid result, when
  // the stop came before any song was finished.
  EXPECT_LT(rows.size(), 12u);
  for (const SongAnalysis& row : rows) EXPECT_NEAR(row.durationS, 50.0, 0.1);   // whole rows only
  pool.add({jobFor(fixture("pink12.mp3"))});   // stopped: does nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(pool.takeResults().empty());
}

TEST(AnalysisLibrary, ALoadAnalysesASongAtOnceAndTheNextStartFindsItsRow) {
  TempFolder folder("analysis-library");
  const std::string song = fixture("pink12.mp3");
  {
    // The inner block closes this library before the next one opens, so the row found below must
    // come from the file and not from memory.
    AnalysisLibrary library(folder.path(), false, nullptr, 1);
    EXPECT_EQ(library.open(), AnalysisStore::Opening::Created);
    // find() only looks for a row and never starts an analysis, so a new store has nothing to
    // give.
    EXPECT_FALSE(library.find(song));
    Listener listener;
    library.addListener(&listener);
    const SongAnalysis row = library.analyseForLoad(song);
    EXPECT_TRUE(row.analysable);
    // The notice has come by the time analyseForLoad returns, so no wait is needed.
    EXPECT_EQ(listener.told, std::vector<std::string>{song});
    // The listener is declared after the library and destroyed before it, so it must be taken off
    // first or the library would keep a dangling pointer.
    library.removeListener(&listener);
  }
  AnalysisLibrary library(folder.path(), false, nullptr, 1);
  EXPECT_EQ(library.open(), AnalysisStore::Opening::Opened);
  const std::optional<SongAnalysis> found = library.find(song);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->waveform.columns.size(), static_cast<std::size_t>(WaveformSummary::kColumns));
  EXPECT_NEAR(found->integratedLufs, -23.0, 0.2);
}

TEST(AnalysisLibrary, ThePoolsRowsAreStoredAndToldAndAReadOnlyLibraryWritesNothing) {
  TempFolder folder("analysis-library-pool");
  {
    std::atomic<int> ready{0};
    AnalysisLibrary library(folder.path(), false, [&] { ready.fetch_add(1); }, 2);
    library.open();
    Listener listener;
    library.addListener(&listener);
    library.analyseSongs({fixture("pink7.mp3"), fixture("hard.mp3")});
    // The test polls in place of an owner that waits for the callback: it calls takeResults()
    // until both songs are told, or for a minute at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (listener.told.size() < 2 && std::chrono::steady_clock::now() < until) {
      library.takeResults();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(listener.told.size(), 2u);
    EXPECT_TRUE(library.find(fixture("hard.mp3")));
    library.removeListener(&listener);
  }
  TempFolder readOnly("analysis-library-ro");
  AnalysisLibrary library(readOnly.path(), true, nullptr, 1);
  // There is no file yet and a read-only library may not create one, so there is no store to open.
  // A load still analyses the song.
  EXPECT_EQ(library.open(), AnalysisStore::Opening::Unavailable);
  library.analyseSongs({fixture("pink7.mp3")});   // no pool read-only
  EXPECT_FALSE(library.progress().busy());
  EXPECT_TRUE(library.analyseForLoad(fixture("pink7.mp3")).analysable);
  EXPECT_TRUE(library.find(fixture("pink7.mp3")));   // kept in memory
  EXPECT_EQ(access(readOnly.file(AnalysisStore::kFileName).c_str(), F_OK), -1);
  // The first folder has a store from the block above, so the same read-only flag now gives
  // ReadOnly instead of Unavailable.
  AnalysisLibrary reopened(folder.path(), true, nullptr, 1);
  EXPECT_EQ(reopened.open(), AnalysisStore::Opening::ReadOnly);
  EXPECT_TRUE(reopened.find(fixture("pink7.mp3")));
}

// A file that changed since its row is analysed again when a deck loads it; a file that
// did not is not (its row comes from the store).
TEST(AnalysisLibrary, ALoadOfAChangedFileAnalysesItAgain) {
  TempFolder folder("analysis-changed");
  const std::string song = folder.file("song.mp3");
  folder.write("song.mp3", TempFolder::readFile(fixture("pink12.mp3")));
  AnalysisLibrary library(folder.path(), false, nullptr, 1);
  library.open();
  Listener listener;
  library.addListener(&listener);
  EXPECT_NEAR(library.analyseForLoad(song).integratedLufs, -23.0, 0.2);
  EXPECT_NEAR(library.analyseForLoad(song).integratedLufs, -23.0, 0.2);
  EXPECT_EQ(listener.told.size(), 1u);   // the second load found the row current
  folder.write("song.mp3", TempFolder::readFile(fixture("pink7.mp3")));
  // The first entry is the access time, the second the modification time. A fixed moment in the
  // past makes the stamp differ even if both writes fall within one tick of the file system's
  // clock.
  timespec times[2] = {{0, UTIME_NOW}, {1700000000, 0}};   // another modification time
  ASSERT_EQ(utimensat(AT_FDCWD, song.c_str(), times, 0), 0);
  // The two songs lie 5 LU apart (-23 and -18), far beyond the tolerance of 0.2, so the old row
  // could not pass for the new one.
  EXPECT_NEAR(library.analyseForLoad(song).integratedLufs, -18.0, 0.2);
  EXPECT_EQ(listener.told.size(), 2u);
  EXPECT_NEAR(library.find(song)->integratedLufs, -18.0, 0.2);
  library.removeListener(&listener);
}
