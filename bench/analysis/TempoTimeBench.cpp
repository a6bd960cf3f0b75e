// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// What the tempo measure adds to a song's analysis, against decoding the song (the one
// pass the analysis makes): the song is decoded to floats (timed), then the decoded floats
// go through the tempo measure in the analysis's blocks (timed). Best of three each.
// Goal: the tempo adds at most 1.0 times the decode time.
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchGoals.h"
#include "analysis/TempoMeasure.h"
#include "audio/DecoderStream.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlockFrames = 4096;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The whole song as interleaved floats; false when it does not open.
bool decode(const char* path, std::vector<float>& out, int& rate, int& channels) {
  DecoderStream decoder;
  if (!decoder.open(path)) return false;
  rate = decoder.sampleRate();
  channels = decoder.channels();
  out.clear();
  std::vector<std::int16_t> block(kBlockFrames * static_cast<std::size_t>(channels));
  const auto total = static_cast<std::size_t>(decoder.durationCs()) * static_cast<std::size_t>(rate) / 100;
  out.reserve(total * static_cast<std::size_t>(channels) + block.size());
  for (std::size_t done = 0; done < total; done += kBlockFrames) {
    decoder.read(block.data(), block.size() * sizeof(std::int16_t));
    for (std::int16_t s : block) out.push_back(static_cast<float>(s) / 32768.0f);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s song.mp3\n", argv[0]);
    return 2;
  }
  std::vector<float> sound;
  int rate = 0, channels = 0;
  double decodeS = 1e9, tempoS = 1e9;
  SongAnalysis row;
  auto measure = makeTempoMeasure();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto start = Clock::now();
    if (!decode(argv[1], sound, rate, channels)) return 2;
    decodeS = std::min(decodeS, seconds(start));
    const auto begin = Clock::now();
    measure->begin(rate, channels);
    const std::size_t frames = sound.size() / static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at < frames; at += kBlockFrames)
      measure->add(sound.data() + at * static_cast<std::size_t>(channels), std::min(kBlockFrames, frames - at));
    measure->finish(row);
    tempoS = std::min(tempoS, seconds(begin));
  }
  const double songS = static_cast<double>(sound.size()) / channels / rate;
  std::printf("song %.0f s: decode %.0f ms, tempo %.0f ms, %.1f BPM\n", songS, decodeS * 1000, tempoS * 1000,
              row.bpm.value_or(0));
  bench::Goals goals;
  goals.atMost("tempo measure / decoding", tempoS / decodeS, 1.0);
  goals.holds("a tempo found", row.bpm.has_value());
  return goals.exitCode();
}
