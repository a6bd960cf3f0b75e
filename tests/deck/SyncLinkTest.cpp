// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// Beat sync on hand-driven decks: a simulated device mixes both decks block by block at
// their whole-hertz rates; the test knows where each deck truly is and measures the
// phase from that, not from the link's own reading.
#include "deck/SyncLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::uint64_t kBlock = 441;          // the simulated device's block, 10 ms
constexpr std::uint64_t kPeriod = 4410;        // one link step, 100 ms
constexpr double kDevice = beat_sync::kDeviceRate;

struct Device {
  std::uint64_t frames = 0;
};

// A deck as the link sees it: the play clock is where the last block left the song; a
// jump takes effect two blocks later and the deck is silent (stands) in between.
class HandDeck : public SyncDeck {
 public:
  HandDeck(Device& device, SongGrid grid, int rate)
      : hz_(static_cast<std::uint32_t>(rate)), device_(device), grid_(grid), rate_(rate) {}

  std::optional<SongGrid> grid() const override { return hasGrid_ ? std::optional<SongGrid>(grid_) : std::nullopt; }
  DeckEngine::PlayClock playClock() const override {
    DeckEngine::PlayClock clock;
    clock.valid = true;
    clock.moving = moving_ && jumpIn_ == 0;
    clock.songFrame = frame_;
    clock.deviceFrames = stamp_;
    clock.hz = hz_;
    return clock;
  }
  int sampleRate() const override { return rate_; }
  void setSyncRate(std::uint32_t hz, int pitchTenths) override {
    hz_ = hz;
    pitch_ = pitchTenths;
    ++rateSets_;
  }
  void jumpToFrame(std::int64_t frame) override {
    jumpTo_ = static_cast<double>(frame);
    jumpIn_ = 2;
    ++jumps_;
  }
  unsigned pitchChanges() const override { return userPitch_; }

  // The device mixes one block.
  void mixBlock() {
    if (jumpIn_ > 0 && --jumpIn_ == 0) frame_ = jumpTo_;
    else if (moving_ && jumpIn_ == 0) frame_ += static_cast<double>(kBlock) * hz_ / kDevice;
    stamp_ = device_.frames + kBlock;
  }
  // Where the beat of this deck is heard relative to beat 0, beats.
  double beats() const { return beat_sync::beatsAt(grid_, rate_, frame_); }
  void userPitch(std::uint32_t hz) {
    hz_ = hz;
    ++userPitch_;
  }

  bool moving_ = true;
  bool hasGrid_ = true;
  std::uint32_t hz_;
  int pitch_ = 0;
  int jumps_ = 0;
  int rateSets_ = 0;
  double frame_ = 0;

 private:
  Device& device_;
  SongGrid grid_;
  int rate_;
  std::uint64_t stamp_ = 0;
  double jumpTo_ = 0;
  int jumpIn_ = 0;
  unsigned userPitch_ = 0;
};

struct Pair {
  Device device;
  HandDeck leader;
  HandDeck follower;
  Pair(SongGrid lead, int leadRate, SongGrid follow, int followRate)
      : leader(device, lead, leadRate), follower(device, follow, followRate) {}

  // One link period: ten blocks, then the step (read at a block boundary, as the decks'
  // clocks are).
  void period(SyncLink* link) {
    for (std::uint64_t f = 0; f < kPeriod; f += kBlock) {
      leader.mixBlock();
      follower.mixBlock();
      device.frames += kBlock;
    }
    if (link) link->step();
  }
  // The true distance of the follower's beat from the leader's, seconds at the leader's tempo.
  double errorS() const {
    const double beats = beat_sync::wrapBeats(follower.beats() - leader.beats());
    return beats * 60.0 / beat_sync::tempoAt(*leader.grid(), leader.sampleRate(), leader.hz_);
  }
};

