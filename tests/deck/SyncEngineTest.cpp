// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// Beat sync over two real deck engines on one hand-driven device: the link reads the
// engines' play clocks and sets their rates in whole hertz (at 8 kHz one hertz is 125 ppm,
// the coarsest a deck plays at); the test reads both clocks after each rendered block and
// checks the follower's place against the leader's grid, to the sample, over two minutes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/DeckEngine.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "deck/SyncLink.h"

namespace {

// SyncDeck straight over an engine: the grid is given.
class EngineSyncDeck : public SyncDeck {
 public:
  EngineSyncDeck(DeckEngine& engine, SongGrid grid) : engine_(engine), grid_(grid) {}
  std::optional<SongGrid> grid() const override { return grid_; }
  DeckEngine::PlayClock playClock() const override { return engine_.playClock(); }
  int sampleRate() const override { return static_cast<int>(engine_.format().samplesPerSec); }
  void setSyncRate(std::uint32_t hz, int) override { engine_.setPlayFrequency(hz); }
  void jumpToFrame(std::int64_t frame) override {
    const bool playing = engine_.playBuffer(0)->isPlaying();
    if (playing) engine_.stop();
    engine_.seekFrame(frame);
    if (playing) engine_.play();
    ++jumps;
  }
  unsigned pitchChanges() const override { return 0; }
  int jumps = 0;

 private:
  DeckEngine& engine_;
  SongGrid grid_;
};

TEST(SyncEngine, TwoEnginesStayWithinAMillisecondToTheSample) {
  auto system = SoundSystem::create("manual");
  const auto devices = system->devices();
  ASSERT_FALSE(devices.empty());
  std::unique_ptr<SoundDevice> device = system->open(devices[0].identity);
  ASSERT_TRUE(device && device->isManual());
  DeckEngine leaderEngine, followerEngine;
  leaderEngine.attachDevices(device.get(), nullptr);
  followerEngine.attachDevices(device.get(), nullptr);
  const std::string song = std::string(AUDIO_ENGINE_FIXTURES) + "/long210.mp3";   // 8 kHz, 210 s
  ASSERT_TRUE(leaderEngine.load(song, 10));
  ASSERT_TRUE(followerEngine.load(song, 10));
  leaderEngine.seek(500);
  followerEngine.seek(1333);
  leaderEngine.play();
  followerEngine.play();
  const SongGrid leadGrid{120, 0.2}, followGrid{126, 0.05};
  EngineSyncDeck leader(leaderEngine, leadGrid), follower(followerEngine, followGrid);
  SyncLink link(leader, follower);
  ASSERT_EQ(link.start(200), SyncLink::Start::Linked);
  double worst = 0;
  constexpr int kPeriods = 1200;   // two minutes of 100 ms periods
  for (int period = 0; period < kPeriods; ++period) {
    for (int block = 0; block < 10; ++block) {
      device->render(441);
      if (period < 30) continue;   // the start's jump, then the trim: from the fourth second on
      const DeckEngine::PlayClock l = leaderEngine.playClock(), f = followerEngine.playClock();
      ASSERT_EQ(l.deviceFrames, f.deviceFrames);
      const double beats = beat_sync::beatsAt(followGrid, 8000, f.songFrame) - beat_sync::beatsAt(leadGrid, 8000, l.songFrame);
      worst = std::max(worst, std::abs(beat_sync::wrapBeats(beats)) * 0.5);   // seconds at 120 BPM
    }
    leaderEngine.step();
    followerEngine.step();
    ASSERT_TRUE(link.step());
  }
  EXPECT_LT(worst, 0.001);
  EXPECT_LE(follower.jumps, 2);
  EXPECT_NEAR(followerEngine.playBuffer(0)->frequency(), 8000 * 120.0 / 126.0, 2);
}

}  // namespace
