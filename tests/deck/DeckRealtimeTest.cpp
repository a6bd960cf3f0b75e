// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The deck timer's thread is real-time: a playing deck's periods, to the end of its song,
// run on a marked thread and neither allocate nor wait (in checked builds either aborts
// the test), while the UI thread reads the view at any moment; what a period changed
// wakes the UI thread, and the view it reads then is the one the period left. A period
// that allocates or takes a blocking lock aborts.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "EngineDeck.h"
#include "audio/sound/RealtimeCheck.h"
#include "deck/DeckController.h"
#include "deck/DeckTimer.h"
#include "deck/WakeSignal.h"

namespace {

bool readable(int fd, int timeoutMs) {
  pollfd watch{fd, POLLIN, 0};
  return ::poll(&watch, 1, timeoutMs) == 1 && (watch.revents & POLLIN) != 0;
}

TEST(WakeSignal, ARaiseFromAnotherThreadWakesOnceForAllRaisesBeforeTheTake) {
  WakeSignal wake;
  ASSERT_GE(wake.fd(), 0);
  EXPECT_FALSE(wake.take());
  EXPECT_FALSE(readable(wake.fd(), 0));
  std::thread([&wake] {
    const realtime::ScopedRealtime mark("deck timer");
    for (int i = 0; i < 3; ++i) wake.raise();
  }).join();
  EXPECT_TRUE(readable(wake.fd(), 1000));
  EXPECT_TRUE(wake.take());
  EXPECT_FALSE(readable(wake.fd(), 0));  // the three raises are taken together
  EXPECT_FALSE(wake.take());
}

// A 1-second song on the real engine over a hand-driven device, a 2 ms timer, and the UI
// thread (this one) reading the view between the device's blocks, as a window repainting
// would: the song plays out on the timer's thread.
TEST(DeckRealtime, APlayingDeckRunsItsPeriodsMarkedToTheEndOfTheSong) {
  // Made before the deck, so it outlives it: the timer that ended itself with the song
  // has raised it last and is joined only when the deck goes.
  WakeSignal wake;
  EngineDeck engineDeck(DECK_FIXTURES "/short.mp3", std::chrono::milliseconds(2));
  ASSERT_TRUE(engineDeck.device);
  SoundDevice* device = engineDeck.device.get();
  DeckController& deck = *engineDeck.deck;
  const std::thread::id ui = std::this_thread::get_id();
  std::atomic<int> periodChanges{0};
  std::atomic<int> unmarkedPeriodChanges{0};
  deck.setChangeListener([&] {
    if (std::this_thread::get_id() == ui) return;
    periodChanges.fetch_add(1);
    if (!realtime::isRealtimeThread()) unmarkedPeriodChanges.fetch_add(1);
    wake.raise();
  });
  ASSERT_EQ(deck.loadSong(), DeckController::LoadOutcome::Loaded);
  for (int round = 0; round < 2; ++round) {  // the second from "ended"
    SCOPED_TRACE(round);
    deck.onPlay();
    ASSERT_EQ(deck.state(), DeckState::Playing);
    for (int i = 0; i < 2000 && deck.state() == DeckState::Playing; ++i) {
      device->render(2205);  // 50 ms of sound
      for (int reads = 0; reads < 20; ++reads) (void)deck.view();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(deck.state(), DeckState::Ended);
    EXPECT_FALSE(deck.timerRunning());
    // The period that ended the song sets the state before it publishes its view: the
    // view shows the end once that period is over.
    for (int i = 0; i < 2000 && deck.view().state != DeckState::Ended; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(wake.take());
    const DeckController::View view = deck.view();
    EXPECT_EQ(view.state, DeckState::Ended);
    EXPECT_FALSE(view.playDown);
    EXPECT_EQ(view.position, 0);
    EXPECT_EQ(view.time, "00:00:00:00");
  }
  EXPECT_GT(periodChanges.load(), 10);
  EXPECT_EQ(unmarkedPeriodChanges.load(), 0);
}

std::vector<int>* volatile sink = nullptr;

// Runs a 1 ms deck timer with `period` until the process dies (or, wrongly, 5 s pass).
template <typename Period>
void runPeriods(Period period) {
  DeckTimer timer(std::chrono::milliseconds(1));
  timer.start(period);
  std::this_thread::sleep_for(std::chrono::seconds(5));
}

TEST(DeckRealtimeDeathTest, APeriodThatAllocatesOrWaitsAborts) {
  if (!realtime::checksEnabled()) GTEST_SKIP() << "built without MIXTREL_RT_CHECKS";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(runPeriods([] { sink = new std::vector<int>(100); }),
               "real-time thread \"deck timer\" performed an allocation");
  static realtime::CheckedMutex mutex;
  EXPECT_DEATH(runPeriods([] {
                 mutex.lock();
                 mutex.unlock();
               }),
               "real-time thread \"deck timer\" performed a blocking mutex lock");
}

}  // namespace
