// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// Sync and beat-matched unattended transitions, on fake decks whose sound a simulated
// device mixes block by block at their whole-hertz rates. The test knows where each deck's
// beats truly are and measures from that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "FakeDeck.h"
#include "mixer/AutoMixer.h"

namespace {

constexpr std::uint64_t kBlock = 441;

struct Device {
  std::uint64_t frames = 0;
};

class OneSongLibrary : public MixerLibrary {
 public:
  std::optional<DeckSong> songAt(const std::string& path) override { return DeckSong{path, "", "", 0, true}; }
  std::optional<DeckSong> selectedSong() override { return DeckSong{"next.mp3", "", "", 0, true}; }
  void picksEnded(const std::string&) override {}
};

// A fake deck with a song of a known grid: its clock is where the last block left it;
// CUE puts it back at its start.
class BeatDeck : public FakeDeck, public SyncDeck {
 public:
  BeatDeck(Device& device, std::map<std::string, SongGrid>& grids)
      : FakeDeck([] { return std::string("next.mp3"); }), device_(device), grids_(grids) {}

  SyncDeck* syncDeck() override { return this; }
  std::optional<SongGrid> grid() const override {
    const auto it = grids_.find(songPath);
    if (!loaded || it == grids_.end()) return std::nullopt;
    return it->second;
  }
  DeckEngine::PlayClock playClock() const override {
    DeckEngine::PlayClock clock;
    clock.valid = loaded;
    clock.moving = playing && jumpIn_ == 0;
    clock.songFrame = frame;
    clock.deviceFrames = stamp_;
    clock.hz = hz;
    return clock;
  }
  int sampleRate() const override { return loaded ? 44100 : 0; }
  void setSyncRate(std::uint32_t rate, int tenths) override {
    hz = rate;
    pitch = tenths;
  }
  // A playing deck's jump sounds two blocks later (stop, seek, play); a standing one's at once.
  void jumpToFrame(std::int64_t to) override {
    jumpTo_ = static_cast<double>(to);
    jumpIn_ = playing ? 2 : 0;
    if (!playing) frame = jumpTo_;
  }
  unsigned pitchChanges() const override { return userPitch; }
  void onCue() override {
    FakeDeck::onCue();
    frame = 0;
  }

  void mixBlock() {
    if (jumpIn_ > 0 && --jumpIn_ == 0) frame = jumpTo_;
    else if (playing && jumpIn_ == 0) frame += static_cast<double>(kBlock) * hz / 44100.0;
    stamp_ = device_.frames + kBlock;
  }
  double beats() const { return beat_sync::beatsAt(*grid(), 44100, frame); }
  double bpmNow() const { return beat_sync::tempoAt(*grid(), 44100, hz); }

  double frame = 0;
  std::uint32_t hz = 44100;
  int pitch = 0;
  unsigned userPitch = 0;

 private:
  Device& device_;
  std::map<std::string, SongGrid>& grids_;
  std::uint64_t stamp_ = 0;
  double jumpTo_ = 0;
  int jumpIn_ = 0;
};

struct Rig {
  Rig() : mixer(library, 7, 5, true) {
    mixer.registerDeck("Player 00", &left);
    mixer.registerDeck("Player 01", &right);
  }
  // 100 ms: the device mixes, then the mixer's clocks run.
  void period() {
    for (int i = 0; i < 10; ++i) {
      left.mixBlock();
      right.mixBlock();
      device.frames += kBlock;
    }
    if (mixer.isSyncing()) mixer.syncStep();
    if (mixer.isFading()) mixer.fadeStep();
  }
  // Seconds the right deck's beat lies off the left's (at the left's tempo).
  double offS() const { return beat_sync::wrapBeats(right.beats() - left.beats()) * 60.0 / left.bpmNow(); }

