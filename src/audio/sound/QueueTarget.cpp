#include "audio/sound/QueueTarget.h"

#include <algorithm>
#include <cstdlib>

QueueTarget::QueueTarget(unsigned fixedMs)
    : ms_(kStartMs), adaptive_(fixedMs < kMinFixedMs || fixedMs > kMaxFixedMs) {
  if (!adaptive_) ms_ = fixedMs;
}

QueueTarget QueueTarget::fromEnvironment() {
  const char* text = std::getenv("MXL_PULSE_LATENCY_MS");
  const int ms = text != nullptr ? std::atoi(text) : 0;
  return QueueTarget(ms > 0 ? static_cast<unsigned>(ms) : 0);
}

bool QueueTarget::onUnderrun(std::int64_t nowMs) {
  if (!adaptive_ || atCeiling()) return false;
  if (risen_ && nowMs - lastRiseMs_ < kSettleMs) return false;
  ms_ = std::min(ms_ + ms_ / 2, kCeilingMs);
  risen_ = true;
  lastRiseMs_ = nowMs;
  return true;
}
