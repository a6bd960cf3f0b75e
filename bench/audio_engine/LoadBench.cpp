// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Wall time of loading a 1-hour VBR file that has no Xing header (the decoder scans its
// frames for the exact length and the seek index), against the two things such a load
// cannot do without, measured in the same run:
//   load / (a plain read of the whole file + libmpg123's own frame scan alone)   (goal <= 1.5)
// The load is the one a user waits for at a deck: the file opened once (the open that
// checks that it plays, DeckEngine::openSong), the engine's load of that decoder (its
// sound span) and the deck's first seek. Printed beside it, not a goal: the decoder's open
// alone, and the load as it was when a check opened the file before the load opened it
// again. Each figure is the best of several rounds, the sides taken in turns, the file in
// the page cache (a first untimed read puts it there).
//
// Usage: audio_engine_load_bench SONG.mp3 [rounds]
#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchGoals.h"
#include "audio/DeckEngine.h"
#include "audio/DecoderStream.h"

namespace {

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole file in 1 MiB reads; returns the bytes read.
long long plainRead(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::vector<char> piece(1 << 20);
  long long total = 0;
  for (ssize_t n; (n = read(fd, piece.data(), piece.size())) > 0;) total += n;
  close(fd);
  return total;
}

// libmpg123 alone: open the file and scan its frames; returns the length in samples.
long long scanAlone(const char* path) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  long long length = 0;
  if (mpg123_open(mh, path) == MPG123_OK && mpg123_scan(mh) == MPG123_OK) length = mpg123_length(mh);
  mpg123_close(mh);
  mpg123_delete(mh);
  return length;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SONG.mp3 [rounds]\n", argv[0]);
    return 2;
  }
  const char* path = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  mpg123_init();
  const long long bytes = plainRead(path);   // into the page cache

  double baseline = 1e30;
  double open = 1e30;
  double load = 1e30;
  double checkThenLoad = 1e30;
  long long samples = 0;
  int lengthCs = 0;
  bool scanned = false;
  for (int i = 0; i < rounds; ++i) {
    baseline = std::min(baseline, seconds([&] {
      plainRead(path);
      samples = scanAlone(path);
    }));
    open = std::min(open, seconds([&] {
      DecoderStream stream;
      if (stream.open(path)) {
        lengthCs = stream.durationCs();
        scanned = stream.scannedForLength();
      }
    }));
    load = std::min(load, seconds([&] {
      DeckEngine engine;
      std::unique_ptr<DecoderStream> song = DeckEngine::openSong(path);
      if (engine.load(std::move(song), 7)) engine.seek(0);
      if (engine.durationCs() != lengthCs) lengthCs = -1;
    }));
    checkThenLoad = std::min(checkThenLoad, seconds([&] {
      DeckEngine engine;
      if (DecoderStream check; check.open(path) && engine.load(std::string(path), 7)) engine.seek(0);
    }));
  }
  std::printf("file: %.1f MB, %.2f s by libmpg123's scan, %.2f s by the load (scanned: %s)\n",
              static_cast<double>(bytes) / 1e6, static_cast<double>(samples) / 44100.0, lengthCs / 100.0,
              scanned ? "yes" : "no");
  std::printf("plain read + libmpg123 scan alone:      %8.1f ms\n", baseline * 1e3);
  std::printf("DecoderStream::open alone:              %8.1f ms (%.2f)\n", open * 1e3, open / baseline);
  std::printf("deck load (one open, span, first seek): %8.1f ms\n", load * 1e3);
  std::printf("a check's open, then the load's own:    %8.1f ms (%.2f)\n", checkThenLoad * 1e3,
              checkThenLoad / baseline);
  std::printf("ratio load / baseline: %.2f (goal <= 1.5)\n", load / baseline);
  bench::Goals goals;
  if (!goals.holds("the load scanned the whole file for its length, as libmpg123 counts it",
                   scanned && lengthCs == static_cast<int>(samples * 100 / 44100)))
    return 2;  // a wrong result, no figure to run again
  goals.atMost("load / (plain read + libmpg123's scan)", load / baseline, 1.5);
  return goals.exitCode();
}
