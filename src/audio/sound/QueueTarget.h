// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// QueueTarget: the length a device's server queue aims at. It starts short (a volume
// change is heard within about 40 ms) and, each time the server reports that it ran out
// of sound, grows by half its length up to a ceiling (40, 60, 90, 135, 200 ms), so a
// loaded machine settles within a few underruns at a queue that holds. Underruns within a second after a rise count as one: the longer queue needs
// that long to fill. A fixed length (MXL_PULSE_LATENCY_MS) never changes.
//
// streamRequestFor() turns a target into what the stream asks of the server (see there).
//
// Threads: one owner thread at a time (the device's watcher). Plain value, no locking.
#pragma once

#include <cstdint>

class QueueTarget {
 public:
  static constexpr unsigned kStartMs = 40;
  static constexpr unsigned kCeilingMs = 200;
  static constexpr std::int64_t kSettleMs = 1000;
  static constexpr unsigned kMinFixedMs = 5;
  // A deck's play cursor is a place in its half-second ring, behind the mix by the queue
  // (by 240 ms of the song for a 200 ms queue at +20 % pitch): no queue is longer than
  // the ceiling, so the heard sound stays well inside the ring.
  static constexpr unsigned kMaxFixedMs = kCeilingMs;

  // fixedMs 0 (or outside 5..200): adaptive from kStartMs.
  explicit QueueTarget(unsigned fixedMs = 0);
  // From MXL_PULSE_LATENCY_MS.
  static QueueTarget fromEnvironment();

  unsigned ms() const { return ms_; }
  bool atCeiling() const { return ms_ >= kCeilingMs; }
  // An underrun reported at `nowMs` (any steady clock in milliseconds): true when the
  // target grew (the caller then asks the server for the new length).
  bool onUnderrun(std::int64_t nowMs);

 private:
  unsigned ms_;
  bool adaptive_;
  bool risen_ = false;
  std::int64_t lastRiseMs_ = 0;
};

// What a playback stream asks of the server for a queue target, in bytes of 44100 Hz
// 16-bit stereo (whole frames): the whole target as the stream's latency, and the smallest
// refill the server may ask for, 5 ms. The server keeps (target - 2 * refill) / 2 in the
// device and the rest queued, and asks for a refill once the device took a piece of at
// least the refill size. A device that takes its whole part at once (the null sink) wakes
// the server and the audio thread once per part, so a larger refill wakes both MORE often
// (10 ms: 100 wake-ups a second at 40 ms against 68), a smaller one less (2.5 ms: 58), but
// 2.5 ms ran short twice as often as 5 ms with every core busy; 5 ms stays.
struct StreamRequest {
  std::uint32_t targetBytes;   // pa_buffer_attr.tlength
  std::uint32_t refillBytes;   // pa_buffer_attr.minreq
};
StreamRequest streamRequestFor(unsigned queueMs);
