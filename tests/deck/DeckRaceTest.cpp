// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Ends of song on the deck timer's thread racing with presses on the UI thread. The deck
// must never let both threads into the engine at once (the stand-in counts overlaps, and
// ThreadSanitizer watches every shared field), and must always settle in a state that the
// transition table allows, with the timer running exactly while "playing".
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "EngineDeck.h"
#include "FakePlayback.h"
#include "FakeSongs.h"
#include "deck/DeckController.h"

namespace {

TEST(DeckRace, PressesAndEndsOfSongNeverShareTheEngine) {
  FakeSongs songs;
  songs.records = {{"/music/a.mp3", 120}};
  auto* fake = new FakePlayback;
  fake->endEveryStep = true;  // every period ends the song
  std::atomic<int> changes{0};
  // A 1 ms timer: many periods, each of which ends the song, while presses come in.
  DeckController deck(std::unique_ptr<DeckPlayback>(fake), &songs,
                      std::make_unique<DeckTimer>(std::chrono::milliseconds(1)));
  deck.setChangeListener([&changes] { changes.fetch_add(1, std::memory_order_relaxed); });
  ASSERT_EQ(deck.loadSong(), DeckController::LoadOutcome::Loaded);

  // At least 3000 presses and on until more than 100 ends of song came between them; a
  // slow machine runs fewer periods a press and simply presses longer (up to ten times).
  std::mt19937 random(12345);
  for (int i = 0; i < 30000 && (i < 3000 || fake->ends.load() <= 100); ++i) {
    switch (random() % 6) {
      case 0: case 1: case 2: deck.onPlay(); break;
      case 3: deck.onCue(); break;
      case 4: deck.onPosition(static_cast<ScrollCode>(random() % 8), static_cast<int>(random() % 1000)); break;
      case 5: deck.toggleTimeMode(); break;
    }
    // Sometimes the press comes at once, sometimes after a period or two.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
    // The deck timer runs exactly while "playing", once the press has been handled; a
    // period may end the song at any moment, so "ended" with no timer is also fine.
    const DeckState s = deck.state();
    if (s != DeckState::Playing) {
      EXPECT_FALSE(deck.timerRunning()) << statusText(s);
    }
  }
  deck.shutdown();
  EXPECT_EQ(fake->overlaps.load(), 0);
  EXPECT_GT(fake->ends.load(), 100);  // the race really happened, many times
  EXPECT_GT(changes.load(), 0);
}

// The same race over the real engine on a hand-driven device: the song (1 s) plays out
// again and again on the timer's thread while presses, pitch and volume changes come from
// this thread, which also drives the device.
TEST(DeckRace, RealEngineEndsAndPressesStayApart) {
  EngineDeck engineDeck(DECK_FIXTURES "/short.mp3", std::chrono::milliseconds(2));
  ASSERT_TRUE(engineDeck.device);
  SoundDevice* device = engineDeck.device.get();
  DeckController& deck = *engineDeck.deck;
  ASSERT_EQ(deck.loadSong(), DeckController::LoadOutcome::Loaded);
  std::mt19937 random(99);
  int ends = 0;
  for (int i = 0; i < 800; ++i) {
    device->render(2205);  // 50 ms of sound
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    if (deck.state() == DeckState::Ended) ++ends;
    switch (random() % 10) {
      case 0: case 1: case 2: case 3: if (deck.state() != DeckState::Playing) deck.onPlay(); break;
      case 4: deck.onPlay(); break;
      case 5: deck.onCue(); break;
      case 6: deck.onPosition(static_cast<ScrollCode>(random() % 8), static_cast<int>(random() % 100)); break;
      case 7: deck.onPitch(static_cast<ScrollCode>(random() % 8), static_cast<int>(random() % 400)); break;
      case 8: deck.onMainVolume(static_cast<ScrollCode>(random() % 8), static_cast<int>(random() % 3000)); break;
      case 9: deck.toggleTimeMode(); break;
    }
  }
  deck.shutdown();
  EXPECT_GT(ends, 0);  // songs did end on the timer's thread during the run
}

TEST(DeckRace, TimerStopWaitsForARunningPeriod) {
  std::atomic<bool> inPeriod{false};
  std::atomic<int> periods{0};
  DeckTimer timer(std::chrono::milliseconds(1));
  for (int round = 0; round < 200; ++round) {
    ASSERT_TRUE(timer.start([&] {
      inPeriod = true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      periods.fetch_add(1);
      inPeriod = false;
    }));
    std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
    timer.stop();
    EXPECT_FALSE(inPeriod.load());
    EXPECT_FALSE(timer.running());
  }
  EXPECT_GT(periods.load(), 0);
}

TEST(DeckRace, APeriodStopsItsOwnTimerWithoutWaiting) {
  std::atomic<int> periods{0};
  DeckTimer timer(std::chrono::milliseconds(1));
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(timer.start([&] {
      periods.fetch_add(1);
      timer.requestStop();
    }));
    while (timer.running()) std::this_thread::yield();
  }
  timer.stop();
  EXPECT_EQ(periods.load(), 100);
}

}  // namespace
