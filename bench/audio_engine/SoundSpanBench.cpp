// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What finding the sound span adds to a deck's load: DeckEngine::load (decoder open,
// probe, sound span, no devices) less DecoderStream::open alone, against decoding the
// whole song once (what a search over all of it would cost), in the same run, for a song
// with sound to its ends and one with 3 s of silence before and 5 s after it.
// Each figure is the best of several rounds (wall time; the load runs on the UI thread).
//
// Usage: sound_span_bench SONG.mp3 PADDED.mp3 [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "audio/DeckEngine.h"
#include "audio/DecoderStream.h"

namespace {

double bestMs(int rounds, const std::function<void()>& work) {
  double result = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    result = std::min(result, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return result;
}

void row(const char* name, const char* path, int rounds) {
  const double open = bestMs(rounds, [&] {
    DecoderStream decoder;
    decoder.open(path);
  });
  const double load = bestMs(rounds, [&] {
    DeckEngine engine;
    engine.attachDevices(nullptr, nullptr);
    engine.load(path, 7);
  });
  const double whole = bestMs(rounds, [&] {
    DecoderStream decoder;
    decoder.open(path);
    std::vector<char> block(static_cast<std::size_t>(decoder.bytesPerSecond()) / 10);
    while (decoder.read(block.data(), block.size()) != DecoderStream::kEndOfInput) {
    }
  });
  std::printf("| %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.3f |\n", name, open, load, load - open, whole,
              (load - open) / whole);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sound_span_bench SONG.mp3 PADDED.mp3 [rounds]\n");
    return 1;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  std::printf("| song (best of %d) | decoder open alone | engine load with the span | the span adds | "
              "whole song decoded | span / whole |\n", rounds);
  std::printf("|---|---|---|---|---|---|\n");
  row("60 s, sound to both ends", argv[1], rounds);
  row("3 s silence, 60 s, 5 s silence", argv[2], rounds);
  return 0;
}
