// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Benchmarks of the sound layer.
//   audio_sound_bench mix       CPU share of one core that the mix of eight deck-sized
//                               buffers at pitch +200 (52900 Hz) takes at real time, on a
//                               hand-driven device; baselines measured in the same run:
//                               the same eight at pitch 0 (bypass), the sound layer's
//                               converter alone converting the same audio eight times
//                               (and libsamplerate's SRC_SINC_BEST_QUALITY beside it), and
//                               libsamplerate's int16-to-float conversion alone over the
//                               samples the bypass reads.
//   audio_sound_bench converters  the candidate converters' quality and cost side by side
//                               (ConverterBench.cpp).
//   audio_sound_bench latency   on a PulseAudio server with the sink "mixtrel_e2e_1": the
//                               latency the backend reports, and the time from a volume
//                               change of a playing buffer to the changed level in the
//                               sink's monitor (recorded with a 2 ms fragment; the record
//                               path's own latency is reported and subtracted).
#include <pulse/simple.h>
#include <samplerate.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchGoals.h"
#include "ConverterBench.h"
#include "Spectrum.h"
#include "audio/sound/SincResampler.h"
#include "audio/sound/WaveFormat.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/SoundBuffer.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

bench::Goals goals;  // the figures of the one mode a run measures

constexpr std::uint32_t kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kVoices = 8;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

WaveFormat stereo() {
  WaveFormat f;
  f.channels = 2;
  f.samplesPerSec = kRate;
  f.bitsPerSample = 16;
  f.blockAlign = 4;
  f.avgBytesPerSec = kRate * 4;
  return f;
}

void fillNoise(SoundBuffer& b, unsigned seed) {
  auto region = b.lock(0, b.size());
  for (std::uint32_t i = 0; i + 1 < region.bytes; i += 2) {
    seed = seed * 1103515245u + 12345u;
    const auto s = static_cast<std::int16_t>((seed >> 16) % 16000 - 8000);
    std::memcpy(region.data + i, &s, 2);
  }
  b.unlock(region);
}

// CPU seconds to mix kSeconds of kVoices deck buffers at `hz`, in 441-frame periods.
double mixSeconds(std::uint32_t hz) {
  auto system = SoundSystem::create("manual");
  auto device = system->open("");
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
  for (int i = 0; i < kVoices; ++i) {
    buffers.push_back(device->createBuffer(stereo(), 88200));
    fillNoise(*buffers.back(), static_cast<unsigned>(i + 1));
    buffers.back()->setFrequency(hz);
    buffers.back()->setVolume(-300 * i);
    buffers.back()->play();
  }
  std::vector<std::int16_t> out(2 * 441);
  const double start = threadCpuSeconds();
  for (int period = 0; period < kSeconds * 100; ++period) device->render(out.data(), 441);
  return threadCpuSeconds() - start;
}

std::vector<float> converterInput() {
  std::vector<float> in(2 * 5290);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
  return in;
}

// CPU seconds for the sound layer's converter alone: the same ratio over the same amount.
double converterSeconds() {
  const std::vector<float> in = converterInput();
  std::vector<float> out(2 * 4410 + 64);
  const double start = threadCpuSeconds();
  for (int v = 0; v < kVoices; ++v) {
    SincResampler converter(2, 5290);
    converter.setRatio(44100.0 / 52900.0);
    for (int chunk = 0; chunk < kSeconds * 10; ++chunk) converter.process(in.data(), 5290, out.data(), 4410 + 32);
  }
  return threadCpuSeconds() - start;
}

// CPU seconds for libsamplerate's SRC_SINC_BEST_QUALITY alone, the same ratio and amount.
double samplerateSeconds() {
  const std::vector<float> in = converterInput();
  std::vector<float> out(2 * 4410 + 64);
  const double start = threadCpuSeconds();
  for (int v = 0; v < kVoices; ++v) {
    int error = 0;
    SRC_STATE* state = src_new(SRC_SINC_BEST_QUALITY, 2, &error);
    for (int chunk = 0; chunk < kSeconds * 10; ++chunk) {
      SRC_DATA d{};
      d.data_in = in.data();
      d.input_frames = 5290;
      d.data_out = out.data();
      d.output_frames = 4410 + 32;
      d.src_ratio = 44100.0 / 52900.0;
      src_process(state, &d);
    }
    src_delete(state);
  }
  return threadCpuSeconds() - start;
}

// CPU seconds for libsamplerate's int16-to-float conversion alone over the samples the
// bypass mix reads (eight buffers, 60 s, 441-frame periods): the floor of the bypass,
// which converts the same samples and adds them with their gains.
double conversionSeconds() {
  std::vector<short> in(2 * 441);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<short>(i * 37 % 16000 - 8000);
  std::vector<float> out(2 * 441);
  const double start = threadCpuSeconds();
  for (int period = 0; period < kSeconds * 100; ++period) {
    for (int v = 0; v < kVoices; ++v) src_short_to_float_array(in.data(), out.data(), static_cast<int>(in.size()));
  }
  return threadCpuSeconds() - start;
}

// Fills a stereo buffer with a 1 kHz sine of the given amplitude on both channels.
void fillSine(SoundBuffer& buffer, double amplitude) {
  const auto region = buffer.lock(0, buffer.size());
  for (std::uint32_t f = 0; f < region.bytes / 4; ++f) {
    const auto v = static_cast<std::int16_t>(std::lrint(amplitude * std::sin(2 * M_PI * 1000.0 * f / kRate)));
    std::memcpy(region.data + 4 * f, &v, 2);
    std::memcpy(region.data + 4 * f + 2, &v, 2);
  }
  buffer.unlock(region);
}

