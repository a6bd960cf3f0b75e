// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What a listener hears of the mix, driven by hand: the converter keeps the band of every
// rate and pitch clean, and nothing the deck does to a playing buffer clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Spectrum.h"
#include "SoundTestSupport.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/SoundSystem.h"

namespace {

constexpr double kOut = 44100.0;

// The frequency of a sine of about `hz` that fits a whole number of periods into about
// two seconds of a buffer of `rate`, and that buffer's length in frames.
double loopedHz(std::uint32_t rate, double hz, std::uint32_t* frames = nullptr) {
  const double periods = std::round(2.0 * hz);
  const auto length = static_cast<std::uint32_t>(std::lround(periods * rate / hz));
  if (frames != nullptr) *frames = length;
  return periods * rate / length;
}

class SoundQualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = SoundSystem::create("manual");
    device_ = system_->open("");
    ASSERT_TRUE(device_);
  }
  // A buffer of `rate` holding a looping sine of `hz` (a whole number of periods, about
  // two seconds) at `amplitude`, playing at `frequency`.
  std::unique_ptr<SoundBuffer> sine(std::uint32_t rate, std::uint32_t frequency, double hz, double amplitude) {
    std::uint32_t frames = 0;
    const double looped = loopedHz(rate, hz, &frames);
    auto buffer = device_->createBuffer(pcmFormat(2, rate), frames * 4);
    fillSine(*buffer, looped, amplitude);
    buffer->setFrequency(frequency);
    return buffer;
  }
  std::unique_ptr<SoundSystem> system_;
  std::unique_ptr<SoundDevice> device_;
};

// The converter at the file rates and deck pitches: a tone at the top of the band (0.9 of
// the lower of the played file's and the device's Nyquist frequencies, 20 kHz at most)
// comes out within 0.5 dB with everything else (images, aliases) at least 90 dB down; a
// tone the device cannot carry (above its Nyquist frequency once played) is at least
// 90 dB down. Pitches are the deck's: q/10 % of the file's rate.
struct BandRow {
  std::uint32_t rate;
  int pitch;   // tenths of a percent
};

class ConverterBand : public SoundQualityTest, public ::testing::WithParamInterface<BandRow> {};

