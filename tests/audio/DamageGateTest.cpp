// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Damage in the middle of a song never becomes noise: random bytes or zeros put into a
// VBR song are held back as silence, no stretch of the decoded sound is louder than the
// undamaged song's loudest, the song plays to its end, and after the damage the sound is
// mpg123's decoding of the undamaged file, sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "TempFolder.h"
#include "TestFiles.h"
#include "audio/DecoderStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

int sampleAt(const Bytes& pcm, std::size_t sample) {
  return static_cast<std::int16_t>(pcm[2 * sample] | pcm[2 * sample + 1] << 8);
}

// The peak of the 16-bit PCM bytes [from, to).
int loudestBlockPeak(const Bytes& pcm, std::size_t from, std::size_t to) {
  int loudest = 0;
  for (std::size_t s = from / 2; s < to / 2; ++s) loudest = std::max(loudest, std::abs(sampleAt(pcm, s)));
  return loudest;
}

// How many 10 ms blocks (441 stereo frames) of `pcm` peak above `limit`.
int blocksAbove(const Bytes& pcm, int limit) {
  const std::size_t block = 441 * 4;
  int count = 0;
  for (std::size_t at = 0; at + block <= pcm.size(); at += block)
    if (loudestBlockPeak(pcm, at, at + block) > limit) ++count;
  return count;
}

// Quarter seconds as the deck reads them, up to the third block that reports the end
// (the sound still held by the decoder comes in the blocks after the first).
Bytes decodeToTheEnd(DecoderStream& stream, int* blocks) {
  const std::size_t quarter = static_cast<std::size_t>(stream.bytesPerSecond()) / 4;
  Bytes all;
  Bytes block(quarter);
  *blocks = 0;
  for (int pastEnd = 0; pastEnd < 3 && *blocks < 4 * 600; ++*blocks) {
    if (stream.read(block.data(), quarter) == DecoderStream::kEndOfInput) ++pastEnd;
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

struct GateRow {
  const char* name;
  std::size_t junkBytes;
  bool zeros;   // zeros instead of random bytes
};

void PrintTo(const GateRow& row, std::ostream* os) { *os << row.name; }

const GateRow kRows[] = {
    {"noise_2k", 2 * 1024, false},
    {"noise_50k", 50 * 1024, false},
    {"noise_200k", 200 * 1024, false},
    {"zeros_50k", 50 * 1024, true},
};

class DamageGate : public testing::TestWithParam<GateRow> {};

TEST_P(DamageGate, DamageIsSilenceAndTheRestIsTheSong) {
  const GateRow& row = GetParam();
  const Bytes song = testfiles::readAll(testfiles::fixture("vbr20.mp3"));
  const auto reference = testfiles::reference("vbr20.mp3");
  ASSERT_FALSE(song.empty());
  ASSERT_FALSE(reference.data.empty());

  // The junk goes in at the middle of the file, inside a frame.
  Bytes damaged(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(song.size() / 2 + 101));
  const Bytes junk = row.zeros ? Bytes(row.junkBytes, 0) : testfiles::noise(row.junkBytes, 23);
  damaged.insert(damaged.end(), junk.begin(), junk.end());
  damaged.insert(damaged.end(), song.begin() + static_cast<std::ptrdiff_t>(song.size() / 2 + 101), song.end());
  const TempFolder scratch(std::string("engine-") + row.name);
  const std::string path = scratch.file("damaged.mp3");
  testfiles::writeAll(path, damaged);

  DecoderStream stream;
  ASSERT_TRUE(stream.open(path));
  int blocks = 0;
  const Bytes decoded = decodeToTheEnd(stream, &blocks);
  ASSERT_LT(blocks, 4 * 600) << "the damaged song never ended";
  ASSERT_GE(decoded.size(), reference.data.size() - 441 * 4 * 100);

  // No 10 ms block louder than the undamaged song's loudest plus 1 dB.
  const int loudest = loudestBlockPeak(reference.data, 0, reference.data.size());
  const int limit = static_cast<int>(loudest * std::pow(10.0, 1.0 / 20.0));
  EXPECT_EQ(blocksAbove(decoded, limit), 0) << "loudest of the song " << loudest;

  // The last 8 s (the damage is near 10 s) are the undamaged song's, sample for sample;
  // the end is where the song ends, then silence.
  const std::size_t tail = 8 * 176400;
  std::size_t end = decoded.size();
  while (end > 0 && decoded[end - 1] == 0) --end;
  std::size_t refEnd = reference.data.size();
  while (refEnd > 0 && reference.data[refEnd - 1] == 0) --refEnd;
  ASSERT_GE(end, tail);
  for (std::size_t i = 0; i < tail; i += 2) {
    const std::size_t ours = (end - tail + i) / 2;
    const std::size_t theirs = (refEnd - tail + i) / 2;
    ASSERT_LE(std::abs(sampleAt(decoded, ours) - sampleAt(reference.data, theirs)), 1)
        << "at " << i / 4 << " sample frames into the last 8 s";
  }
  // The first 9 s, before the damage, are the song's too.
  for (std::size_t s = 0; s < 9 * 88200; ++s)
    ASSERT_LE(std::abs(sampleAt(decoded, s) - sampleAt(reference.data, s)), 1) << "before the damage, sample " << s;
}

// On a steady tone the silence the gate leaves is faded in and out: no sample step in the
// whole decoding is larger than the tone's own largest step (plus 10 %).
TEST(DamageGateFades, TheSilenceIsFadedInAndOut) {
  const Bytes song = testfiles::readAll(testfiles::fixture("stereo44.mp3"));
  const auto reference = testfiles::reference("stereo44.mp3");
  ASSERT_FALSE(reference.data.empty());
  Bytes damaged(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(song.size() / 2 + 33));
  const Bytes junk = testfiles::noise(20'000, 99);
  damaged.insert(damaged.end(), junk.begin(), junk.end());
  damaged.insert(damaged.end(), song.begin() + static_cast<std::ptrdiff_t>(song.size() / 2 + 33), song.end());
  const TempFolder scratch("engine-fades");
  const std::string path = scratch.file("damaged.mp3");
  testfiles::writeAll(path, damaged);

  DecoderStream stream;
  ASSERT_TRUE(stream.open(path));
  int blocks = 0;
  const Bytes decoded = decodeToTheEnd(stream, &blocks);
  auto largestStep = [](const Bytes& pcm, std::size_t from, std::size_t to) {
    int largest = 0;
    for (std::size_t s = from / 2 + 2; s < to / 2; ++s)
      largest = std::max(largest, std::abs(sampleAt(pcm, s) - sampleAt(pcm, s - 2)));
    return largest;
  };
  // The tone's own steps, away from its start and end.
  const int steady = largestStep(reference.data, 176400 / 4, reference.data.size() - 176400 / 4);
  // The damage was held back: a silent stretch of at least 20 ms in the middle.
  std::size_t longestSilence = 0;
  std::size_t run = 0;
  const std::size_t soundEnd = reference.data.size();
  for (std::size_t s = 176400 / 4 / 2; s < soundEnd / 2; ++s) {
    run = sampleAt(decoded, s) == 0 ? run + 1 : 0;
    longestSilence = std::max(longestSilence, run);
  }
  EXPECT_GE(longestSilence, 2u * 882);
  EXPECT_LE(largestStep(decoded, 176400 / 4, soundEnd - 176400 / 4), steady + steady / 10);
}

INSTANTIATE_TEST_SUITE_P(Junk, DamageGate, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<GateRow>& row) { return std::string(row.param.name); });

}  // namespace
