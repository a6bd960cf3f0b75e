// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// Drum patterns of known tempo, synthesised at test time: the fixtures of the tempo tests
// and of the tracker comparison (docs/TEMPO.md). Each knows where its beats sound.
#include <string>
#include <vector>

enum class Pattern {
  kFourOnTheFloor,  // kick on every beat, snare on 2 and 4, closed hats on the eighths, open on the off-beats
  kBreakbeat,       // kick 1, 2-and-a-half, 3-and; snare 2 and 4 with a ghost; hats on the eighths
  kHalfTime,        // kick on 1, snare on 3, hats on the beats
  kSwing,           // kick 1 and 3, snare 2 and 4, hats on swung eighths (two thirds of a beat)
  kRock,            // kick 1 and 3, snare 2 and 4, hats on the eighths (fast songs: tempts halving)
  kBusyHats,        // kick 1 and 3-and, snare 2 and 4, hats on the sixteenths (slow songs: tempts doubling)
};
enum class Intro { kNone, kSilence, kPad };

struct TempoFixture {
  std::string name;
  Pattern pattern = Pattern::kFourOnTheFloor;
  double bpm = 120;
  bool octaveAmbiguous = false;   // the drums fit half the tempo as well
  Intro intro = Intro::kNone;
  double introS = 0;
  double beatsS = 60;             // the length of the drums after the intro
  int rate = 44100;
};

struct FixtureSound {
  int rate = 44100;
  std::vector<float> stereo;   // interleaved
  std::vector<double> beats;   // where each beat sounds, seconds
};

FixtureSound synthesise(const TempoFixture& fixture);
const std::vector<TempoFixture>& tempoFixtures();
