// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/DeckTimer.h"


#include <system_error>

#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/ThreadPriority.h"

DeckTimer::DeckTimer(std::chrono::milliseconds period) : period_(period) {}

DeckTimer::~DeckTimer() { stop(); }

bool DeckTimer::start(Period onPeriod) {
  if (running()) return true;
  if (thread_.joinable()) thread_.join();  // ended by requestStop(); at most finishing a period
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&DeckTimer::run, this, std::move(onPeriod));
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void DeckTimer::stop() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    running_.store(false, std::memory_order_release);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DeckTimer::requestStop() { running_.store(false, std::memory_order_release); }

void DeckTimer::run(Period onPeriod) {
  // The deck timer refills the play buffers, so a late period is heard: it asks for a low
  // real-time priority; where the system does not grant it (no rtprio allowance), the
  // thread runs at normal priority.
  raiseOwnPriority(kDeckTimerPriority);
  // From here on the thread is real-time: in checked builds an allocation or a blocking
  // checked lock aborts (RealtimeCheck.h). The sleep below waits only for stop()'s store.
  const realtime::ScopedRealtime mark("deck timer");
  auto next = Clock::now() + period_;
  while (true) {
    {
      std::unique_lock<std::mutex> lock(wakeMutex_);
      // The mutex is held only around the wait itself: stop() takes it for one store.
      wake_.wait_until(lock, next, [this] { return !running(); });
    }
    if (!running()) return;
    // The next period is one period after this one really began: a late wake-up makes
    // one long period, not a long and a short one, and never a burst to catch up.
    next = Clock::now() + period_;
    onPeriod();
  }
}
