// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckTimer: the periodic timer that drives a playing deck.
//
// A deck timer owns one std::thread that wakes every period (100 ms by default) on
// std::chrono::steady_clock with sleep_until: each period begins one period after the
// previous one began. A wake-up that comes late makes that one period longer; the next is
// not shortened to catch up (the engine goes by the play cursor, not by the clock).
// The thread asks for a low real-time priority (SCHED_FIFO) and runs at normal priority
// where the system does not allow it. It is marked real-time as "deck timer"
// (audio/sound/RealtimeCheck.h): in checked builds a period that allocates or takes a
// blocking checked lock aborts, so a period must do neither.
//
// Threads:
//  - start(), stop(), running() and the destructor are called on the owner's thread (the UI
//    thread of the deck). They are not safe to call from two threads at once.
//  - The period callback runs on the timer's own thread. It must never wait for the UI
//    thread nor allocate (it may raise a flag for it, see WakeSignal.h); that is what
//    makes stop() safe: stop() waits for a running period to finish, and a period
//    always finishes on its own.
//  - requestStop() is the one call a period may make on its own timer: no further period
//    starts after the running one returns. It never waits.
//
// A test may derive from it to refuse start() (a timer that cannot be created).
// Ownership: the timer owns its thread; the callback is copied in at start() and released
// when the thread has ended.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class DeckTimer {
 public:
  using Period = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  explicit DeckTimer(std::chrono::milliseconds period = std::chrono::milliseconds(100));
  virtual ~DeckTimer();  // stop()
  DeckTimer(const DeckTimer&) = delete;
  DeckTimer& operator=(const DeckTimer&) = delete;

  // Owner thread. Starts the periods; the first runs one period from now. A timer that
  // is already running is left running and true is returned. Returns false (and runs
  // nothing) when the thread cannot be created. A thread that ended by requestStop() is
  // joined first.
  virtual bool start(Period onPeriod);

  // Owner thread, never from inside a period. Afterwards no period runs: a period that is
  // running when stop() is called is waited for. Harmless when not running.
  virtual void stop();

  // Timer thread, from inside a period: no further period after this one. Never waits.
  virtual void requestStop();

  // Any thread: true from start() until stop() or requestStop().
  bool running() const { return running_.load(std::memory_order_acquire); }

  std::chrono::milliseconds period() const { return period_; }

 private:
  void run(Period onPeriod);

  const std::chrono::milliseconds period_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::mutex wakeMutex_;           // guards nothing but the sleep of the timer thread
  std::condition_variable wake_;   // cuts the sleep short when stop() is called
};
