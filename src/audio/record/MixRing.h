// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// MixRing: a fixed single-producer single-consumer ring of interleaved 16-bit stereo
// frames, between a device's audio thread (the producer) and a recorder's writer thread
// (the consumer). All memory is allocated by the constructor; push and pop never
// allocate, lock or wait.
//
// Threads: push() on one producer thread at a time, pop() on one consumer thread at a
// time; the counters from any thread. The crossing is the two frame counters: the
// producer copies frames and then publishes its counter (release); the consumer reads it
// (acquire), copies out and then publishes its own counter (release), which frees the
// room for the producer (acquire).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class MixRing {
 public:
  explicit MixRing(std::size_t capacityFrames);   // pre: capacityFrames > 0
  MixRing(const MixRing&) = delete;
  MixRing& operator=(const MixRing&) = delete;

  // Copies all `frames` frames (2 * frames samples) in, or nothing and false when the
  // ring has less room than that.
  bool push(const std::int16_t* samples, std::size_t frames) noexcept;
  // Copies up to maxFrames of the oldest frames out; returns how many.
  std::size_t pop(std::int16_t* out, std::size_t maxFrames) noexcept;

  std::size_t capacity() const { return capacity_; }
  // Frames pushed and not yet popped (exact on either side, a snapshot elsewhere).
  std::size_t size() const;

 private:
  const std::size_t capacity_;
  const std::unique_ptr<std::int16_t[]> samples_;
  alignas(64) std::atomic<std::uint64_t> written_{0};   // frames ever pushed
  alignas(64) std::atomic<std::uint64_t> read_{0};      // frames ever popped
};
