// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/record/MixRing.h"

#include <algorithm>
#include <cstring>

namespace {
// Two counters that only grow describe the ring: their difference is the fill level, their
// remainder by the capacity the place in the buffer. A full ring therefore differs from an empty
// one without a spare slot.
constexpr std::size_t kChannels = 2;
}

MixRing::MixRing(std::size_t capacityFrames)
    : capacity_(capacityFrames), samples_(new std::int16_t[capacityFrames * kChannels]()) {}

bool MixRing::push(const std::int16_t* samples, std::size_t frames) noexcept {
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  // A pop running meanwhile can only add room, so an outdated read_ may refuse a block but never
  // lets one overwrite unread frames.
  if (capacity_ - static_cast<std::size_t>(written - read) < frames) return false;
  const std::size_t at = static_cast<std::size_t>(written % capacity_);
  // A block that crosses the end is split: with capacity 8, written 14 and 3 frames, two go to
  // places 6 and 7 and the last to place 0.
  const std::size_t first = std::min(frames, capacity_ - at);
  std::memcpy(samples_.get() + at * kChannels, samples, first * kChannels * sizeof(std::int16_t));
  std::memcpy(samples_.get(), samples + first * kChannels, (frames - first) * kChannels * sizeof(std::int16_t));
  written_.store(written + frames, std::memory_order_release);
  return true;
}

std::size_t MixRing::pop(std::int16_t* out, std::size_t maxFrames) noexcept {
  const std::uint64_t read = read_.load(std::memory_order_relaxed);
  const std::uint64_t written = written_.load(std::memory_order_acquire);
  // On an empty ring this is 0, both copies move nothing and read_ keeps its value.
  const std::size_t frames = std::min(maxFrames, static_cast<std::size_t>(written - read));
  const std::size_t at = static_cast<std::size_t>(read % capacity_);
  const std::size_t first = std::min(frames, capacity_ - at);
  std::memcpy(out, samples_.get() + at * kChannels, first * kChannels * sizeof(std::int16_t));
  std::memcpy(out + first * kChannels, samples_.get(), (frames - first) * kChannels * sizeof(std::int16_t));
  read_.store(read + frames, std::memory_order_release);
  return frames;
}

std::size_t MixRing::size() const {
  return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}