  Device device;
  std::map<std::string, SongGrid> grids;
  OneSongLibrary library;
  BeatDeck left{device, grids};
  BeatDeck right{device, grids};
  AutoMixer mixer;
};

void playing(BeatDeck& deck, const std::string& song, double atS) {
  deck.loaded = true;
  deck.playing = true;
  deck.songPath = song;
  deck.frame = atS * 44100;
}

TEST(BeatMatch, AnUnattendedTransitionMixesOnTheBeatAndGlidesHome) {
  Rig rig;
  rig.grids["playing.mp3"] = {120, 0.31};
  rig.grids["next.mp3"] = {126, 0.77};
  playing(rig.left, "playing.mp3", 200.13);
  rig.left.near = true;
  rig.mixer.setFadeTimeSeconds(5);
  rig.mixer.setAutomaticPlayback(true);
  rig.mixer.autoCheck();
  ASSERT_TRUE(rig.right.playing);
  ASSERT_TRUE(rig.mixer.isFading());
  ASSERT_TRUE(rig.mixer.isLinked(&rig.right));
  EXPECT_EQ(rig.right.pitch, -48);
  // The fade: 10 beats of 0.5 s, the whole number closest to 5 s.
  std::vector<double> offs;
  int steps = 0;
  while (rig.mixer.isFading() && steps < 200) {
    rig.period();
    ++steps;
    // From the third step (the jump's two blocks past) while both sound.
    if (steps >= 3 && rig.mixer.isFading()) offs.push_back(std::abs(rig.offS()));
    EXPECT_NEAR(rig.right.bpmNow(), 120.0, 120 * 0.0105);
  }
  EXPECT_NEAR(steps, 51, 1);
  std::sort(offs.begin(), offs.end());
  EXPECT_LT(offs[offs.size() / 2], 0.010);
  EXPECT_LT(offs.back(), 0.020);
  // After the fade: back to 126 BPM, by at most 0.1 % from one beat to the next (and the
  // whole hertz a rate is set in).
  EXPECT_FALSE(rig.mixer.isLinked(&rig.right));
  double atLastBeat = rig.right.bpmNow();
  double beatClock = 0, lastBeat = 0, worstPerBeat = 0;
  for (int i = 0; i < 600 && rig.mixer.isSyncing(); ++i) {
    rig.period();
    const double now = rig.right.bpmNow();
    beatClock += 0.1 * now / 60.0;
    if (beatClock - lastBeat < 1.0) continue;   // the change over each beat (or a little more)
    worstPerBeat = std::max(worstPerBeat, std::abs(std::log(now / atLastBeat)) / (beatClock - lastBeat));
    atLastBeat = now;
    lastBeat = beatClock;
  }
  EXPECT_FALSE(rig.mixer.isSyncing());
  EXPECT_NEAR(rig.right.bpmNow(), 126.0, 0.01);
  EXPECT_EQ(rig.right.pitch, 0);
  EXPECT_LE(worstPerBeat, 0.001 + 1.0 / 44100);
  EXPECT_GE(beatClock, 16.0);
}

struct TransitionCase {
  const char* name;
  double nextBpm;
  bool nextGrid;
  bool matchBeats;
  int tempoChange;
  bool linked;
};

class BeatMatchCases : public testing::TestWithParam<TransitionCase> {};

TEST_P(BeatMatchCases, FarTemposOrNoGridOrMatchingOffFadeByTime) {
  const TransitionCase& c = GetParam();
  Rig rig;
  rig.grids["playing.mp3"] = {120, 0};
  if (c.nextGrid) rig.grids["next.mp3"] = {c.nextBpm, 0};
  rig.mixer.setMatchBeats(c.matchBeats);
  rig.mixer.setTempoChangePercent(c.tempoChange);
  playing(rig.left, "playing.mp3", 100);
  rig.left.near = true;
  rig.mixer.autoCheck();
  ASSERT_TRUE(rig.right.playing);
  EXPECT_EQ(rig.mixer.isLinked(&rig.right), c.linked);
  int steps = 0;
  while (rig.mixer.isFading() && steps < 200) {
    rig.period();
    ++steps;
  }
  EXPECT_EQ(steps, 51);   // 5 s either way (10 beats of 0.5 s)
  if (!c.linked) {
    EXPECT_EQ(rig.right.hz, 44100u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BeatMatchCases,
                         testing::Values(TransitionCase{"within 8 percent", 126, true, true, 8, true},
                                         TransitionCase{"beyond 8 percent", 131, true, true, 8, false},
                                         TransitionCase{"within a wider change", 131, true, true, 10, true},
                                         TransitionCase{"no grid", 126, false, true, 8, false},
                                         TransitionCase{"match beats off", 126, true, false, 8, false}),
                         [](const testing::TestParamInfo<TransitionCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(BeatMatch, TheUsersPitchDuringTheFadeIsKept) {
  Rig rig;
  rig.grids["playing.mp3"] = {120, 0};
  rig.grids["next.mp3"] = {124, 0};
  playing(rig.left, "playing.mp3", 100);
  rig.left.near = true;
  rig.mixer.autoCheck();
  for (int i = 0; i < 10; ++i) rig.period();
  rig.right.hz = 44100 + 441;   // the user moves the pitch bar: +1 %
  ++rig.right.userPitch;
  for (int i = 0; i < 300; ++i) rig.period();
  EXPECT_FALSE(rig.mixer.isSyncing());
  EXPECT_EQ(rig.right.hz, 44100u + 441u);
}

TEST(BeatMatch, SyncOnADeckFollowsTheOtherSideOfThePair) {
  Rig rig;
  rig.grids["a.mp3"] = {120, 0.2};
  rig.grids["b.mp3"] = {126, 0.4};
  playing(rig.left, "a.mp3", 30);
  playing(rig.right, "b.mp3", 61.7);
  EXPECT_EQ(rig.mixer.sync(&rig.right), AutoMixer::SyncOutcome::Linked);
  EXPECT_TRUE(rig.mixer.isSyncing());
  double worst = 0;
  for (int i = 0; i < 6000; ++i) {   // ten minutes
    rig.period();
    if (i >= 30) worst = std::max(worst, std::abs(rig.offS()));
  }
  EXPECT_LT(worst, 0.001);
  EXPECT_NEAR(rig.right.bpmNow(), 120.0, 0.05);
  // One deck on its own, or a song without a grid: nothing.
  rig.grids.erase("a.mp3");
  const std::uint32_t hz = rig.left.hz;
  EXPECT_EQ(rig.mixer.sync(&rig.left), AutoMixer::SyncOutcome::NoGrid);
  EXPECT_EQ(rig.left.hz, hz);
  rig.mixer.unregisterDeck(&rig.left);
  EXPECT_FALSE(rig.mixer.isSyncing()) << "the leader went: its follower's link ends";
  EXPECT_EQ(rig.mixer.sync(&rig.right), AutoMixer::SyncOutcome::NoPair);
}

}  // namespace