// The chosen converter's quality: a 1 kHz sine at +200 (52900 Hz from a 44100 Hz buffer).
void quality() {
  auto system = SoundSystem::create("manual");
  auto device = system->open("");
  auto buffer = device->createBuffer(stereo(), 44100 * 4);
  fillSine(*buffer, 16383);
  buffer->setFrequency(52900);
  buffer->play();
  device->render(8192);
  const auto tone = spectrum::analyse(spectrum::channel(device->render(16384), 0), kRate);
  std::printf("SincResampler, 1 kHz at +200: %.2f Hz, strongest other component %.1f dB below\n",
              tone.frequency, tone.spurDb);
  goals.atLeast("SincResampler at +200: the strongest other component, dB below", tone.spurDb, 80);
}

int benchMix() {
  quality();
  const double pitched = mixSeconds(52900);
  const double bypass = mixSeconds(44100);
  const double alone = converterSeconds();
  const double samplerate = samplerateSeconds();
  const double conversion = conversionSeconds();
  std::printf("eight buffers at +200, %d s mixed: %.3f s CPU = %.2f %% of one core at real time\n", kSeconds, pitched,
              100.0 * pitched / kSeconds);
  std::printf("eight buffers at pitch 0 (bypass):  %.3f s CPU = %.2f %% of one core\n", bypass,
              100.0 * bypass / kSeconds);
  std::printf("the converter alone, same audio:    %.3f s CPU = %.2f %% of one core\n", alone, 100.0 * alone / kSeconds);
  std::printf("SRC_SINC_BEST_QUALITY alone, same:  %.3f s CPU = %.2f %% of one core\n", samplerate,
              100.0 * samplerate / kSeconds);
  std::printf("int16-to-float alone, same samples:  %.3f s CPU = %.2f %% of one core\n", conversion,
              100.0 * conversion / kSeconds);
  std::printf("ratio mix(+200) / the converter alone: %.2f\n", pitched / alone);
  std::printf("ratio mix(pitch 0) / int16-to-float alone: %.2f\n", bypass / conversion);
  std::printf("ratio mix(+200) / mix(pitch 0):        %.2f\n", pitched / bypass);
  goals.below("eight buffers at +200, % of one core", 100.0 * pitched / kSeconds, 10);
  return goals.exitCode();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

int benchLatency() {
  auto system = SoundSystem::create("pulse");
  if (system->backendName() != "pulse") return 2;
  auto device = system->open(deviceIdentity("mixtrel_e2e_1"));
  if (!device) return 3;
  auto buffer = device->createBuffer(stereo(), 17640);   // 1 kHz: 40 whole periods
  fillSine(*buffer, 16000);
  buffer->setVolume(SoundBuffer::kSilentVolume);
  buffer->play();

  const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.fragsize = 88 * 4;   // 2 ms
  int error = 0;
  pa_simple* rec = pa_simple_new(nullptr, "Mixtrel bench", PA_STREAM_RECORD, "mixtrel_e2e_1.monitor", "monitor", &spec,
                                 nullptr, &attr, &error);
  if (rec == nullptr) return 4;
  using clock = std::chrono::steady_clock;
  std::vector<double> toLoud, recordLatency, reported;
  std::vector<std::int16_t> frag(2 * 88);
  auto drainFor = [&](double seconds) {
    const auto until = clock::now() + std::chrono::duration<double>(seconds);
    while (clock::now() < until) pa_simple_read(rec, frag.data(), frag.size() * 2, &error);
  };
  drainFor(0.5);
  for (int trial = 0; trial < 12; ++trial) {
    buffer->setVolume(SoundBuffer::kSilentVolume);
    drainFor(0.3);
    const auto t0 = clock::now();
    buffer->setVolume(0);
    for (;;) {
      if (pa_simple_read(rec, frag.data(), frag.size() * 2, &error) < 0) return 5;
      double sum = 0;
      for (auto s : frag) sum += static_cast<double>(s) * s;
      const double rms = std::sqrt(sum / static_cast<double>(frag.size()));
      if (rms > 16000 / std::sqrt(2.0) * 0.5) break;   // within 6 dB of the new level
      if (clock::now() - t0 > std::chrono::seconds(2)) return 6;
    }
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    const double recMs = static_cast<double>(pa_simple_get_latency(rec, &error)) / 1000.0;
    toLoud.push_back(ms);
    recordLatency.push_back(recMs);
    reported.push_back(device->latencyFrames() / 44.1);
  }
  pa_simple_free(rec);
  const double change = median(toLoud), recMs = median(recordLatency);
  std::printf("pulse latency reported by the backend (median): %.1f ms\n", median(reported));
  std::printf("volume change -> changed level in the monitor (median of %zu): %.1f ms observed, "
              "%.1f ms of it the record path, %.1f ms without it\n",
              toLoud.size(), change, recMs, change - recMs);
  std::printf("server underruns during the run: %u\n", device->underruns());
  goals.below("volume change to the changed level in the monitor, ms", change, 40);
  return goals.exitCode();
}

}  // namespace

int benchKeyLock(int argc, char** argv);   // KeyLockBench.cpp

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "mix";
  if (mode == "keylock" || mode == "keylock-drift") return benchKeyLock(argc, argv);
  if (mode == "mix") return benchMix();
  if (mode == "latency") return benchLatency();
  if (mode == "converters") return benchConverters();
  std::fprintf(stderr, "usage: audio_sound_bench mix | converters | latency | keylock | keylock-drift [MINUTES]\n");
  return 2;
}
