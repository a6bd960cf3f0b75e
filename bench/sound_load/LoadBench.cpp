// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The sound layer under load: four decks play on the default PulseAudio output at the
// default queue setting while the machine is busy; the main sink's recording is then
// searched for gaps. Run by run_load_bench.sh, which starts the server, the busy loops
// and the second program.
//
//   sound_load_bench play SECONDS FILE...    decks on the default output, one per file;
//                                            every 10 s and at each new underrun a
//                                            line: latency, underruns; with
//                                            MXL_LOAD_BENCH_KEYLOCK=1 every deck has key
//                                            lock on, at +8 % and -8 % in turn
//   sound_load_bench churn SECONDS FILE      a second program: decks made, loaded,
//                                            played for a second and destroyed, over
//                                            and over, on the second device
//   sound_load_bench gaps RAW SKIP_SECONDS   gaps (2 ms or more of silence) in a raw
//                                            16-bit stereo recording after SKIP_SECONDS
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchGoals.h"
#include "audio/DeckEngine.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

// One deck timer: a step every 100 ms until the time is over.
void runDeck(DeckEngine& engine, Clock::time_point until) {
  auto next = Clock::now();
  while (Clock::now() < until) {
    next += std::chrono::milliseconds(100);
    std::this_thread::sleep_until(next);
    engine.step();
  }
}

int play(double seconds, const std::vector<std::string>& files) {
  auto system = SoundSystem::fromEnvironment();
  auto device = system->open("");
  if (!device) return 3;
  std::vector<std::unique_ptr<DeckEngine>> decks;
  const char* keyLock = std::getenv("MXL_LOAD_BENCH_KEYLOCK");
  const bool locked = keyLock != nullptr && std::string(keyLock) == "1";
  for (const auto& file : files) {
    decks.push_back(std::make_unique<DeckEngine>());
    decks.back()->attachDevices(device.get(), nullptr);
    decks.back()->setKeyLock(locked);
    if (!decks.back()->load(file, 10)) return 2;
    if (locked) decks.back()->setPitch(decks.size() % 2 == 1 ? 80 : -80);
    decks.back()->setMainVolume(-1200);   // four decks summed stay below full scale
    decks.back()->play();
  }
  const auto begin = Clock::now();
  const auto until = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> timers;
  for (auto& deck : decks) timers.emplace_back(runDeck, std::ref(*deck), until);
  unsigned lastLatency = 0;
  unsigned lastUnderruns = 0;
  for (int t = 1; Clock::now() < until; ++t) {
    std::this_thread::sleep_until(std::min(until, begin + std::chrono::seconds(t)));
    lastLatency = device->latencyMs();
    if (t % 10 == 0 || device->underruns() != lastUnderruns)
      std::printf("t=%d s latency=%u ms underruns=%u\n", t, lastLatency, device->underruns());
    lastUnderruns = device->underruns();
    std::fflush(stdout);
  }
  for (auto& timer : timers) timer.join();
  std::printf("settled latency=%u ms underruns=%u\n", lastLatency, device->underruns());
  for (auto& deck : decks) deck->unload();
  bench::Goals goals;
  goals.below("reported latency at the end, ms", lastLatency, 150);
  return goals.exitCode();
}

int churn(double seconds, const std::string& file) {
  auto system = SoundSystem::fromEnvironment();
  const auto list = system->devices();
  auto device = system->open(list.size() > 1 ? list[1].identity : std::string(), "Mixtrel churn");
  if (!device) return 3;
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  int made = 0;
  while (Clock::now() < until) {
    DeckEngine engine;
    engine.attachDevices(device.get(), nullptr);
    if (!engine.load(file, 10)) return 2;
    engine.play();
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      engine.step();
    }
    engine.unload();
    ++made;
  }
  std::printf("decks made=%d\n", made);
  return 0;
}

int gaps(const char* path, double skipSeconds) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return 2;
  constexpr long kRate = 44100, kGapFrames = kRate * 2 / 1000, kQuiet = 8;
  const long skip = static_cast<long>(skipSeconds * kRate);
  // A gap is a quiet run that sound follows: the silence after the decks have stopped, at
  // the end of the recording, is the end of the run, not a gap.
  long frame = 0, quietRun = 0, gapCount = 0, longest = 0;
  std::int16_t pair[2];
  while (std::fread(pair, sizeof pair, 1, f) == 1) {
    const bool quiet = std::abs(pair[0]) <= kQuiet && std::abs(pair[1]) <= kQuiet;
    if (!quiet && frame - quietRun >= skip && quietRun >= kGapFrames) ++gapCount;
    if (!quiet && frame - quietRun >= skip) longest = std::max(longest, quietRun);
    quietRun = quiet ? quietRun + 1 : 0;
    ++frame;
  }
  std::fclose(f);
  std::printf("recorded=%.1f s gaps=%ld longest_quiet=%.1f ms (silence at the end, after the decks: %.1f ms)\n",
              static_cast<double>(frame) / kRate, gapCount, longest * 1000.0 / kRate, quietRun * 1000.0 / kRate);
  bench::Goals goals;
  goals.atMost("gaps in the main sink's recording after the first 10 s", static_cast<double>(gapCount), 0);
  return goals.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "play" && argc > 3) return play(std::atof(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
  if (mode == "churn" && argc == 4) return churn(std::atof(argv[2]), argv[3]);
  if (mode == "gaps" && argc == 4) return gaps(argv[2], std::atof(argv[3]));
  std::fprintf(stderr, "usage: sound_load_bench play SECONDS FILE... | churn SECONDS FILE | gaps RAW SKIP\n");
  return 2;
}
