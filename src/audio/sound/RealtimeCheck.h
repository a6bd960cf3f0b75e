// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Real-time discipline of the audio threads (each device's mixer thread, marked by its
// backend) and of the deck timers (DeckTimer marks its thread "deck timer").
//
// A thread marks itself real-time with markThisThreadRealtime() (or a ScopedRealtime).
// In builds with MIXTREL_RT_CHECKS (Debug and sanitizer builds) a marked thread that
//   - allocates through the global operator new (any form), or
//   - takes a blocking lock through lockChecked() / CheckedMutex::lock()
// aborts at once with a message on standard error naming the thread and the offence.
// try-locks are allowed. Without MIXTREL_RT_CHECKS the marks are kept (isRealtimeThread()
// still answers) but nothing aborts, and operator new is the library's own.
//
// Threads: every function acts on the calling thread only; any thread may call them.
#pragma once

#include <mutex>

namespace realtime {

// True in builds where the checks abort (MIXTREL_RT_CHECKS).
bool checksEnabled();

// Marks the calling thread real-time under `name` (a string literal: kept by pointer).
void markThisThreadRealtime(const char* name);
// Removes the mark of the calling thread.
void unmarkThisThread();
bool isRealtimeThread();

// Reports a blocking operation about to happen on the calling thread: aborts with
// `what` in the message when the thread is marked and the checks are enabled.
void noteBlocking(const char* what);

// Temporarily allows allocation on a marked thread (start-up work of an audio thread
// before its first block, never inside a block). Nests.
class AllowAllocation {
 public:
  AllowAllocation();
  ~AllowAllocation();
  AllowAllocation(const AllowAllocation&) = delete;
  AllowAllocation& operator=(const AllowAllocation&) = delete;
};

// Marks the calling thread for the lifetime of the object and restores the previous
// state afterwards.
class ScopedRealtime {
 public:
  explicit ScopedRealtime(const char* name);
  ~ScopedRealtime();
  ScopedRealtime(const ScopedRealtime&) = delete;
  ScopedRealtime& operator=(const ScopedRealtime&) = delete;

 private:
  const char* previous_;
};

// A std::mutex whose blocking lock() is checked; try_lock() never is.
class CheckedMutex {
 public:
  void lock() {
    noteBlocking("a blocking mutex lock");
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace realtime