TEST(SyncLink, KeepsTheFollowerWithinAMillisecondOfTheLeadersGridForAnHour) {
  // 120 BPM at 44.1 kHz leads; 126 BPM at 48 kHz follows, a third of a beat off.
  Pair pair({120, 0.25}, 44100, {126, 0.61}, 48000);
  pair.follower.frame_ = 48000 * 7.3;
  SyncLink link(pair.leader, pair.follower);
  ASSERT_EQ(link.start(200), SyncLink::Start::Linked);
  EXPECT_NEAR(link.matchedHz(), 48000 * 120.0 / 126.0, 1e-6);
  EXPECT_EQ(pair.follower.pitch_, -48);   // -4.8 %
  double worst = 0;
  for (int i = 0; i < 36000; ++i) {
    pair.period(&link);
    if (i >= 30) worst = std::max(worst, std::abs(pair.errorS()));   // from the fourth second on
    ASSERT_TRUE(link.linked());
  }
  EXPECT_LT(worst, 0.001);
  EXPECT_LT(std::abs(pair.errorS()), 0.0001);
  EXPECT_EQ(pair.follower.jumps_, 1) << "one jump at the start, then trims only";
}

TEST(SyncLink, AStandingFollowerIsPutInPhaseAsItStarts) {
  Pair pair({124, 0.1}, 44100, {124, 0.3}, 44100);
  pair.follower.moving_ = false;
  SyncLink link(pair.leader, pair.follower);
  ASSERT_EQ(link.start(80), SyncLink::Start::Linked);
  for (int i = 0; i < 20; ++i) pair.period(&link);
  pair.follower.moving_ = true;   // the user presses play: one jump, then the trim
  for (int i = 0; i < 100; ++i) pair.period(&link);
  EXPECT_LT(std::abs(pair.errorS()), 0.001);
}

TEST(SyncLink, FollowsTheLeadersPitch) {
  Pair pair({120, 0}, 44100, {126, 0}, 44100);
  SyncLink link(pair.leader, pair.follower);
  ASSERT_EQ(link.start(200), SyncLink::Start::Linked);
  for (int i = 0; i < 50; ++i) pair.period(&link);
  pair.leader.userPitch(44100 + 2205);   // +5 %: 126 BPM
  for (int i = 0; i < 100; ++i) pair.period(&link);
  EXPECT_NEAR(beat_sync::tempoAt({126, 0}, 44100, pair.follower.hz_), 126.0, 126 * 0.002);
  EXPECT_LT(std::abs(pair.errorS()), 0.001);
}

struct StartCase {
  const char* name;
  double followerBpm;
  bool followerGrid;
  int rangeTenths;
  SyncLink::Start expected;
};

class SyncLinkStart : public testing::TestWithParam<StartCase> {};

TEST_P(SyncLinkStart, BeyondTheRangeOrWithoutAGridNothingChanges) {
  const StartCase& c = GetParam();
  Pair pair({120, 0}, 44100, {c.followerBpm, 0.2}, 44100);
  pair.follower.hasGrid_ = c.followerGrid;
  pair.follower.frame_ = 12345;
  SyncLink link(pair.leader, pair.follower);
  EXPECT_EQ(link.start(c.rangeTenths), c.expected);
  EXPECT_EQ(link.linked(), c.expected == SyncLink::Start::Linked);
  if (c.expected == SyncLink::Start::Linked) return;
  EXPECT_EQ(pair.follower.hz_, 44100u);
  EXPECT_EQ(pair.follower.rateSets_, 0);
  EXPECT_EQ(pair.follower.jumps_, 0);
  EXPECT_FALSE(link.step());
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncLinkStart,
                         testing::Values(StartCase{"within", 128, true, 80, SyncLink::Start::Linked},
                                         StartCase{"at the edge", 150, true, 200, SyncLink::Start::Linked},
                                         StartCase{"beyond", 160, true, 200, SyncLink::Start::OutOfRange},
                                         StartCase{"beyond the mixer's 8 %", 131, true, 80, SyncLink::Start::OutOfRange},
                                         StartCase{"no grid", 120, false, 200, SyncLink::Start::NoGrid}),
                         [](const testing::TestParamInfo<StartCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(SyncLink, EndsWhenTheUserMovesTheFollowersPitch) {
  Pair pair({120, 0}, 44100, {122, 0}, 44100);
  SyncLink link(pair.leader, pair.follower);
  ASSERT_EQ(link.start(80), SyncLink::Start::Linked);
  pair.period(&link);
  pair.follower.userPitch(44100);
  pair.period(&link);
  EXPECT_FALSE(link.linked());
  const int sets = pair.follower.rateSets_;
  pair.period(&link);
  EXPECT_EQ(pair.follower.rateSets_, sets);
  EXPECT_EQ(pair.follower.hz_, 44100u);
}

}  // namespace
