// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Converters that share their downsampling tables on a shelf give, bit for bit, what each
// gives with its own tables: at one pitch (one shared table), at more cutoffs than the
// shelf holds (the rest on their own tables), after a pause in which another converter
// took the paused one's table for another cutoff, and through ratio ramps. Run on a
// thread marked real-time (debug builds abort on an allocation).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/SincResampler.h"
#include "audio/sound/SincTableShelf.h"

namespace {

constexpr std::size_t kBlock = 256;
constexpr int kBlocks = 24;

// One converter's part in a scene: its ratio in each block (0: paused, nothing converted).
using Schedule = std::vector<double>;

// Everything a lane needs is allocated before it converts (the real-time mark).
struct Lane {
  explicit Lane(int index) : converter(2, 1024), seed(index), in(2 * 1024), out(2 * kBlock) {
    heard.reserve(2 * kBlock * kBlocks);
  }
  SincResampler converter;
  int seed;
  std::size_t fed = 0;
  double ratio = 0.0;
  std::vector<float> in, out;
  std::vector<float> heard;   // every output frame, interleaved
};

// Stereo input: two tones per lane, different for every lane.
void fill(Lane& lane, std::vector<float>& in, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(lane.fed + i);
    in[2 * i] = static_cast<float>(0.4 * std::sin(0.031 * (lane.seed + 1) * t));
    in[2 * i + 1] = static_cast<float>(0.3 * std::sin(0.17 + 0.047 * (lane.seed + 2) * t));
  }
}

// A block of one lane at `ratio`: a new ratio ramps in across the block, as in the mix.
void convertBlock(Lane& lane, double ratio) {
  if (lane.ratio == 0.0) lane.converter.setRatio(ratio);
  else if (ratio != lane.ratio) lane.converter.rampTo(ratio, kBlock);
  lane.ratio = ratio;
  std::vector<float>& in = lane.in;
  std::vector<float>& out = lane.out;
  std::size_t made = 0;
  for (int guard = 0; made < kBlock && guard < 64; ++guard) {
    const auto want = static_cast<std::size_t>(std::ceil(static_cast<double>(kBlock - made) / ratio)) + 1;
    const std::size_t count = std::min<std::size_t>(want, 1024);
    fill(lane, in, count);
    const SincResampler::Result r = lane.converter.process(in.data(), count, out.data() + 2 * made, kBlock - made);
    lane.fed += r.inputUsed;
    made += r.outputMade;
  }
  lane.heard.insert(lane.heard.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(2 * made));
}

// Every lane's output over the scene, with or without a shelf shared by all of them.
std::vector<std::vector<float>> play(const std::vector<Schedule>& scene, bool shelved) {
  SincTableShelf shelf;
  std::vector<std::unique_ptr<Lane>> lanes;
  for (std::size_t i = 0; i < scene.size(); ++i) {
    lanes.push_back(std::make_unique<Lane>(static_cast<int>(i)));
    if (shelved) lanes.back()->converter.useShelf(&shelf);
  }
  {
    const realtime::ScopedRealtime mark("test audio");
    for (int block = 0; block < kBlocks; ++block) {
      shelf.nextBlock();
      for (std::size_t i = 0; i < scene.size(); ++i) {
        const Schedule& s = scene[i];
        const double ratio = s[std::min<std::size_t>(static_cast<std::size_t>(block), s.size() - 1)];
        if (ratio > 0.0) convertBlock(*lanes[i], ratio);
      }
    }
  }
  std::vector<std::vector<float>> heard;
  for (auto& lane : lanes) heard.push_back(lane->heard);
  return heard;
}

Schedule steady(double ratio) { return Schedule{ratio}; }

}  // namespace

TEST(SincTableShelfTest, SharedTablesSoundAsEachConvertersOwn) {
  const double plus20 = 44100.0 / 52920.0;
  // Paused for blocks 4-9, while the other lane moves through three cutoffs and so
  // takes the paused lane's table once it has not been used for a block.
  Schedule pausing(kBlocks, plus20);
  for (int b = 4; b < 10; ++b) pausing[static_cast<std::size_t>(b)] = 0.0;
  Schedule wandering(kBlocks, plus20);
  for (int b = 5; b < kBlocks; ++b) wandering[static_cast<std::size_t>(b)] = b < 8 ? 0.7 : b < 12 ? 0.6 : 0.5;
  Schedule ramping(kBlocks, plus20);
  for (int b = 6; b < kBlocks; ++b) ramping[static_cast<std::size_t>(b)] = 0.75 - 0.01 * b;

  struct Row {
    const char* what;
    std::vector<Schedule> scene;
  };
  const std::vector<Row> rows = {
      {"eight converters at +20 %: one table", std::vector<Schedule>(8, steady(plus20))},
      {"more cutoffs than the shelf holds", {steady(0.9), steady(0.8), steady(0.7), steady(0.6), steady(0.5),
                                             steady(0.45), steady(plus20), steady(1.0)}},
      {"a paused converter's table taken meanwhile", {pausing, wandering, wandering}},
      {"ratio ramps, one cutoff after another", {ramping, steady(plus20), ramping, steady(0.6)}},
      {"upsampling and the plain table beside shared ones", {steady(1.25), steady(plus20), steady(1.0),
                                                             steady(plus20)}},
  };
  for (const Row& row : rows) {
    const auto alone = play(row.scene, false);
    const auto shared = play(row.scene, true);
    ASSERT_EQ(alone.size(), shared.size()) << row.what;
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_FALSE(alone[i].empty()) << row.what;
      EXPECT_TRUE(alone[i] == shared[i]) << row.what << ": converter " << i;
    }
  }
}
