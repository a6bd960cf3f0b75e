// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// End-to-end player and analyser for the deck engine on the sound layer, on a private
// PulseAudio server.
//   audio_e2e_tone play FILE         a deck engine plays FILE (a 997 Hz tone) on sink 1
//                                    (main, -6 dB) and sink 2 (pre-listening, 0 dB), a
//                                    step every 100 ms: 20 s at pitch 0, 3 s at pitch
//                                    +200, then 2 s with both volumes at -10000
//   audio_e2e_tone analyse FILE DB   checks a raw recording (s16le, 44100, stereo): the
//                                    tone at the level for DB without a gap or a repeated
//                                    block for 19 s and more, then the tone at +20 %, then
//                                    silence
// The tone is the usual "1 kHz" test tone of 997 Hz: no block length of the engine is a
// whole number of its periods, so a repeated or a lost block shows as a phase jump.
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Spectrum.h"
#include "audio/DeckEngine.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kTone = 997.0;
constexpr double kPitchedTone = kTone * 52900.0 / 44100.0;
constexpr double kAmplitude = 0.5;   // of the tone file

int play(const char* file) {
  auto system = SoundSystem::create("pulse");
  if (system->backendName() != "pulse") return 2;
  auto main = system->open(deviceIdentity("mixtrel_e2e_1"));
  auto pre = system->open(deviceIdentity("mixtrel_e2e_2"));
  if (!main || !pre || main->name() != "mixtrel_e2e_1" || pre->name() != "mixtrel_e2e_2") return 3;
  DeckEngine engine;
  engine.attachDevices(main.get(), pre.get());
  if (!engine.load(file, 10)) return 4;
  engine.seek(0);
  engine.setPitch(0);
  engine.setMainVolume(-600);
  engine.setPrelistenVolume(0);
  engine.play();
  const auto start = std::chrono::steady_clock::now();
  for (int period = 1;; ++period) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * period));
    const double t = period * 0.1;
    if (t > 25.0) break;
    if (t > 20.0) engine.setPitch(200);
    if (t > 23.0) {
      engine.setMainVolume(SoundBuffer::kSilentVolume);
      engine.setPrelistenVolume(SoundBuffer::kSilentVolume);
    }
    engine.step();
  }
  engine.stop();
  std::printf("latency reported: %u frames (%.1f ms); server underruns: %u and %u\n", main->latencyFrames(),
              main->latencyFrames() / 44.1, main->underruns(), pre->underruns());
  return 0;
}

// The DFT coefficient at `hz` of samples [from, from + n), phase relative to sample 0.
std::complex<double> coefficient(const std::vector<double>& s, std::size_t from, std::size_t n, double hz) {
  std::complex<double> sum = 0;
  for (std::size_t i = from; i < from + n; ++i)
    sum += s[i] * std::polar(1.0, -2 * M_PI * hz * static_cast<double>(i) / kRate);
  return sum * (2.0 / static_cast<double>(n));
}

int analyse(const char* path, double attenuationDb) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> raw(bytes.size() / 2);
  std::memcpy(raw.data(), bytes.data(), raw.size() * 2);
  const auto left = spectrum::channel(raw, 0);
  const double expected = kAmplitude * std::pow(10.0, attenuationDb / 20.0);
  constexpr std::size_t kWindow = 441;   // 10 ms
  const std::size_t windows = left.size() / kWindow;

  // The tone: the longest run of windows at the expected amplitude with a steady phase.
  std::size_t bestRun = 0, bestEnd = 0, run = 0;
  double lastPhase = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const auto c = coefficient(left, w * kWindow, kWindow, kTone);
    const bool level = std::abs(std::abs(c) - expected) < expected * 0.06;   // +-0.5 dB
    const double jump = std::abs(std::remainder(std::arg(c) - lastPhase, 2 * M_PI));
    const bool steady = run == 0 || jump < 0.05;
    if (run > 100 && (!level || !steady))
      std::printf("%s: break at %.2f s (amplitude %.4f, phase jump %.3f)\n", path, w * 0.01, std::abs(c), jump);
    run = level ? (steady ? run + 1 : 1) : 0;
    lastPhase = std::arg(c);
    if (run > bestRun) {
      bestRun = run;
      bestEnd = w + 1;
    }
  }
  std::printf("%s: 997 Hz steady for %.2f s at %.1f dB\n", path, bestRun * 0.01, attenuationDb);
  bool ok = bestRun >= 1900;

  // Then the tone at pitch +200 and silence (-10000).
  std::size_t pitched = 0, silent = 0, pitchedStart = 0;
  for (std::size_t w = bestEnd; w < windows; ++w) {
    const double rms = spectrum::rmsDb(left, w * kWindow, (w + 1) * kWindow);
    const auto c = coefficient(left, w * kWindow, kWindow, kPitchedTone);
    if (std::abs(std::abs(c) - expected) < expected * 0.12 && pitched == 0) pitchedStart = w;
    if (std::abs(std::abs(c) - expected) < expected * 0.12) ++pitched;
    if (pitched > 0 && rms < -90.0) ++silent;
  }
  if (pitched >= 200 && pitchedStart * kWindow + 60000 < left.size()) {
    std::vector<double> piece(left.begin() + static_cast<long>(pitchedStart * kWindow + 20000), left.end());
    const auto tone = spectrum::analyse(piece, kRate);
    std::printf("%s: pitch +200 gives %.2f Hz, everything else %.1f dB below\n", path, tone.frequency, tone.spurDb);
    ok = ok && std::abs(tone.frequency - kPitchedTone) < 1.0 && tone.spurDb >= 60.0;
  } else {
    ok = false;
  }
  std::printf("%s: pitch +200 for %.2f s, silence for %.2f s\n", path, pitched * 0.01, silent * 0.01);
  return ok && pitched >= 200 && silent >= 100 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "play") return play(argv[2]);
  if (argc >= 4 && std::string(argv[1]) == "analyse") return analyse(argv[2], std::atof(argv[3]));
  std::fprintf(stderr, "usage: audio_e2e_tone play FILE | analyse FILE DB\n");
  return 2;
}
