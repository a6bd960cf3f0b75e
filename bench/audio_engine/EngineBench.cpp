// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// CPU time of one deck engine playing 60 s of a 44.1 kHz stereo 192 kbit/s song through a
// hand-driven device, against the libraries alone doing the same work in the same run:
//   pitch 0:    engine / libmpg123 decoding the 60 s              (goal <= 1.5)
//   pitch +200: engine / libmpg123 decoding + the sound layer's
//               converter (SincResampler) alone converting the same 60 s of the song              (goal <= 1.3)
// and eight engines at pitch +200 mixed on one device, as a share of one core at real
// time (goal < 10 %). Each figure is the best of several rounds (process CPU time), every
// work taken once in each round, in turns.
//
// Usage: audio_engine_bench SONG.mp3 [rounds]
#include <mpg123.h>
#include <samplerate.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "BenchGoals.h"
#include "audio/DeckEngine.h"
#include "audio/sound/SincResampler.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

constexpr int kSongSeconds = 60;
constexpr std::size_t kPeriodFrames = 4410;   // one deck-timer period at 44100 Hz
constexpr int kRate = 44100;
constexpr int kPitch = 200;
constexpr int kPitchedRate = kRate + kPitch * (kRate / 1000);   // 52900

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best time of each work over the rounds, the works taken in turns within each round,
// so that a busy moment of the machine touches a work and its baseline alike.
std::vector<double> bestInTurns(int rounds, const std::vector<std::function<void()>>& works) {
  std::vector<double> result(works.size(), 1e30);
  for (int i = 0; i < rounds; ++i) {
    for (std::size_t w = 0; w < works.size(); ++w) {
      const double start = cpuSeconds();
      works[w]();
      result[w] = std::min(result[w], cpuSeconds() - start);
    }
  }
  return result;
}

