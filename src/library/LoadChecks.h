// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The checks that opening a library makes, and the threads that run them while the main
// window already shows the library (SongDatabase.h, "Record storage and the start-up
// checks"). Each check only reads: it reports what the owner must change (records to
// repair, index texts to end, an index to reject, a path order to restore), and the owner
// applies that on its own thread once the checks have ended.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "library/SongRecord.h"

// What the check of records [from, to) found: the records that SongRecord::repair would
// change, and whether the paths, as repaired, are in the text order (record from is also
// compared with record from - 1).
struct RecordFindings {
  std::vector<std::uint32_t> repairs;
  bool inPathOrder = true;
};
RecordFindings checkRecords(const SongRecord* records, std::size_t from, std::size_t to);

// What the check of an index of count records found: valid when every record number
// 0 .. count-1 stands exactly once and the texts, as ended inside their fields, are in the
// text order; repairs are the entries whose text lacks its terminator.
struct IndexFindings {
  bool valid = true;
  std::vector<std::uint32_t> repairs;
};
template <class Entry>
IndexFindings checkIndex(const Entry* entries, std::size_t count);

// Runs a set of jobs, each on a thread of its own, and calls `finished` on the last
// thread once all have ended. start() and wait() belong to the owner's thread; done()
// may be asked from any thread. After wait() (or done() true) every job's writes are
// visible to the caller.
class CheckThreads {
 public:
  CheckThreads() = default;
  ~CheckThreads() { wait(); }
  CheckThreads(const CheckThreads&) = delete;
  CheckThreads& operator=(const CheckThreads&) = delete;

  void start(std::vector<std::function<void()>> jobs, std::function<void()> finished);
  bool started() const { return coordinator_.joinable(); }
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Waits for every job and the finished call; nothing when none were started.
  void wait() {
    if (coordinator_.joinable()) coordinator_.join();
  }

 private:
  std::thread coordinator_;
  std::atomic<bool> done_{false};
};
