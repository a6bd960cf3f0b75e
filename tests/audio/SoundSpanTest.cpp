// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Where a song's sound begins and ends, found on real MP3 files (sox + lame), and the
// near-end flag of the deck engine counting to the end of the sound.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestFiles.h"
#include "audio/DeckEngine.h"
#include "audio/DecoderStream.h"
#include "audio/SoundSpan.h"

namespace {

struct SpanCase {
  const char* file;
  int firstSoundCs;
  int soundEndCs;   // SoundSpan::kUnknown: not found
};

// Blocks are 10 ms; the encoder smears a tone's edges by about one frame (26 ms).
constexpr int kToleranceCs = 4;

const SpanCase kSpans[] = {
    {"padded.mp3", 300, 500},                    // 3 s silence, 2 s tone, 5 s silence
    {"stereo44.mp3", 0, 300},                    // sound from start to end
    {"quiet50.mp3", 0, 200},                     // 50 dB down still counts as sound
    {"quiet70.mp3", 0, SoundSpan::kUnknown},     // 70 dB down is silence
    {"silent.mp3", 0, SoundSpan::kUnknown},
    {"tail40.mp3", 0, SoundSpan::kUnknown},      // the sound ends before the searched tail
};

class SoundSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SoundSpanTest, FindsTheFirstAndLastSound) {
  const SpanCase& c = GetParam();
  DecoderStream decoder;
  ASSERT_TRUE(decoder.open(testfiles::fixture(c.file)));
  const SoundSpan span = findSoundSpan(decoder);
  EXPECT_LE(std::abs(span.firstSoundCs - c.firstSoundCs), kToleranceCs) << span.firstSoundCs;
  if (c.soundEndCs == SoundSpan::kUnknown) {
    EXPECT_EQ(span.soundEndCs, SoundSpan::kUnknown);
  } else {
    EXPECT_LE(std::abs(span.soundEndCs - c.soundEndCs), kToleranceCs) << span.soundEndCs;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SoundSpanTest, ::testing::ValuesIn(kSpans),
                         [](const auto& row) {
                           std::string name = row.param.file;
                           return name.substr(0, name.find('.'));
                         });

// The padded song: 10 s long, sound from 3 s to 5 s; a lead of 2 s.
TEST(SoundSpanEngine, NearEndCountsToTheEndOfTheSoundWhenAsked) {
  DeckEngine engine;
  engine.attachDevices(nullptr, nullptr);
  ASSERT_TRUE(engine.load(testfiles::fixture("padded.mp3"), 2));
  EXPECT_NEAR(engine.soundSpan().firstSoundCs, 300, kToleranceCs);
  struct Row {
    bool fromSoundEnd;
    int positionCs;
    bool nearEnd;
  };
  const Row rows[] = {
      {false, 250, false}, {false, 320, false}, {false, 810, true},
      {true, 250, false},  {true, 320, true},   {true, 810, true},
  };
  for (const Row& row : rows) {
    engine.setLeadFromSoundEnd(row.fromSoundEnd);
    engine.updateNearEnd(row.positionCs);
    EXPECT_EQ(engine.nearEnd(), row.nearEnd) << row.fromSoundEnd << " at " << row.positionCs;
  }
  // The decoder is back at the start for the deck's seek.
  engine.seek(0);
  EXPECT_EQ(engine.durationSeconds(), 10u);
}

}  // namespace