// libmpg123 alone: the song's first `seconds` decoded in frame-sized reads; each decoded
// chunk handed to `consume`.
void decodeAlone(const char* path, int seconds, const std::function<void(const short*, std::size_t)>& consume) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(mh);
  mpg123_format(mh, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open(mh, path);
  std::vector<short> frame(1152 * 2);
  std::size_t left = static_cast<std::size_t>(seconds) * kRate;
  while (left > 0) {
    std::size_t done = 0;
    const int r = mpg123_read(mh, frame.data(), frame.size() * sizeof(short), &done);
    const std::size_t frames = std::min(left, done / 4);
    if (consume) consume(frame.data(), frames);
    left -= frames;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  mpg123_close(mh);
  mpg123_delete(mh);
}

// Decoding plus the sound layer's converter (SincResampler) taking the same audio to the
// pitched rate, in chunks as a device mixes them.
void decodeAndResample(const char* path) {
  SincResampler converter(2, 1152);
  converter.setRatio(static_cast<double>(kRate) / kPitchedRate);
  std::vector<float> in(1152 * 2);
  std::vector<float> out(1152 * 2 * 2);
  decodeAlone(path, kSongSeconds, [&](const short* pcm, std::size_t frames) {
    src_short_to_float_array(pcm, in.data(), static_cast<int>(frames * 2));
    const float* data = in.data();
    for (std::size_t left = frames; left > 0;) {
      const SincResampler::Result r = converter.process(data, left, out.data(), out.size() / 2);
      data += r.inputUsed * 2;
      left -= r.inputUsed;
    }
  });
}

// `engines` decks on one hand-driven device play until each has played `songSeconds` of
// the song (at the pitch, that is fewer seconds of the device), a step per 100 ms.
void enginesPlay(const char* path, int engines, int pitch, double songSeconds) {
  auto system = SoundSystem::create("manual");
  auto device = system->open(system->devices().at(0).identity);
  std::vector<std::unique_ptr<DeckEngine>> decks;
  for (int i = 0; i < engines; ++i) {
    auto deck = std::make_unique<DeckEngine>();
    deck->attachDevices(device.get(), nullptr);
    if (!deck->load(path, 10)) std::exit(2);
    deck->seek(0);
    deck->setPitch(pitch);
    deck->play();
    decks.push_back(std::move(deck));
  }
  const double rate = kRate + pitch * (kRate / 1000);
  const int periods = static_cast<int>(songSeconds * 10.0 * kRate / rate);
  for (int p = 0; p < periods; ++p) {
    device->render(kPeriodFrames);
    for (auto& deck : decks) deck->step();
  }
}

// The device alone mixing one playing buffer of the song's format for 60 s: the share of
// the engine's figure that belongs to the sound layer.
void deviceAlone(int pitch) {
  auto system = SoundSystem::create("manual");
  auto device = system->open(system->devices().at(0).identity);
  WaveFormat f;
  f.channels = 2;
  f.samplesPerSec = kRate;
  f.avgBytesPerSec = kRate * 4;
  f.blockAlign = 4;
  f.bitsPerSample = 16;
  auto buffer = device->createBuffer(f, kRate * 2);
  buffer->setFrequency(static_cast<std::uint32_t>(kRate + pitch * (kRate / 1000)));
  buffer->play();
  const double rate = kRate + pitch * (kRate / 1000);
  const int periods = static_cast<int>(kSongSeconds * 10.0 * kRate / rate);
  for (int p = 0; p < periods; ++p) device->render(kPeriodFrames);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: audio_engine_bench SONG.mp3 [rounds]\n");
    return 2;
  }
  const char* song = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  mpg123_init();

  const std::vector<double> times = bestInTurns(rounds, {
      [&] { decodeAlone(song, kSongSeconds, nullptr); },
      [&] { enginesPlay(song, 1, 0, kSongSeconds); },
      [&] { deviceAlone(0); },
      [&] { deviceAlone(kPitch); },
      [&] { decodeAndResample(song); },
      [&] { enginesPlay(song, 1, kPitch, kSongSeconds); },
      [&] { enginesPlay(song, 8, kPitch, kSongSeconds); },
  });
  const double decode = times[0], engine0 = times[1], device0 = times[2], device200 = times[3];
  const double decodeSrc = times[4], engine200 = times[5], eight = times[6];
  // Eight decks for 50 s of the device (each plays its 60 s of song at +200).
  const double deviceSeconds = kSongSeconds * static_cast<double>(kRate) / kPitchedRate;

  const double ratio0 = engine0 / decode;
  const double ratio200 = engine200 / decodeSrc;
  const double share = eight / deviceSeconds * 100.0;
  std::printf("| measurement (60 s of song, best of %d) | CPU s |\n|---|---|\n", rounds);
  std::printf("| libmpg123 alone | %.3f |\n", decode);
  std::printf("| engine, pitch 0, manual device | %.3f |\n", engine0);
  std::printf("| of which: the device mixing one buffer at pitch 0, alone | %.3f |\n", device0);
  std::printf("| libmpg123 + the sound layer's converter to %d Hz | %.3f |\n", kPitchedRate, decodeSrc);
  std::printf("| engine, pitch +200, manual device | %.3f |\n", engine200);
  std::printf("| of which: the device mixing one buffer at +200, alone | %.3f |\n", device200);
  std::printf("| eight engines, pitch +200, one device (%.1f s of device time) | %.3f |\n\n", deviceSeconds, eight);
  std::printf("| ratio | value | goal |\n|---|---|---|\n");
  std::printf("| engine pitch 0 / decoding | %.2f | <= 1.5 %s |\n", ratio0, ratio0 <= 1.5 ? "met" : "MISSED");
  std::printf("| engine pitch +200 / decoding + resampling | %.2f | <= 1.3 %s |\n", ratio200, ratio200 <= 1.3 ? "met" : "MISSED");
  std::printf("| eight engines, share of one core at real time | %.1f %% | < 10 %% %s |\n", share, share < 10.0 ? "met" : "MISSED");
  bench::Goals goals;
  goals.atMost("engine pitch 0 / decoding", ratio0, 1.5);
  goals.atMost("engine pitch +200 / decoding + resampling", ratio200, 1.3);
  goals.below("eight engines at +200, % of one core", share, 10.0);
  return goals.exitCode();
}
