// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/QueueTarget.h"

#include <algorithm>
#include <cstdlib>

// Holds the queue length in milliseconds, which onUnderrun() raises and streamRequestFor() turns
// into bytes. The constructor's range test alone decides whether it may rise.
QueueTarget::QueueTarget(unsigned fixedMs)
    : ms_(kStartMs), adaptive_(fixedMs < kMinFixedMs || fixedMs > kMaxFixedMs) {
  if (!adaptive_) ms_ = fixedMs;
}

QueueTarget QueueTarget::fromEnvironment() {
  const char* text = std::getenv("MXL_PULSE_LATENCY_MS");
  // atoi() gives 0 for text without a leading number, so that, like an unset variable, selects the
  // adaptive queue.
  const int ms = text != nullptr ? std::atoi(text) : 0;
  return QueueTarget(ms > 0 ? static_cast<unsigned>(ms) : 0);
}

bool QueueTarget::onUnderrun(std::int64_t nowMs) {
  if (!adaptive_ || atCeiling()) return false;
  if (risen_ && nowMs - lastRiseMs_ < kSettleMs) return false;
  // The last step is cut: 135 + 67 = 202 becomes 200.
  ms_ = std::min(ms_ + ms_ / 2, kCeilingMs);
  risen_ = true;
  lastRiseMs_ = nowMs;
  return true;
}

StreamRequest streamRequestFor(unsigned queueMs) {
  constexpr std::uint32_t kFrameBytes = 4;      // 16-bit stereo
  constexpr std::uint32_t kFramesPerMs = 441;   // per 10 ms: 44100 Hz
  // Multiplying first keeps precision: 40 ms gives 1764 frames, 7056 bytes.
  const std::uint32_t frames = queueMs * kFramesPerMs / 10;
  constexpr std::uint32_t kRefillMs = 5;
  const std::uint32_t refill = kRefillMs * kFramesPerMs / 10;
  return StreamRequest{frames * kFrameBytes, refill * kFrameBytes};
}
