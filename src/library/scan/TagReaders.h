// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A few threads that read the tags of a scan's new songs while the walk lists the next
// folders, so the walk's file opens and tag reads overlap instead of following each other.
//
// The walk stores each new song as a record whose path is set, then hands its position over
// with add(); a reader opens the file relative to (a copy of) its folder's descriptor, reads
// its tag into that record in place (readTagAt) and touches nothing else of the list. The
// songs of one folder go over in batches: a batch holds a duplicate of the folder's
// descriptor (closed by the reader that reads the batch), the positions and where the file
// name starts in each path. At most a few batches wait at a time (add() waits for room), so
// few descriptors are open beside the walk's own.
//
// Threads: the object, add(), flush(), drain() and finish() belong to the walking thread (the
// scan worker, inside LibraryScanner::scan()). The reader threads are started by the first
// add() (none when the library already holds every song found) and joined by finish() or
// the destructor, so they never outlive the scan. A reader touches only the records of the
// batch it took (the fields readTagFrom writes, and it reads their path) and the queue
// below, under its mutex; the walk does not touch those records until drain() or finish()
// has returned, and does not let the list move in memory while batches are out (it calls
// drain() before the list grows past its capacity). After the cancel flag is set a reader
// reads no more files of its batch and notes the first position it left unread.
// When no thread starts, add() returns false and the walk reads the tag itself.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "library/SongRecord.h"

// readTag() for a file of an open folder: a file that does not open, is no regular file
// (O_NONBLOCK: a FIFO never blocks) or is too short has no tag, and its name becomes the
// artist. Any thread; touches only record's tag fields.
void readTagAt(int folderFd, const char* name, std::string_view path, SongRecord& record);

class TagReaders {
 public:
  // records: the walk's list of new songs (outlives the object). threads: how many readers
  // to start at most (0: none, every add() returns false).
  TagReaders(std::vector<SongRecord>& records, const std::atomic<bool>& cancelled, unsigned threads);
  ~TagReaders();  // finish()
  TagReaders(const TagReaders&) = delete;
  TagReaders& operator=(const TagReaders&) = delete;

  // The number of readers for a scan on this machine: min(3, cores - 1).
  static unsigned defaultThreads();

  // Walking thread. Hands over records[index] (path set, the file folderFd's entry whose
  // name starts at byte nameOffset of the path) to be read. False when no reader runs (none
  // could start, or duplicating folderFd failed): the caller reads the tag itself.
  bool add(int folderFd, std::size_t nameOffset, std::size_t index);
  // Walking thread. Hands over the songs added since the last flush; call it before the
  // walk leaves the folder they are in (it enters a subfolder or ends the listing).
  void flush();
  // Walking thread. Waits until every song handed over is read (or left after cancel).
  void drain();
  // Walking thread. flush(), drain(), then stops and joins the readers. Returns the first
  // position a reader left unread after cancel, or records.size() when none was left.
  std::size_t finish();

 private:
  struct Batch {
    int folderFd = -1;  // a duplicate, closed by the reader
    std::size_t nameOffset = 0;
    SongRecord* records = nullptr;  // the list's storage when the batch was handed over
    std::vector<std::size_t> positions;
  };
  bool start();
  void run();
  void read(const Batch& batch);

  std::vector<SongRecord>& records_;
  const std::atomic<bool>& cancelled_;
  unsigned wanted_;
  bool started_ = false;
  std::vector<std::thread> threads_;
  Batch pending_;  // walking thread only

  std::mutex mutex_;
  std::condition_variable work_;  // readers wait for a batch or the stop
  std::condition_variable room_;  // the walk waits for room in the queue or for no batch out
  std::deque<Batch> queue_;       // guarded by mutex_
  std::size_t reading_ = 0;       // batches taken and not yet done; guarded by mutex_
  bool stopping_ = false;         // guarded by mutex_
  std::size_t firstUnread_ = static_cast<std::size_t>(-1);  // guarded by mutex_
};
