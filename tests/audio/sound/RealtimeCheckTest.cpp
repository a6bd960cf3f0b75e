// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The real-time checks fire: an allocation or a blocking lock on a marked thread aborts
// with a message; try-locks, unmarked threads and allowed sections do not.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/sound/RealtimeCheck.h"

namespace {

// Two helpers each mark their thread and then do one forbidden thing, which the death tests run in
// a child process, matching its message. The last test stays in the test process and must survive.
std::vector<int>* volatile sink = nullptr;

void allocateOnMarkedThread() {
  realtime::ScopedRealtime mark("test audio");
  // The volatile store keeps the compiler from dropping an otherwise unused allocation.
  sink = new std::vector<int>(1000);
}

void lockOnMarkedThread() {
  // Constructed before the mark is set, so only lock and unlock run marked.
  static realtime::CheckedMutex mutex;
  realtime::ScopedRealtime mark("test audio");
  mutex.lock();
  mutex.unlock();
}

class RealtimeCheckDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the checks the helpers would return normally and EXPECT_DEATH would fail.
    if (!realtime::checksEnabled()) GTEST_SKIP() << "built without MIXTREL_RT_CHECKS";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(RealtimeCheckDeathTest, AnAllocationOnAMarkedThreadAborts) {
  EXPECT_DEATH(allocateOnMarkedThread(), "real-time thread \"test audio\" performed an allocation");
}

TEST_F(RealtimeCheckDeathTest, ABlockingLockOnAMarkedThreadAborts) {
  EXPECT_DEATH(lockOnMarkedThread(), "real-time thread \"test audio\" performed a blocking mutex lock");
}

TEST(RealtimeCheckTest, TryLocksUnmarkedThreadsAndAllowedSectionsPass) {
  realtime::CheckedMutex mutex;
  {
    realtime::ScopedRealtime mark("test audio");
    EXPECT_TRUE(realtime::isRealtimeThread());
    ASSERT_TRUE(mutex.try_lock());
    mutex.unlock();
    // Must come before the string: 100 characters need a heap block of their own. Destruction runs
    // in reverse, so the string is also freed while allowed.
    realtime::AllowAllocation allowed;
    auto p = std::make_unique<std::string>(100, 'x');
    EXPECT_EQ(p->size(), 100u);
  }
  EXPECT_FALSE(realtime::isRealtimeThread());
  mutex.lock();
  mutex.unlock();
  auto q = std::make_unique<int>(3);
  EXPECT_EQ(*q, 3);
}

}  // namespace
