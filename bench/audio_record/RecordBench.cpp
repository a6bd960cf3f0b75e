// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The cost of recording the mix, at real-time proportions: a hand-driven device mixes
// two deck buffers at pitch +200 (the usual two decks) for kSeconds in 10 ms periods.
//   - baseline: the mix alone, CPU of the mixing thread;
//   - recording FLAC and WAV: the same mix with the recorder attached; CPU of the mixing
//     thread (mix + the copy into the ring) and of the writer thread (the process's CPU
//     less the mixing thread's);
//   - the copy alone: MixRecorder::deliver of the same blocks.
// Figures are shares of one core at real time and ratios against the baseline.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "TempFolder.h"
#include "audio/record/MixRecorder.h"
#include "audio/sound/SoundSystem.h"

namespace {
constexpr int kSeconds = 60;
constexpr std::size_t kPeriod = 441;

double cpu(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Cost {
  double mixing = 0;   // CPU seconds of the mixing thread
  double writer = 0;   // CPU seconds of the rest of the process (the writer thread)
};

// Mixes kSeconds; with a format, records them into `path` (a ring that holds them all,
// so the writer's pace never ends the take).
Cost run(const RecordFormat* format, const std::string& path) {
  auto system = SoundSystem::create("manual");
  auto device = system->open("");
  std::vector<std::unique_ptr<SoundBuffer>> decks;
  for (double hz : {440.0, 1000.0}) {
    decks.push_back(device->createBuffer(pcmFormat(2, 44100), 88200));
    fillSine(*decks.back(), hz, 0.4);
    decks.back()->setFrequency(52900);
    decks.back()->play();
  }
  MixRecorder recorder((kSeconds + 1) * MixRecorder::kRate);
  if (format != nullptr) {
    device->setMixTap(&recorder);
    if (!recorder.start(path, *format)) std::fprintf(stderr, "cannot record into %s\n", path.c_str());
  }
  std::vector<std::int16_t> out(2 * kPeriod);
  const double thread0 = cpu(CLOCK_THREAD_CPUTIME_ID);
  const double process0 = cpu(CLOCK_PROCESS_CPUTIME_ID);
  for (int period = 0; period < kSeconds * 100; ++period) device->render(out.data(), kPeriod);
  const double mixing = cpu(CLOCK_THREAD_CPUTIME_ID) - thread0;
  recorder.stop();
  device->setMixTap(nullptr);
  const double all = cpu(CLOCK_PROCESS_CPUTIME_ID) - process0;
  return {mixing, all - mixing};
}

// CPU seconds of the copy alone: deliver() of kSeconds of blocks into a ring that holds them.
double copySeconds(const std::string& path) {
  MixRecorder recorder((kSeconds + 1) * MixRecorder::kRate);
  recorder.start(path, RecordFormat::Wav);
  std::vector<std::int16_t> block(2 * kPeriod, 1000);
  const double start = cpu(CLOCK_THREAD_CPUTIME_ID);
  for (int period = 0; period < kSeconds * 100; ++period) recorder.deliver(block.data(), kPeriod);
  const double seconds = cpu(CLOCK_THREAD_CPUTIME_ID) - start;
  recorder.stop();
  return seconds;
}

double share(double seconds) { return 100.0 * seconds / kSeconds; }
}  // namespace

int main() {
  const TempFolder folder("record-bench");
  const std::filesystem::path dir = folder.path();
  const Cost base = run(nullptr, "");
  const RecordFormat flac = RecordFormat::Flac, wav = RecordFormat::Wav;
  const Cost withFlac = run(&flac, (dir / "take.flac").string());
  const Cost withWav = run(&wav, (dir / "take.wav").string());
  const double copy = copySeconds((dir / "copy.wav").string());
  std::printf("%d s of two decks at +200, 10 ms periods\n", kSeconds);
  std::printf("mix alone (baseline):         %.3f s CPU = %.3f %% of one core\n", base.mixing, share(base.mixing));
  std::printf("mix while recording FLAC:     %.3f s CPU = %.3f %%  (x %.3f of the baseline)\n", withFlac.mixing,
              share(withFlac.mixing), withFlac.mixing / base.mixing);
  std::printf("mix while recording WAV:      %.3f s CPU = %.3f %%  (x %.3f of the baseline)\n", withWav.mixing,
              share(withWav.mixing), withWav.mixing / base.mixing);
  std::printf("the audio thread's copy alone: %.4f s CPU = %.4f %% (%.2f us per 10 ms block, %.2f %% of the mix)\n",
              copy, share(copy), 1e6 * copy / (kSeconds * 100), 100.0 * copy / base.mixing);
  std::printf("writer thread, FLAC:          %.3f s CPU = %.3f %% of one core  (%.2f x the mix)\n", withFlac.writer,
              share(withFlac.writer), withFlac.writer / base.mixing);
  std::printf("writer thread, WAV:           %.3f s CPU = %.3f %% of one core  (%.2f x the mix)\n", withWav.writer,
              share(withWav.writer), withWav.writer / base.mixing);
  std::printf("file sizes: FLAC %.1f MB, WAV %.1f MB\n", std::filesystem::file_size(dir / "take.flac") / 1e6,
              std::filesystem::file_size(dir / "take.wav") / 1e6);
  return 0;
}
