// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// AnalysisPool: the background analysis. A few threads (the cores less one, at least
// one) at idle priority (SCHED_IDLE and nice 19) take song files from a queue, analyse
// each (SongAnalyser: one decode pass, every measure) and queue the rows for the UI
// thread, which stores them.
//
// Invariants:
//  1. add(), takeResults(), stop() and the destructor: the owner's thread (the UI thread).
//     progress(): any thread.
//  2. The queues (jobs, results) are guarded by one mutex, held only to move a job or a
//     row; a pool thread never holds it while it decodes. The audio and deck-timer
//     threads never touch the pool.
//  3. Thread crossing: a pool thread pushes a finished row into the results and, when
//     the results were empty, calls `ready` on its own thread. `ready` must only post to
//     the owner's thread (App posts a queued call to the UI thread's event loop), which
//     then calls takeResults(). Rows are values: they cross by move under the mutex.
//  4. A job for a song that has a row is first a check: the file's size and mtime are
//     compared with the row's; only a changed file (or an older analyser) is analysed.
//     Checks that pass count in no progress.
//  5. A path waits in the queue at most once.
//  6. stop() cancels the songs being analysed (within one block), drops the queue and
//     joins the threads; every row finished before stays in takeResults(). After stop()
//     add() does nothing.
//  7. Memory: per thread one SongAnalyser (under a megabyte), plus the queued rows (about
//     10 KB each) until the owner takes them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "analysis/SongAnalyser.h"
#include "analysis/SongAnalysis.h"

class AnalysisPool {
 public:
  struct Job {
    std::string path;
    bool hasRow = false;     // a row exists: check first (invariant 4)
    FileStamp stamp;         // the row's
    int analyser = 0;        // the row's
  };
  struct Progress {
    int done = 0;    // songs analysed since the pool was last idle
    int total = 0;   // songs to analyse in that run (grows as checks find changed files)
    bool busy() const { return done < total; }
  };

  // The cores less one, at least one.
  static int defaultThreadCount();

  AnalysisPool(int threads, std::function<void()> ready);
  ~AnalysisPool();   // stop()
  AnalysisPool(const AnalysisPool&) = delete;
  AnalysisPool& operator=(const AnalysisPool&) = delete;

  void add(std::vector<Job> jobs);
  std::vector<SongAnalysis> takeResults();
  Progress progress() const;
  void stop();

 private:
  void run();
  bool nextJob(Job& job);
  void finished(SongAnalysis row);

  const int threadCount_;
  std::function<void()> ready_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;                      // guarded by mutex_
  std::unordered_set<std::string> queued_;    // paths in jobs_ (guarded)
  std::vector<SongAnalysis> results_;         // guarded
  int running_ = 0;                           // jobs taken and not finished (guarded)
  std::atomic<int> done_{0};
  std::atomic<int> total_{0};
  std::atomic<bool> cancel_{false};
  bool stopped_ = false;                      // guarded
  std::vector<std::thread> threads_;          // owner thread only
};
