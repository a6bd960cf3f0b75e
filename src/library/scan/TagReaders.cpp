// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/scan/TagReaders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "library/Tags.h"

namespace {

constexpr unsigned kMostThreads = 3;   // beside the walking thread
constexpr std::size_t kBatchSongs = 32;  // a folder's songs per batch
constexpr std::size_t kQueuedBatchesPerThread = 2;

}  // namespace

void readTagAt(int folderFd, const char* name, std::string_view path, SongRecord& record) {
  const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A failed open passes its negative descriptor on, so the record is still filled in from the
  // path.
  readTagFrom(fd, path, record);
  if (fd >= 0) ::close(fd);
}

TagReaders::TagReaders(std::vector<SongRecord>& records, const std::atomic<bool>& cancelled, unsigned threads)
    : records_(records), cancelled_(cancelled), wanted_(threads) {}

TagReaders::~TagReaders() { finish(); }

unsigned TagReaders::defaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 for an unknown count; testing for it first keeps the
  // unsigned subtraction from wrapping. Two cores give 1 reader, eight give 3.
  return cores <= 1 ? 0 : std::min(kMostThreads, cores - 1);
}

bool TagReaders::start() {
  // Set even when no thread starts, so later add() calls do not try again.
  started_ = true;
  for (unsigned i = 0; i < wanted_; ++i) {
    try {
      threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      break;  // the readers that did start do the work; none: the walk reads itself
    }
  }
  return !threads_.empty();
}

bool TagReaders::add(int folderFd, std::size_t nameOffset, std::size_t index) {
  if (!started_) start();
  if (threads_.empty()) return false;
  // Only a batch's first song sets the descriptor and the name offset; later ones share them, so a
  // batch must not span two folders.
  if (pending_.folderFd < 0) {
    pending_.folderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (pending_.folderFd < 0) return false;
    pending_.nameOffset = nameOffset;
  }
  pending_.positions.push_back(index);
  if (pending_.positions.size() >= kBatchSongs) flush();
  return true;
}

void TagReaders::flush() {
  if (pending_.folderFd < 0) return;
  pending_.records = records_.data();
  {
    std::unique_lock lock(mutex_);
    // Crossing to the readers: the records of the batch were written above this line and
    // are not touched again by the walk until drain() or finish().
    room_.wait(lock, [this] { return queue_.size() < kQueuedBatchesPerThread * threads_.size(); });
    queue_.push_back(std::move(pending_));
  }
  work_.notify_one();
  // Moving a Batch merely copies its folderFd, so without this reset the next add() would reuse a
  // descriptor that a reader closes.
  pending_ = Batch{};
}

void TagReaders::drain() {
  flush();
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: reading_ counts batches already taken out whose records are
  // still being written.
  room_.wait(lock, [this] { return queue_.empty() && reading_ == 0; });
}

std::size_t TagReaders::finish() {
  if (!threads_.empty()) {
    drain();
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }
  // firstUnread_ starts at the largest size_t, so the minimum is the list size when no reader
  // stopped early. No reader runs at this point, so no lock is needed.
  return std::min(firstUnread_, records_.size());
}

// Reader thread: takes batches until the walk stops the readers and the queue is empty.
void TagReaders::run() {
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The wait ends with an empty queue only on a stop, so batches still queued are taken before
      // the thread leaves.
      if (queue_.empty()) return;
      batch = std::move(queue_.front());
      queue_.pop_front();
      // Counted under the same lock as the removal, so drain() cannot see an empty queue and a
      // zero count while this batch is out.
      ++reading_;
    }
    room_.notify_one();
    read(batch);
    ::close(batch.folderFd);
    {
      const std::lock_guard lock(mutex_);
      --reading_;
    }
    room_.notify_one();
  }
}

void TagReaders::read(const Batch& batch) {
  for (const std::size_t position : batch.positions) {
    if (cancelled_.load(std::memory_order_relaxed)) {
      const std::lock_guard lock(mutex_);
      // Readers may stop in any order, so the smallest position is kept.
      firstUnread_ = std::min(firstUnread_, position);
      return;
    }
    SongRecord& record = batch.records[position];
    const std::string_view path(record.path, ::strnlen(record.path, sizeof record.path));
    readTagAt(batch.folderFd, record.path + batch.nameOffset, path, record);
  }
}
