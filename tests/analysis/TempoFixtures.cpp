// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "TempoFixtures.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {

// Builds stereo test songs whose beat times are known exactly. A fixture's pattern becomes one bar
// of drum hits, synthesise repeats that bar for as many whole bars as fit after the intro, and
// strike mixes each hit into a mono buffer that is finally copied to both channels. Hits and pad
// are added to what the buffer holds, so overlapping sounds sum. The noise generator is seeded
// from the tempo, which makes a fixture sound the same on each run. The table of fixtures is built
// once and shared by the tests, some of which pick entries by index.
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Hit {
  double beat;   // within the bar of four beats
  enum Drum { kKick, kSnare, kHat, kOpenHat, kGhost } drum;
};

// The hits come grouped by drum, not sorted by time. That is enough because strike mixes by frame
// position; the order only decides which noise values each drum draws.
std::vector<Hit> bar(Pattern pattern) {
  std::vector<Hit> hits;
  auto add = [&hits](Hit::Drum drum, std::initializer_list<double> beats) {
    for (double b : beats) hits.push_back({b, drum});
  };
  switch (pattern) {
    case Pattern::kFourOnTheFloor:
      add(Hit::kKick, {0, 1, 2, 3});
      add(Hit::kSnare, {1, 3});
      add(Hit::kHat, {0, 1, 2, 3});
      add(Hit::kOpenHat, {0.5, 1.5, 2.5, 3.5});
      break;
    case Pattern::kBreakbeat:
      add(Hit::kKick, {0, 1.5, 2.5});
      add(Hit::kSnare, {1, 3});
      add(Hit::kGhost, {1.75, 3.75});
      add(Hit::kHat, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5});
      break;
    case Pattern::kHalfTime:
      add(Hit::kKick, {0});
      add(Hit::kSnare, {2});
      add(Hit::kHat, {0, 1, 2, 3});
      break;
    case Pattern::kSwing:
      add(Hit::kKick, {0, 2});
      add(Hit::kSnare, {1, 3});
      // The 2.0 and its fellows force floating-point division: 2 / 3 in integers would be 0 and
      // put the swung hat on the beat.
      add(Hit::kHat, {0, 2.0 / 3, 1, 5.0 / 3, 2, 8.0 / 3, 3, 11.0 / 3});
      break;
    case Pattern::kRock:
      add(Hit::kKick, {0, 2});
      add(Hit::kSnare, {1, 3});
      add(Hit::kHat, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5});
      break;
    case Pattern::kBusyHats:
      add(Hit::kKick, {0, 2.5});
      add(Hit::kSnare, {1, 3});
      // Sixteen hats a quarter beat apart, from 0 to 3.75, so the last stays inside the bar.
      for (int i = 0; i < 16; ++i) hits.push_back({i * 0.25, Hit::kHat});
      break;
  }
  return hits;
}

// One drum hit added into `mono` from frame `at`.
void strike(std::vector<float>& mono, std::size_t at, Hit::Drum drum, int rate, std::minstd_rand& noise) {
  std::uniform_real_distribution<float> white(-1, 1);
  const double lengthS = drum == Hit::kKick ? 0.35 : drum == Hit::kOpenHat ? 0.25 : 0.2;
  const auto frames = static_cast<std::size_t>(lengthS * rate);
  double phase = 0;
  float last = 0;
  // A hit that would run past the end of the buffer is cut there instead of writing beyond it.
  for (std::size_t i = 0; i < frames && at + i < mono.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    switch (drum) {
      case Hit::kKick:
        // The pitch falls from 120 Hz at the start (45 + 75) towards 45 Hz, so the phase is summed
        // frame by frame; multiplying the current frequency by t would give a wrong pitch while it
        // moves.
        phase += kTwoPi * (45 + 75 * std::exp(-t / 0.03)) / rate;
        v = 0.8 * std::sin(phase) * std::exp(-t / 0.12);
        break;
      case Hit::kSnare:
      case Hit::kGhost: {
        phase += kTwoPi * 190 / rate;
        // A ghost note is the snare at a quarter of its level, with the same decay.
        const double level = drum == Hit::kGhost ? 0.25 : 1.0;
        v = level * (0.35 * white(noise) * std::exp(-t / 0.06) + 0.35 * std::sin(phase) * std::exp(-t / 0.08));
        break;
      }
      case Hit::kHat:
      case Hit::kOpenHat: {
        const float w = white(noise);
        // The difference of neighbouring noise values weakens the low frequencies, which keeps the
        // hat apart from kick and snare. Closed and open hat differ in decay and length.
        v = 0.12 * (w - last) * std::exp(-t / (drum == Hit::kHat ? 0.015 : 0.07));
        last = w;
        break;
      }
    }
    mono[at + i] += static_cast<float>(v);
  }
}

