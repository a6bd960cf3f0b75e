// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// PulseDriver: one opened device on the PulseAudio server: a connection of its own and
// ONE playback stream at 44100 Hz, 16-bit stereo, named for the server's mixer, whose
// write callback (on the connection's main-loop thread, the device's audio thread) mixes
// straight into the server's memory block. Internal to the pulse backend.
//
// A watcher thread of the driver looks after the stream every 100 ms:
//   - The server went away (the context failed) or the device did (the stream failed,
//     the sink is gone): the stream and connection are dropped and one line goes to
//     standard error. Nothing is mixed meanwhile, so every buffer's cursor stands where
//     the last heard frame left it and the decks stand still. Every second the watcher
//     tries again: the server back, the same sink is opened again and playback goes on
//     from where it stood. A sink that has not come back with its server after three
//     tries is replaced by the default output (said on standard error); a device lost
//     while the server stayed is waited for.
//   - Underruns: the queue target grows by steps (QueueTarget), the new length is asked
//     for from the server.
//   - Real-time scheduling is asked for the audio thread (ThreadPriority), once for each
//     main-loop thread, from the watcher so the audio thread never waits for D-Bus.
//
// Threads and crossings: start()/stop() on the owner thread; the watcher runs between
// them and is the only other thread that touches the connection and stream (under the
// main-loop lock). The audio thread shares only atomics with it: the failure flags it
// sets from the state callbacks, the underrun count, the reported latency and its own
// thread id. A new main-loop thread starts only after the old one was joined, so mix()
// still runs on one thread at a time.
#pragma once

#include <pulse/pulseaudio.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/sound/DeviceDriver.h"
#include "audio/sound/QueueTarget.h"

class PulseConnection;

class PulseDriver final : public DeviceDriver {
 public:
  // `sink`: the server's sink name; "" follows the default output.
  explicit PulseDriver(std::string sink);
  ~PulseDriver() override;

  bool start(VoiceMixer& mixer, const std::string& streamName) override;
  void stop() override;
  unsigned underruns() const override { return underruns_.load(std::memory_order_relaxed); }
  SoundLink link() const override { return link_.load(std::memory_order_acquire); }
  unsigned latencyMs() const override;
  unsigned fallbacks() const override { return fallbacks_.load(std::memory_order_relaxed); }

 private:
  bool open(std::unique_ptr<PulseConnection> connection, const std::string& sink);
  bool connectStream(const std::string& sink);
  void drop();
  void watch();
  void checkStream();
  void lose(SoundLink why);
  void tryAgain();
  void adaptQueue();
  void raisePriority();
  pa_buffer_attr bufferAttributes() const;

  // Main-loop thread (the audio thread), with the main-loop lock held by libpulse.
  static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
  static void onUnderflow(pa_stream* stream, void* self);
  static void onState(pa_stream* stream, void* self);
  void write(pa_stream* stream, std::size_t bytes);

  std::string sink_;         // watcher after start(): "" once fallen back to the default
  std::string streamName_;
  VoiceMixer* mixer_ = nullptr;
  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_ = nullptr;
  QueueTarget queue_;
  unsigned underrunsSeen_ = 0;
  pid_t prioritisedThread_ = 0;
  int triesWithoutSink_ = 0;

  std::atomic<SoundLink> link_{SoundLink::Up};
  std::atomic<bool> streamFailed_{false};
  std::atomic<unsigned> underruns_{0};
  std::atomic<unsigned> fallbacks_{0};
  std::atomic<std::uint64_t> latencyUs_{0};
  std::atomic<pid_t> audioThread_{0};

  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;   // under wakeMutex_
  std::thread watcher_;
};
