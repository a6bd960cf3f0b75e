// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Key lock in the sound layer, on the hand-driven device:
//   keylock         the mix of one buffer at +8 % with key lock against the same buffer
//                   without it (the converter), in the same run: % of one core each and
//                   their ratio. Goal: key lock at most 8 % of one core.
//   keylock-drift [MINUTES]   a click train at +6 % with key lock for MINUTES (60): where
//                   each click is heard against where the buffer's cursor says it is.
//                   Goal: within 2 ms for every click, first minute to last.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchGoals.h"
#include "SoundTestSupport.h"
#include "audio/sound/SoundSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = 44100.0;
constexpr std::size_t kBlock = 256;

// Seconds of CPU (wall time of this one thread) to render `seconds` of `buffer` at `hz`.
double renderCost(bool keyLock, double seconds) {
  auto system = SoundSystem::create("manual");
  auto device = system->open("");
  auto buffer = device->createBuffer(pcmFormat(2, 44100), 22050 * 4);
  std::mt19937 random(1);
  fillBuffer(*buffer, [&](std::uint32_t frame, int channel) {
    const double t = frame / kRate;
    const double x = 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * (1000 + 20 * channel) * t) +
                     std::uniform_real_distribution<double>(-1e-4, 1e-4)(random);
    return static_cast<std::int16_t>(std::lrint(x * 32767));
  });
  buffer->setKeyLock(keyLock);
  buffer->setFrequency(47628);   // +8 %
  buffer->play();
  std::vector<std::int16_t> out(2 * kBlock);
  device->render(out.data(), kBlock);   // the start (the stretcher's burst) is not the steady cost
  const auto blocks = static_cast<std::size_t>(seconds * kRate / kBlock);
  const auto begin = Clock::now();
  for (std::size_t i = 0; i < blocks; ++i) device->render(out.data(), kBlock);
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

int benchCost() {
  constexpr double kSeconds = 30.0;
  const double plain = renderCost(false, kSeconds);
  const double locked = renderCost(true, kSeconds);
  std::printf("one buffer at +8 %%, %g s of sound: converter %.2f %% of one core, key lock %.2f %%, ratio %.1f\n",
              kSeconds, 100 * plain / kSeconds, 100 * locked / kSeconds, locked / plain);
  bench::Goals goals;
  goals.atMost("key lock at +8 %, % of one core", 100 * locked / kSeconds, 8.0);
  return goals.exitCode();
}

int benchDrift(double minutes) {
  auto system = SoundSystem::create("manual");
  auto device = system->open("");
  constexpr std::uint32_t kRing = 22050, kEvery = 2205;
  auto buffer = device->createBuffer(pcmFormat(2, 44100), kRing * 4);
  std::mt19937 random(3);
  fillBuffer(*buffer, [&](std::uint32_t frame, int) {
    const double click = frame % kEvery == 100 ? 0.9 : 0.0;
    return static_cast<std::int16_t>(std::lrint((click + std::uniform_real_distribution<double>(-1e-4, 1e-4)(random)) * 32767));
  });
  buffer->setKeyLock(true);
  buffer->setFrequency(46746);   // +6 %
  buffer->play();
  std::vector<std::int16_t> out(2 * kBlock);
  const auto blocks = static_cast<std::size_t>(minutes * 60 * kRate / kBlock);
  double before = buffer->currentPosition() / 4.0;
  double previous = 0.0, beforePrevious = 0.0;
  double worstFirst = 0, worstLast = 0, worst = 0;
  int clicks = 0;
  std::size_t quietUntil = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    device->render(out.data(), kBlock);
    const double after = buffer->currentPosition() / 4.0;
    const double step = std::fmod(after - before + kRing, kRing) / kBlock;
    for (std::size_t i = 0; i < kBlock; ++i) {
      const double x = out[2 * i] / 32768.0;
      const std::size_t k = b * kBlock + i;   // x is frame k; a peak at k - 1 shows now
      if (previous > 0.3 && previous >= beforePrevious && previous > x && k - 1 >= quietUntil && b > 4) {
        const double at = i == 0 ? before - step : before + step * static_cast<double>(i - 1);
        const double cursor = std::fmod(at + kRing, kRing);
        const double click = std::round((cursor - 100.0) / kEvery) * kEvery + 100.0;
        double off = std::fabs(cursor - click);
        off = std::min(off, kRing - off) / kRate * 1000.0;
        worst = std::max(worst, off);
        if (k < 60 * kRate) worstFirst = std::max(worstFirst, off);
        if (k + 60 * kRate >= blocks * kBlock) worstLast = std::max(worstLast, off);
        ++clicks;
        quietUntil = k + kEvery / 2;
      }
      beforePrevious = previous;
      previous = x;
    }
    before = after;
  }
  std::printf("%g min at +6 %% with key lock: %d clicks; the heard click against the cursor: first minute %.2f ms, "
              "last minute %.2f ms, worst %.2f ms\n", minutes, clicks, worstFirst, worstLast, worst);
  bench::Goals goals;
  goals.holds("clicks heard", clicks > minutes * 60 * 18);
  goals.atMost("the heard click against the cursor, worst of all, ms", worst, 2.0);
  return goals.exitCode();
}

}  // namespace

int benchKeyLock(int argc, char** argv) {
  const std::string mode = argv[1];
  if (mode == "keylock") return benchCost();
  return benchDrift(argc > 2 ? std::atof(argv[2]) : 60.0);
}
