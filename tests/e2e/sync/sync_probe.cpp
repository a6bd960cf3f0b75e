// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// Beat sync on the real sound server: two deck engines on the default output, the second
// linked to the first (SyncLink), as the program runs them: each engine steps every 100 ms
// and the link steps after them. The test records the sink and finds the beats there.
//
//   mixtrel_sync_probe LEADER.mp3 LEADER_BPM FOLLOWER.mp3 FOLLOWER_BPM SECONDS [transition]
//
// Both grids' first beat is at 0.5 s. Prints "linked" once linked, "error MS" every
// second (the link's own reading) and "jump from F to G" for every jump, exits 0 after
// SECONDS of playing. With "transition" the
// follower comes in as an unattended transition brings it: it stands until the third
// second, is linked while standing and then started; at SECONDS / 2 the link ends and the
// follower glides back to its own rate (TempoGlide), printing "glide" then.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "audio/DeckEngine.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "deck/SyncLink.h"
#include "deck/TempoGlide.h"

namespace {

class ProbeDeck : public SyncDeck {
 public:
  ProbeDeck(DeckEngine& engine, double bpm) : engine_(engine), grid_{bpm, 0.5} {}
  std::optional<SongGrid> grid() const override { return grid_; }
  DeckEngine::PlayClock playClock() const override { return engine_.playClock(); }
  int sampleRate() const override { return static_cast<int>(engine_.format().samplesPerSec); }
  void setSyncRate(std::uint32_t hz, int) override { engine_.setPlayFrequency(hz); }
  void jumpToFrame(std::int64_t frame) override {
    const DeckEngine::PlayClock clock = engine_.playClock();
    std::printf("jump from %.0f to %lld\n", clock.songFrame, static_cast<long long>(frame));
    engine_.stop();
    engine_.seekFrame(frame);
    engine_.play();
  }
  unsigned pitchChanges() const override { return 0; }

 private:
  DeckEngine& engine_;
  SongGrid grid_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: %s LEADER.mp3 BPM FOLLOWER.mp3 BPM SECONDS\n", argv[0]);
    return 2;
  }
  auto system = SoundSystem::create("pulse");
  std::unique_ptr<SoundDevice> device = system ? system->open("", "Mixtrel sync probe") : nullptr;
  if (!device) return 3;
  DeckEngine leader, follower;
  leader.attachDevices(device.get(), nullptr);
  follower.attachDevices(device.get(), nullptr);
  if (!leader.load(argv[1], 10) || !follower.load(argv[3], 10)) return 4;
  leader.seek(0);
  follower.seek(123);
  ProbeDeck lead(leader, std::atof(argv[2])), follow(follower, std::atof(argv[4]));
  const bool transition = argc == 7;
  const double homeHz = follow.playClock().hz;
  SyncLink link(lead, follow);
  std::unique_ptr<TempoGlide> glide;
  leader.play();
  if (!transition) {
    follower.play();
    if (link.start(200) != SyncLink::Start::Linked) return 5;
    std::printf("linked\n");
  }
  std::fflush(stdout);
  const int periods = std::atoi(argv[5]) * 10;
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < periods; ++i) {
    next += std::chrono::milliseconds(beat_sync::kStepMs);
    std::this_thread::sleep_until(next);
    leader.step();
    follower.step();
    if (transition && i == 30) {
      if (link.start(80) != SyncLink::Start::Linked) return 5;
      follower.play();
      std::printf("linked\n");
    }
    if (transition && i == periods / 2) {
      link.stop();
      glide = std::make_unique<TempoGlide>(follow, homeHz, 0);
      std::printf("glide\n");
    }
    link.step();
    if (glide) glide->step(beat_sync::kStepMs / 1000.0);
    if (i % 10 == 9 && link.linked() && link.lastErrorS()) std::printf("error %.3f\n", *link.lastErrorS() * 1000);
    std::fflush(stdout);
  }
  leader.stop();
  follower.stop();
  return 0;
}
