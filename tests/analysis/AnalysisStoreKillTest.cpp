// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// Data/Analysis.db under a kill: a child process writes and is killed with SIGKILL at some
// moment of its writes. Not in the ThreadSanitizer run (it forks).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "analysis/AnalysisStore.h"

namespace {

SongAnalysis sampleRow(const std::string& path, double lufs) {
  SongAnalysis row;
  row.path = path;
  row.size = 123456;
  row.analyser = 1;
  row.analysable = true;
  row.durationS = 241.5;
  row.integratedLufs = lufs;
  row.truePeakDbtp = -0.75;
  row.tailShortTermLufs.assign(300, -12.5f);
  row.waveform.columns.assign(WaveformSummary::kColumns, WaveformSummary::Column{120, 60});
  return row;
}

}  // namespace

// A child writes batches of rows, each batch one value for all its songs; it is killed
// at some moment of its writes. The store opens as it was, and each batch is whole.
TEST(AnalysisStore, AKillAtAnyMomentOfAWriteLeavesTheStoreConsistent) {
  TempFolder folder("analysis-kill");
  constexpr int kSongs = 40;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      AnalysisStore store(folder.path());
      store.open(false);
      for (int value = 1;; ++value) {
        std::vector<SongAnalysis> rows;
        for (int i = 0; i < kSongs; ++i) rows.push_back(sampleRow("/m/" + std::to_string(i) + ".mp3", -value));
        store.write(rows);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    AnalysisStore store(folder.path());
    const AnalysisStore::Opening opening = store.open(false);
    EXPECT_TRUE(opening == AnalysisStore::Opening::Opened || opening == AnalysisStore::Opening::Created);
    const std::vector<SongAnalysis> rows = store.readAll();
    if (rows.empty()) continue;   // killed before its first commit
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSongs));
    for (const SongAnalysis& row : rows) EXPECT_EQ(row.integratedLufs, rows[0].integratedLufs);
  }
  EXPECT_TRUE(TempFolder::readFile(folder.file(std::string(AnalysisStore::kFileName) + ".damaged")).empty());
}
