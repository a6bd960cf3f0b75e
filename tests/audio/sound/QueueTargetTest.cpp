// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The server queue's target: starts short, grows by half at each underrun up to its
// ceiling, an underrun burst right after a rise counts once, a fixed length stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/sound/QueueTarget.h"

namespace {

struct Case {
  const char* what;
  unsigned fixedMs;
  std::vector<std::int64_t> underrunsAtMs;
  unsigned expectedMs;
};

}  // namespace

TEST(QueueTargetTest, GrowsAtUnderrunsUpToItsCeiling) {
  const std::vector<Case> cases = {
      {"no underrun", 0, {}, 40},
      {"one underrun", 0, {5000}, 60},
      {"a burst within a second counts once", 0, {5000, 5100, 5900}, 60},
      {"underruns a second apart each count", 0, {5000, 6000, 7000}, 135},
      {"never beyond the ceiling", 0, {1000, 3000, 5000, 7000, 9000, 11000, 13000}, 200},
      {"a fixed length stays", 150, {1000, 3000, 5000}, 150},
      {"a fixed length below 5 ms is not taken", 2, {1000}, 60},
      {"the longest fixed length, the ceiling", 200, {1000, 3000}, 200},
      {"a fixed length above the ceiling is not taken", 201, {}, 40},
  };
  for (const Case& c : cases) {
    QueueTarget target(c.fixedMs);
    for (std::int64_t at : c.underrunsAtMs) target.onUnderrun(at);
    EXPECT_EQ(target.ms(), c.expectedMs) << c.what;
  }
}

TEST(QueueTargetTest, SaysWhenItGrew) {
  QueueTarget target;
  EXPECT_TRUE(target.onUnderrun(1000));
  EXPECT_FALSE(target.onUnderrun(1500));   // the longer queue is still filling
  EXPECT_TRUE(target.onUnderrun(2500));
  EXPECT_FALSE(target.atCeiling());
  EXPECT_TRUE(target.onUnderrun(4000));
  EXPECT_TRUE(target.onUnderrun(5000));
  EXPECT_TRUE(target.atCeiling());
  EXPECT_FALSE(target.onUnderrun(7000));
}

// What the stream asks of the server for each target: the whole target as its latency,
// whole frames, and a refill of 5 ms however long the target (never more than the target).
TEST(QueueTargetTest, StreamRequestKeepsTheTargetAndA5msRefill) {
  struct Row {
    unsigned queueMs;
    std::uint32_t targetBytes;
  };
  const std::vector<Row> rows = {
      {40, 1764 * 4},    // the start
      {60, 2646 * 4},
      {200, 8820 * 4},   // the ceiling, also the longest fixed length
      {5, 220 * 4},      // the shortest fixed length
  };
  for (const Row& row : rows) {
    const StreamRequest request = streamRequestFor(row.queueMs);
    EXPECT_EQ(request.targetBytes, row.targetBytes) << row.queueMs << " ms";
    EXPECT_EQ(request.refillBytes, 220u * 4) << row.queueMs << " ms";
    EXPECT_EQ(request.targetBytes % 4, 0u);
    EXPECT_LE(request.refillBytes, request.targetBytes);
  }
}