TEST_P(ConverterBand, KeepsTheBandAndRejectsTheRest) {
  const BandRow row = GetParam();
  const std::uint32_t frequency = row.rate + static_cast<std::uint32_t>(row.pitch * static_cast<int>(row.rate / 1000));
  const double speed = static_cast<double>(frequency) / row.rate;   // heard Hz per file Hz
  const double top = std::min({0.9 * std::min(frequency / 2.0, kOut / 2), 20000.0});   // heard
  for (const double heard : {1000.0, top / 2, top}) {
    SCOPED_TRACE(heard);
    auto buffer = sine(row.rate, frequency, heard / speed, 0.5);
    buffer->play();
    device_->render(4096);
    const auto left = spectrum::channel(device_->render(16384), 0);
    const double exactHeard = loopedHz(row.rate, heard / speed) * speed;
    EXPECT_NEAR(spectrum::toneLevelDb(left, kOut, exactHeard, 0, left.size()), 20 * std::log10(0.5), 0.5);
    EXPECT_GE(spectrum::analyse(left, kOut).spurDb, 90.0);
    buffer->stop();
    device_->render(512);
  }
  const double beyond = 0.5 * (kOut / 2 + std::min(frequency / 2.0, kOut));   // heard, above the device's band
  if (frequency / 2.0 > kOut / 2 + 1000) {
    auto buffer = sine(row.rate, frequency, std::min(beyond / speed, 0.97 * row.rate / 2), 0.5);
    buffer->play();
    device_->render(4096);
    const auto left = spectrum::channel(device_->render(16384), 0);
    EXPECT_LE(spectrum::rmsDb(left, 0, left.size()) + 3.0, 20 * std::log10(0.5) - 90.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ConverterBand,
                         ::testing::Values(BandRow{8000, 0}, BandRow{22050, 0}, BandRow{32000, 0},
                                           BandRow{48000, 0}, BandRow{44100, 1}, BandRow{44100, -1},
                                           BandRow{44100, 100}, BandRow{44100, -100}, BandRow{44100, 200},
                                           BandRow{44100, -200}, BandRow{48000, 200}));

// What the deck does to a playing buffer, on a -6 dBFS sine of 1 kHz: pause, resume, CUE
// while playing (a stop and a jump), the cue loop's start and end, the first pitch change
// from 0 and the way back. No step between neighbouring samples is larger than the steady
// sine's largest step plus 10 %. The mix runs on a thread marked real-time (debug builds
// abort on an allocation there); the buffers' controls are only atomics.
struct ClickRow {
  const char* name;
  std::function<void(SoundBuffer& play, SoundBuffer& loop, const std::function<void(int ms)>& renderMs)> act;
};

class NoClicks : public SoundQualityTest, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(NoClicks, TheLargestStepIsTheSinesOwn) {
  auto play = sine(44100, 44100, 1000, 0.5);
  auto loop = sine(44100, 44100, 1000, 0.5);
  play->play();
  const auto steady = spectrum::channel(device_->render(4000), 0);
  const double sineStep = spectrum::largestStep({steady.begin() + 1000, steady.end()});
  std::vector<std::int16_t> heard(2 * 44100);
  std::size_t at = 0;
  const auto renderMs = [&](int ms) {
    const auto frames = static_cast<std::size_t>(44.1 * ms);
    const realtime::ScopedRealtime mark("test audio");
    ASSERT_TRUE(device_->render(heard.data() + 2 * at, frames));
    at += frames;
  };
  renderMs(23);   // the action falls mid-period
  GetParam().act(*play, *loop, renderMs);
  renderMs(70);
  heard.resize(2 * at);
  for (int side : {0, 1}) EXPECT_LE(spectrum::largestStep(spectrum::channel(heard, side)), 1.1 * sineStep);
}

using Render = const std::function<void(int)>&;

INSTANTIATE_TEST_SUITE_P(
    Rows, NoClicks,
    ::testing::Values(
        ClickRow{"pause", [](SoundBuffer& p, SoundBuffer&, Render) { p.stop(); }},
        ClickRow{"resume",
                 [](SoundBuffer& p, SoundBuffer&, Render renderMs) {
                   p.stop();
                   renderMs(20);
                   p.play();
                 }},
        ClickRow{"cue while playing",
                 [](SoundBuffer& p, SoundBuffer&, Render) {
                   p.stop();
                   p.setCurrentPosition(4 * 1234);
                 }},
        ClickRow{"position bar while playing: the cue loop starts and ends",
                 [](SoundBuffer& p, SoundBuffer& l, Render renderMs) {
                   p.stop();
                   l.setCurrentPosition(4 * 777);
                   l.play();
                   renderMs(30);
                   l.stop();
                   renderMs(10);
                   p.play();
                 }},
        ClickRow{"the playing cue loop refreshed from another place",
                 [](SoundBuffer& p, SoundBuffer& l, Render renderMs) {
                   p.stop();
                   l.play();
                   renderMs(30);
                   l.stop();   // the deck's refresh: stop, rewrite, play before the next block
                   fillBuffer(l, [](std::uint32_t frame, int) {
                     return static_cast<std::int16_t>(std::lrint(0.5 * 32767.0 * std::cos(2 * M_PI * frame / 44.1)));
                   });
                   l.play();
                   renderMs(30);
                 }},
        ClickRow{"first pitch change from 0", [](SoundBuffer& p, SoundBuffer&, Render) { p.setFrequency(44144); }},
        ClickRow{"back to pitch 0",
                 [](SoundBuffer& p, SoundBuffer&, Render renderMs) {
                   p.setFrequency(44144);
                   renderMs(50);
                   p.setFrequency(44100);
                 }}),
    [](const auto& row) {
      std::string name;
      for (const char* c = row.param.name; *c != 0; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// The pause stays on the sample under the cursor: the fade-out plays on from a copy, the
// cursor does not move, and resuming starts from there.
TEST_F(SoundQualityTest, APauseKeepsItsPlaceWhileItFadesOut) {
  auto play = sine(44100, 44100, 1000, 0.5);
  play->play();
  device_->render(1037);
  play->stop();
  EXPECT_EQ(play->currentPosition(), 1037u * 4);
  const auto fade = spectrum::channel(device_->render(441), 0);
  EXPECT_EQ(play->currentPosition(), 1037u * 4);
  EXPECT_GT(std::fabs(fade[10]), 0.0);                       // it fades, it is not cut
  EXPECT_TRUE(std::all_of(fade.begin() + 221, fade.end(), [](double s) { return s == 0; }));
  play->play();
  device_->render(100);
  EXPECT_EQ(play->currentPosition(), 1137u * 4);
}

}  // namespace
