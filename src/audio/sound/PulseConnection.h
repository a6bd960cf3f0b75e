// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// PulseConnection: a context of the PulseAudio client library on a threaded main loop
// of its own, named as Mixtrel for the server. Internal to the pulse backend.
//
// All waits poll with a deadline, so a server that never answers cannot hang the caller.
// failed() turns true, on the main-loop thread, when the context fails or ends (the
// server went away); any thread may read it.
//
// Threads: connect(), the waits and close() on one owner thread at a time (never the
// main-loop thread). lock()/unlock() around every call into the context or its streams
// from other threads, as the threaded main loop requires.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class PulseConnection {
 public:
  PulseConnection() = default;
  ~PulseConnection() { close(); }
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Connects (no autospawn); true once the context is ready (3 s at most).
  bool connect();

  // Polls `state` (1 done, 0 pending, -1 failed) under the main-loop lock for 3 s at most.
  template <typename F>
  bool waitFor(F state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      lock();
      const int s = state();
      unlock();
      if (s != 0) return s > 0;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Waits for `op` to end and releases it; false for a null or unfinished operation
  // (cancelled then: its callback never runs afterwards).
  bool finish(pa_operation* op);

  // True when the server has a sink of that name (the wait as above).
  bool hasSink(const std::string& name);

  void lock() { pa_threaded_mainloop_lock(loop_); }
  void unlock() { pa_threaded_mainloop_unlock(loop_); }
  pa_context* context() const { return context_; }
  bool failed() const { return failed_.load(std::memory_order_acquire); }

  // Disconnects and stops the main-loop thread (joins it). Idempotent.
  void close();

 private:
  static void onState(pa_context* context, void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool started_ = false;
  std::atomic<bool> failed_{false};
};
