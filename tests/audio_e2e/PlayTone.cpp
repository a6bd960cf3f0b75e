// End-to-end player and analyser for the sound layer on a private PulseAudio server.
//   audio_e2e_tone play              plays 20 s of a 1 kHz tone on sink 1 (main, -6 dB)
//                                    and sink 2 (0 dB), refilled half by half as a deck
//                                    does, then 3 s at frequency 52900 Hz, then 2 s at
//                                    -10000 (silent)
//   audio_e2e_tone analyse FILE DB   checks a raw recording (s16le, 44100, stereo): 1 kHz
//                                    at the level for DB without a gap or a repeated block
//                                    for 19 s and more, then 1.2 kHz, then silence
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
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/SoundBuffer.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kTone = 1000.0;
constexpr double kAmplitude = 0.5;
constexpr std::uint32_t kBufferFrames = 22000;   // not a whole number of periods: a stale
constexpr std::uint32_t kHalfFrames = kBufferFrames / 2;   // half shows as a phase jump

WaveFormat stereo44k() {
  WaveFormat f;
  f.channels = 2;
  f.samplesPerSec = 44100;
  f.bitsPerSample = 16;
  f.blockAlign = 4;
  f.avgBytesPerSec = 176400;
  return f;
}

class Tone {
 public:
  std::int16_t next() {
    const double v = kAmplitude * 32767.0 * std::sin(2 * M_PI * kTone * static_cast<double>(n_++) / kRate);
    return static_cast<std::int16_t>(std::lrint(v));
  }

 private:
  std::uint64_t n_ = 0;
};

void fillHalf(Tone& tone, SoundBuffer* a, SoundBuffer* b, int half) {
  std::vector<std::int16_t> block(2 * kHalfFrames);
  for (std::uint32_t k = 0; k < kHalfFrames; ++k) block[2 * k] = block[2 * k + 1] = tone.next();
  for (SoundBuffer* buffer : {a, b}) {
    auto region = buffer->lock(half * kHalfFrames * 4, kHalfFrames * 4);
    std::memcpy(region.data, block.data(), region.bytes);
    buffer->unlock(region);
  }
}

int play() {
  auto system = SoundSystem::create("pulse");
  if (system->backendName() != "pulse") return 2;
  auto main = system->open(deviceIdentity("mixtrel_e2e_1"));
  auto pre = system->open(deviceIdentity("mixtrel_e2e_2"));
  if (!main || !pre || main->name() != "mixtrel_e2e_1" || pre->name() != "mixtrel_e2e_2") return 3;
  auto a = main->createBuffer(stereo44k(), kBufferFrames * 4);
  auto b = pre->createBuffer(stereo44k(), kBufferFrames * 4);
  Tone tone;
  fillHalf(tone, a.get(), b.get(), 0);
  fillHalf(tone, a.get(), b.get(), 1);
  a->setVolume(-600);
  b->setVolume(0);
  a->play();
  b->play();
  std::uint32_t last = 0;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (t > 25.0) break;
    if (t > 20.0) {
      a->setFrequency(52900);
      b->setFrequency(52900);
    }
    if (t > 23.0) {
      a->setVolume(SoundBuffer::kSilentVolume);
      b->setVolume(SoundBuffer::kSilentVolume);
    }
    const std::uint32_t p = a->currentPosition();
    if (p >= kHalfFrames * 4 && last < kHalfFrames * 4) fillHalf(tone, a.get(), b.get(), 0);
    if (p < last) fillHalf(tone, a.get(), b.get(), 1);
    last = p;
  }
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
  constexpr std::size_t kWindow = 441;   // 10 ms: exactly ten periods of 1 kHz
  const std::size_t windows = left.size() / kWindow;

  // 1 kHz: the longest run of windows at the expected amplitude with a steady phase.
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
  std::printf("%s: 1 kHz steady for %.2f s at %.1f dB\n", path, bestRun * 0.01, attenuationDb);
  bool ok = bestRun >= 1900;

  // Then 1.2 kHz (pitch +200) and silence (-10000).
  std::size_t pitched = 0, silent = 0, pitchedStart = 0;
  for (std::size_t w = bestEnd; w < windows; ++w) {
    const double rms = spectrum::rmsDb(left, w * kWindow, (w + 1) * kWindow);
    const auto c = coefficient(left, w * kWindow, kWindow, 1199.55);
    if (std::abs(std::abs(c) - expected) < expected * 0.12 && pitched == 0) pitchedStart = w;
    if (std::abs(std::abs(c) - expected) < expected * 0.12) ++pitched;
    if (pitched > 0 && rms < -90.0) ++silent;
  }
  if (pitched >= 200 && pitchedStart * kWindow + 60000 < left.size()) {
    std::vector<double> piece(left.begin() + static_cast<long>(pitchedStart * kWindow + 20000), left.end());
    const auto tone = spectrum::analyse(piece, kRate);
    std::printf("%s: pitch +200 gives %.2f Hz, everything else %.1f dB below\n", path, tone.frequency, tone.spurDb);
    ok = ok && std::abs(tone.frequency - 1199.55) < 1.0 && tone.spurDb >= 70.0;
  } else {
    ok = false;
  }
  std::printf("%s: 1.2 kHz for %.2f s, silence for %.2f s\n", path, pitched * 0.01, silent * 0.01);
  return ok && pitched >= 200 && silent >= 100 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "play") return play();
  if (argc >= 4 && std::string(argv[1]) == "analyse") return analyse(argv[2], std::atof(argv[3]));
  std::fprintf(stderr, "usage: audio_e2e_tone play | analyse FILE DB\n");
  return 2;
}