void addPad(std::vector<float>& mono, double untilS, int rate) {
  const auto frames = static_cast<std::size_t>(untilS * rate);
  for (std::size_t i = 0; i < frames && i < mono.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The swell starts at zero and returns to zero every 8 seconds. The 16-second pad intro
    // therefore ends in silence, without a step that could pass for a drum onset.
    const double swell = 0.5 - 0.5 * std::cos(kTwoPi * t / 8);
    mono[i] += static_cast<float>(0.08 * swell * (std::sin(kTwoPi * 220 * t) + std::sin(kTwoPi * 277.2 * t) +
                                                  std::sin(kTwoPi * 329.6 * t)));
  }
}

}  // namespace

FixtureSound synthesise(const TempoFixture& fixture) {
  FixtureSound sound;
  sound.rate = fixture.rate;
  const double period = 60.0 / fixture.bpm;
  // The extra second leaves room for the last hits to ring out; the longest, the kick, lasts 0.35
  // s.
  const auto total = static_cast<std::size_t>((fixture.introS + fixture.beatsS + 1) * fixture.rate);
  std::vector<float> mono(total, 0.0f);
  std::minstd_rand noise(static_cast<unsigned>(fixture.bpm * 100));
  if (fixture.intro == Intro::kPad) addPad(mono, fixture.introS, fixture.rate);
  const std::vector<Hit> hits = bar(fixture.pattern);
  // Whole bars only. At 174 BPM, 60 s hold 174 beats, so b stops at 168 and 43 bars (172 beats)
  // are struck.
  for (int b = 0; (b + 4) * period <= fixture.beatsS; b += 4)
    for (const Hit& hit : hits) {
      const double t = fixture.introS + (b + hit.beat) * period;
      strike(mono, static_cast<std::size_t>(std::llround(t * fixture.rate)), hit.drum, fixture.rate, noise);
    }
  // The list ends four beats before the end of beatsS, so it stays within the bars struck above
  // even when the last bar did not fit. At 120 BPM over 60 s it runs from beat 0 to beat 116, at
  // 58 s; the 1e-9 keeps that last beat in despite rounding.
  for (int b = 0; b * period < fixture.beatsS - 4 * period + 1e-9; ++b) sound.beats.push_back(fixture.introS + b * period);
  sound.stereo.resize(2 * total);
  for (std::size_t i = 0; i < total; ++i) sound.stereo[2 * i] = sound.stereo[2 * i + 1] = mono[i];
  return sound;
}

const std::vector<TempoFixture>& tempoFixtures() {
  // A local static is filled at the first call, so callers don't depend on the order in which
  // files are initialised, and the returned reference stays valid.
  static const std::vector<TempoFixture> fixtures = [] {
    std::vector<TempoFixture> f;
    auto add = [&f](std::string name, Pattern p, double bpm, bool ambiguous = false) {
      TempoFixture x;
      x.name = std::move(name);
      x.pattern = p;
      x.bpm = bpm;
      x.octaveAmbiguous = ambiguous;
      f.push_back(x);
      // The pointer holds only until the next add, because push_back may move the elements.
      return &f.back();
    };
    // Keep this entry first: tests take index 0 as the 120 BPM song.
    add("four 120", Pattern::kFourOnTheFloor, 120);
    add("four 124", Pattern::kFourOnTheFloor, 124);
    add("four 128", Pattern::kFourOnTheFloor, 128);
    add("four 135.5", Pattern::kFourOnTheFloor, 135.5);
    add("four 126 at 48 kHz", Pattern::kFourOnTheFloor, 126)->rate = 48000;
    add("break 90", Pattern::kBreakbeat, 90);
    add("break 110", Pattern::kBreakbeat, 110);
    add("break 140", Pattern::kBreakbeat, 140);
    add("break 174", Pattern::kBreakbeat, 174);
    add("half-time 128", Pattern::kHalfTime, 128);
    // The flag lets the accuracy test accept 70 BPM here as well; the 128 BPM half-time song above
    // has to come out at 128.
    add("half-time 140", Pattern::kHalfTime, 140, true);
    add("half-time 160", Pattern::kHalfTime, 160, true);
    add("swing 96", Pattern::kSwing, 96);
    add("swing 118", Pattern::kSwing, 118);
    add("rock 150", Pattern::kRock, 150);
    add("rock 165", Pattern::kRock, 165);
    add("rock 180", Pattern::kRock, 180);
    add("busy hats 70", Pattern::kBusyHats, 70);
    add("busy hats 78", Pattern::kBusyHats, 78);
    add("busy hats 85", Pattern::kBusyHats, 85);
    TempoFixture* silent = add("four 122, 12 s silent intro", Pattern::kFourOnTheFloor, 122);
    silent->intro = Intro::kSilence;
    silent->introS = 12;
    // This add may move the vector, so the fields of `silent` are set before it.
    TempoFixture* pad = add("break 100, 16 s beatless intro", Pattern::kBreakbeat, 100);
    pad->intro = Intro::kPad;
    pad->introS = 16;
    return f;
  }();
  return fixtures;
}
