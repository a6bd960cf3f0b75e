// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// WakeSignal: "something to show" from the deck timers' threads to the UI thread, raised
// without allocating and without waiting. It is an atomic flag and an eventfd: raise()
// sets the flag and, when it was not set yet, adds one to the eventfd's counter; the UI
// thread's event loop watches fd() (a QSocketNotifier of the decks' refresh tick), and
// take() empties the counter and answers whether the flag was set. Raises that come
// before the UI thread takes them are taken together and write to the eventfd once, so
// the UI thread wakes once and reads the latest views.
//
// Threads: raise() from any thread, also a real-time one (one atomic exchange and at
// most one write(2) to a non-blocking eventfd). take() and fd() on the watching thread
// only.
// Where no eventfd can be made (no descriptor left), fd() is -1: the watcher then polls
// take() on a timer of its own.
// Ownership: the object owns its descriptor; it must outlive every thread that raises it.
#include <atomic>

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Any thread. Never allocates, never waits.
  void raise();
  // The watching thread: true when raise() was called since the last take().
  bool take();
  // The descriptor that becomes readable on raise(); -1 when none could be made.
  int fd() const { return fd_; }

 private:
  const int fd_;
  std::atomic<bool> raised_{false};
};
