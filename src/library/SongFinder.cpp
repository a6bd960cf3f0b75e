// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/SongFinder.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

#include "library/FindText.h"
#include "library/LibraryView.h"

namespace {

// Background work gives way to everything else of the machine.
void lowerToIdlePriority() {
  // SCHED_IDLE accepts only static priority 0, hence the zeroed param; if the call fails, the
  // worker simply keeps its normal priority.
  sched_param param{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

}  // namespace

SongFinder::SongFinder(std::function<void()> prepared) : prepared_(std::move(prepared)) {}

SongFinder::~SongFinder() { cancelAndJoin(); }

void SongFinder::cancelAndJoin() {
  cancel_.store(true, std::memory_order_relaxed);
  if (worker_.joinable()) worker_.join();
  // Reset only after the join: earlier, a running worker could miss the request; left set, it
  // would stop the next one.
  cancel_.store(false, std::memory_order_relaxed);
}

void SongFinder::libraryChanged(const SongDatabase& store) {
  cancelAndJoin();
  ready_ = false;
  index_ = FindIndex();
  // A worker that passed its last cancel check before the join has still set done_; clearing it
  // keeps takePrepared() from adopting that outdated index.
  done_.store(false, std::memory_order_relaxed);
  // Crossing: the worker owns `texts` and writes pending_ only; done_ is set last.
  worker_ = std::thread([this, texts = copyFindTexts(store)] {
    lowerToIdlePriority();
    FindIndex index = FindIndex::prepare(texts, &cancel_);
    if (cancel_.load(std::memory_order_relaxed)) return;
    pending_ = std::move(index);
    done_.store(true, std::memory_order_release);
    if (prepared_) prepared_();
  });
}

bool SongFinder::takePrepared() {
  if (!done_.load(std::memory_order_acquire)) return false;
  // The worker may still be inside prepared_ here, so a callback that waits for the UI thread
  // would deadlock.
  if (worker_.joinable()) worker_.join();
  done_.store(false, std::memory_order_relaxed);
  index_ = std::move(pending_);
  pending_ = FindIndex();
  ready_ = true;
  return true;
}

void SongFinder::waitForPreparation() {
  if (worker_.joinable()) worker_.join();
  takePrepared();
}

std::vector<int> SongFinder::positions(const LibraryView& view, std::string_view typed) {
  // Empty here means not ready, which a caller can tell from no match only through isReady().
  if (!ready_) return {};
  index_.mark(findWords(typed), marks_);
  return view.positionsOfMarked(marks_);
}
