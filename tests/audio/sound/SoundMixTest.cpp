// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The mix of one device, driven by hand: cursors, looping, volumes and their ramps,
// resampling, saturation, buffer creation limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Spectrum.h"
#include "SoundTestSupport.h"
#include "audio/sound/SoundSystem.h"

namespace {

class SoundMixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = SoundSystem::create("manual");
    device_ = system_->open("");
    ASSERT_TRUE(device_);
    ASSERT_TRUE(device_->isManual());
  }
  std::unique_ptr<SoundSystem> system_;
  std::unique_ptr<SoundDevice> device_;
};

// A buffer that starts playing fades in over its first 221 frames (5 ms).
constexpr std::size_t kFade = 221;

// At the device's own rate a buffer plays frame for frame: the output is its samples
// (mono on both sides) after the fade-in, and the cursor moves by exactly what was
// rendered, wrapping.
struct ExactRow {
  std::uint16_t channels;
  std::uint32_t frames;     // buffer length
  std::size_t render;       // frames rendered
};

class ExactPlayback : public SoundMixTest, public ::testing::WithParamInterface<ExactRow> {};

TEST_P(ExactPlayback, OutputIsTheBufferAndTheCursorMovesExactly) {
  const ExactRow row = GetParam();
  auto buffer = device_->createBuffer(pcmFormat(row.channels, 44100), row.frames * row.channels * 2);
  ASSERT_TRUE(buffer);
  auto sample = [](std::uint32_t frame, int channel) {
    return static_cast<std::int16_t>((frame * 37 + channel * 1000) % 20000 - 10000);
  };
  fillBuffer(*buffer, sample);
  buffer->play();
  const auto out = device_->render(row.render);
  for (std::size_t k = kFade; k < row.render; ++k) {
    const auto frame = static_cast<std::uint32_t>(k % row.frames);
    ASSERT_EQ(out[2 * k], sample(frame, 0)) << "frame " << k;
    ASSERT_EQ(out[2 * k + 1], sample(frame, row.channels == 2 ? 1 : 0)) << "frame " << k;
  }
  EXPECT_EQ(buffer->currentPosition(), (row.render % row.frames) * row.channels * 2u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExactPlayback,
                         ::testing::Values(ExactRow{2, 22050, 1000}, ExactRow{1, 22050, 1000},
                                           ExactRow{2, 1000, 2500}, ExactRow{2, 22050, 22050},
                                           ExactRow{1, 300, 1}));

TEST_F(SoundMixTest, StopKeepsTheCursorAndPlayResumesThere) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 88200);
  buffer->play();
  device_->render(1000);
  buffer->stop();
  device_->render(500);
  EXPECT_EQ(buffer->currentPosition(), 4000u);
  buffer->play();
  device_->render(100);
  EXPECT_EQ(buffer->currentPosition(), 4400u);
  buffer->setCurrentPosition(0);
  EXPECT_EQ(buffer->currentPosition(), 0u);
  device_->render(kFade);   // what sounded fades out; the new place waits for it
  EXPECT_EQ(buffer->currentPosition(), 0u);
  device_->render(10);
  EXPECT_EQ(buffer->currentPosition(), 40u);
}

// On a device with an output queue the play cursor is the frame heard now, the mixed
// position less the queue, and it never stands before the place a run began: until the
// first frame mixed since play() or setCurrentPosition() has come through the queue, it
// is that place. The read cursor is the mix, less the 320 frames a converter start
// reads before it (never before the run's start either).
TEST_F(SoundMixTest, WithAnOutputQueueThePlayCursorWaitsForTheRunsFirstFrame) {
  constexpr std::uint32_t kQueue = 8820;   // 200 ms
  device_->setManualLatency(kQueue);
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 88200);   // 22050 frames
  struct Step {
    const char* what;
    std::size_t render;      // frames rendered before the look
    std::uint32_t heard;     // frames
    std::uint32_t read;      // frames
  };
  buffer->setCurrentPosition(1000 * 4);
  buffer->play();
  const Step steps[] = {
      {"started, nothing mixed", 0, 1000, 1000},
      {"less than a converter's reach mixed", 100, 1000, 1000},
      {"mixed, still queued", 4410, 1000, 1000 + 4510 - 320},
      {"exactly the queue mixed", 4310, 1000, 1000 + 8820 - 320},
      {"the run heard", 2205, 1000 + 2205, 1000 + 11025 - 320},
  };
  for (const Step& step : steps) {
    device_->render(step.render);
    EXPECT_EQ(buffer->currentPosition(), step.heard * 4) << step.what;
    EXPECT_EQ(buffer->readPosition(), step.read * 4) << step.what;
  }
  // Paused, the cursors are where the mix stopped; resumed, the heard one waits there
  // again for the queue.
  buffer->stop();
  device_->render(500);   // the stop's fade-out
  EXPECT_EQ(buffer->currentPosition(), 12025u * 4);
  buffer->play();
  device_->render(4410);
  EXPECT_EQ(buffer->currentPosition(), 12025u * 4);
  device_->render(8820);
  EXPECT_EQ(buffer->currentPosition(), (12025u + 4410) * 4);
  // A jump while playing: the new place, until it is heard.
  buffer->setCurrentPosition(20000 * 4);
  EXPECT_EQ(buffer->currentPosition(), 20000u * 4);
  device_->render(4410);
  EXPECT_EQ(buffer->currentPosition(), 20000u * 4);
}

TEST_F(SoundMixTest, AtAnotherFrequencyTheCursorMovesByTheFramesSupplied) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 88200);   // 22050 frames
  buffer->setFrequency(52900);
  buffer->play();
  device_->render(4410);   // 0.1 s: 5290 frames of the buffer
  EXPECT_EQ(buffer->currentPosition(), 5290u * 4);
}

// Volume in hundredths of a decibel: gain 10^(v/2000), -10000 silent; after the ramp
// block the level holds.
struct GainRow {
  int volume;
  double gain;
};

class Gain : public SoundMixTest, public ::testing::WithParamInterface<GainRow> {};

TEST_P(Gain, SteadyLevelFollowsTheVolume) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 4000);
  fillBuffer(*buffer, [](std::uint32_t, int) { return std::int16_t{16384}; });
  buffer->setVolume(GetParam().volume);
  buffer->play();
  const auto out = device_->render(1024);
  EXPECT_NEAR(out[2 * 1000], 16384 * GetParam().gain, 1.0);
  EXPECT_EQ(buffer->volume(), std::clamp(GetParam().volume, -10000, 0));
}

INSTANTIATE_TEST_SUITE_P(Rows, Gain,
                         ::testing::Values(GainRow{0, 1.0}, GainRow{-600, 0.501187}, GainRow{-2000, 0.1},
                                           GainRow{-10000, 0.0}, GainRow{-20000, 0.0}, GainRow{300, 1.0}));

// The song's gain (trim) is a fixed part of the level under the volume: it raises or lowers
// the buffer, the volume still counts on top of it, and a silent volume stays silent.
struct TrimRow {
  int trim;
  int volume;
  double gain;
};

class Trim : public SoundMixTest, public ::testing::WithParamInterface<TrimRow> {};

TEST_P(Trim, TheSongsGainCountsUnderTheVolume) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 4000);
  fillBuffer(*buffer, [](std::uint32_t, int) { return std::int16_t{4096}; });
  buffer->setTrim(GetParam().trim);
  buffer->setVolume(GetParam().volume);
  buffer->play();
  const auto out = device_->render(1024);
  EXPECT_NEAR(out[2 * 1000], 4096 * GetParam().gain, 1.0);
  EXPECT_EQ(buffer->trim(), std::clamp(GetParam().trim, SoundBuffer::kMinTrim, SoundBuffer::kMaxTrim));
}

INSTANTIATE_TEST_SUITE_P(Rows, Trim,
                         ::testing::Values(TrimRow{1200, 0, 3.981072}, TrimRow{-600, 0, 0.501187},
                                           TrimRow{600, -600, 1.0}, TrimRow{1200, -10000, 0.0},   // the bound, saturated:
                                           TrimRow{9000, 0, 32767.0 / 4096}, TrimRow{0, 0, 1.0}));

TEST_F(SoundMixTest, AVolumeChangeIsRampedAcrossOneBlock) {
  auto buffer = device_->createBuffer(pcmFormat(1, 44100), 4000);
  fillBuffer(*buffer, [](std::uint32_t, int) { return std::int16_t{16384}; });
  buffer->play();
  device_->render(256);
  buffer->setVolume(-10000);
  const auto out = device_->render(512);
  int largestStep = 0;
  int previous = 16384;
  for (std::size_t k = 0; k < 512; ++k) {
    largestStep = std::max(largestStep, std::abs(out[2 * k] - previous));
    previous = out[2 * k];
  }
  EXPECT_LE(largestStep, 16384 / 256 + 1);   // a straight ramp, no click
  EXPECT_EQ(out[2 * 255], 0);                // silent from the end of the ramp block
  EXPECT_EQ(out[2 * 511], 0);
}

// At a steady volume the mix is each buffer's samples times its gain, summed and rounded,
// whatever the periods it is rendered in (blocks, wraps and period ends fall anywhere); a
// silent buffer adds nothing but its cursor moves on.
struct SteadyRow {
  std::uint16_t channels;
  std::uint32_t frames;   // buffer length
  int volume;
};

class SteadyMix : public SoundMixTest, public ::testing::WithParamInterface<SteadyRow> {};

TEST_P(SteadyMix, IsTheGainedSumInAnyPeriods) {
  const SteadyRow row = GetParam();
  auto sample = [](std::uint32_t frame, int channel) {
    return static_cast<std::int16_t>((frame * 7919 + static_cast<std::uint32_t>(channel) * 4099) % 40000 - 20000);
  };
  auto other = [](std::uint32_t frame, int) { return static_cast<std::int16_t>(frame % 300 * 50 - 7500); };
  auto secondDevice = system_->open("");
  ASSERT_TRUE(secondDevice);
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
  for (SoundDevice* device : {device_.get(), secondDevice.get()}) {
    buffers.push_back(device->createBuffer(pcmFormat(row.channels, 44100), row.frames * row.channels * 2u));
    fillBuffer(*buffers.back(), sample);
    buffers.back()->setVolume(row.volume);
    buffers.push_back(device->createBuffer(pcmFormat(2, 44100), 4410 * 4));
    fillBuffer(*buffers.back(), other);
    buffers.back()->setVolume(-300);
  }
  for (auto& buffer : buffers) buffer->play();
  const auto whole = device_->render(3000);
  std::vector<std::int16_t> pieces;
  for (std::size_t n : {1, 255, 257, 700, 1787}) {
    const auto part = secondDevice->render(n);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  EXPECT_EQ(pieces, whole);
  const double gain = row.volume <= -10000 ? 0.0 : std::pow(10.0, row.volume / 2000.0);
  for (std::size_t k = kFade; k < 3000; ++k) {
    for (int side : {0, 1}) {
      const auto frame = static_cast<std::uint32_t>(k % row.frames);
      const double expected = sample(frame, row.channels == 2 ? side : 0) * gain +
                              other(static_cast<std::uint32_t>(k), side) * std::pow(10.0, -300 / 2000.0);
      ASSERT_NEAR(whole[2 * k + static_cast<std::size_t>(side)], expected, 1.0) << "frame " << k;
    }
  }
  EXPECT_EQ(buffers[0]->currentPosition(), (3000 % row.frames) * row.channels * 2u);
  EXPECT_EQ(buffers[2]->currentPosition(), buffers[0]->currentPosition());
}

INSTANTIATE_TEST_SUITE_P(Rows, SteadyMix,
                         ::testing::Values(SteadyRow{2, 22050, 0}, SteadyRow{2, 1001, -600},
                                           SteadyRow{1, 777, -1234}, SteadyRow{1, 22050, 0},
                                           SteadyRow{2, 999, -10000}));

TEST_F(SoundMixTest, TheSumSaturatesInsteadOfWrapping) {
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
  for (std::int16_t level : {std::int16_t{30000}, std::int16_t{30000}, std::int16_t{-30000}}) {
    buffers.push_back(device_->createBuffer(pcmFormat(2, 44100), 4000));
    fillBuffer(*buffers.back(), [level](std::uint32_t frame, int) {
      return frame < 500 ? level : static_cast<std::int16_t>(-level);
    });
  }
  buffers[0]->play();
  buffers[1]->play();
  const auto out = device_->render(1000);
  EXPECT_EQ(out[2 * 300], 32767);
  EXPECT_EQ(out[2 * 600], -32768);
}

// Pitch and foreign formats: every buffer comes out at 44100 Hz stereo at its frequency
// with everything but the tone at least 80 dB down.
struct ResampleRow {
  std::uint16_t channels;
  std::uint32_t rate;        // the buffer's format
  std::uint32_t frequency;   // set on the buffer
  double tone;               // in the buffer
  double expected;           // Hz in the output
};

class Resampling : public SoundMixTest, public ::testing::WithParamInterface<ResampleRow> {};

TEST_P(Resampling, TheToneMovesCleanly) {
  const ResampleRow row = GetParam();
  // A whole number of periods, so the loop is seamless.
  const auto frames = static_cast<std::uint32_t>(row.rate / row.tone * 20);
  auto buffer = device_->createBuffer(pcmFormat(row.channels, row.rate), frames * row.channels * 2);
  ASSERT_TRUE(buffer);
  fillSine(*buffer, row.tone, 0.5);
  buffer->setFrequency(row.frequency);
  buffer->play();
  device_->render(4096);   // past the converter's start
  const auto out = device_->render(16384);
  for (int side : {0, 1}) {
    const auto tone = spectrum::analyse(spectrum::channel(out, side), 44100.0);
    EXPECT_NEAR(tone.frequency, row.expected, 0.5);
    EXPECT_GE(tone.spurDb, 80.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Resampling,
                         ::testing::Values(ResampleRow{2, 44100, 52900, 1000, 1199.55},
                                           ResampleRow{2, 44100, 35300, 1000, 800.45},
                                           ResampleRow{1, 22050, 22050, 500, 500},
                                           ResampleRow{2, 48000, 48000, 1000, 1000},
                                           ResampleRow{1, 8000, 8160, 400, 408}));

TEST_F(SoundMixTest, APitchChangeWhilePlayingStaysBandLimited) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 44100 * 4);
  fillSine(*buffer, 1000, 0.5);
  buffer->play();
  device_->render(4096);
  buffer->setFrequency(52900);
  device_->render(4096);
  const auto out = device_->render(16384);
  const auto tone = spectrum::analyse(spectrum::channel(out, 0), 44100.0);
  EXPECT_NEAR(tone.frequency, 1199.55, 0.5);
  EXPECT_GE(tone.spurDb, 80.0);
}

// A pitch that leaves 0 while the buffer plays starts the converter with the frames just
// played: the waveform goes on without a click (no second difference beyond the sine's).
TEST_F(SoundMixTest, LeavingPitchZeroWhilePlayingDoesNotClick) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 44100 * 4);
  fillSine(*buffer, 1000, 0.5);
  buffer->play();
  std::vector<std::int16_t> out = device_->render(1000);
  buffer->setFrequency(44144);   // pitch +1
  const auto after = device_->render(2000);
  out.insert(out.end(), after.begin(), after.end());
  const double sine = 0.5 * 32767 * std::pow(2 * M_PI * 1000 / 44100.0, 2);
  double worst = 0;
  for (std::size_t k = 1; k + 1 < out.size() / 2; ++k)
    worst = std::max(worst, std::abs(out[2 * (k + 1)] - 2.0 * out[2 * k] + out[2 * (k - 1)]));
  EXPECT_LT(worst, 1.5 * sine);
  // 1000 frames, then 2000 at 44144 / 44100 (2001.99), from where the converter's first
  // output lies (less than a frame past the cursor).
  EXPECT_GE(buffer->currentPosition() / 4, 3001u);
  EXPECT_LE(buffer->currentPosition() / 4, 3003u);
}

// A writer's locked bytes are never read: a lock far from the cursor (the half it has
// left) changes nothing; one the next block would reach (a late writer) fades the buffer
// out from its copy of the old sound, holds the cursor while it lasts, and the buffer goes
// on from there after unlock(). The bytes written meanwhile are full-scale noise: none of
// it is heard while locked.
TEST_F(SoundMixTest, LockedBytesAreNeverRead) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 44100 * 4);
  fillSine(*buffer, 1000, 0.5);
  buffer->play();
  device_->render(1000);
  const auto scribble = [](const SoundBuffer::Region& region) {
    for (std::uint32_t i = 0; i < region.bytes / 2; ++i) {
      const std::int16_t s = (i / 2) % 2 != 0 ? 32767 : -32767;
      std::memcpy(region.data + 2 * i, &s, 2);
    }
  };
  const SoundBuffer::Region far = buffer->lock(30000 * 4, 4000);
  scribble(far);
  device_->render(441);
  EXPECT_EQ(buffer->currentPosition(), 1441u * 4);
  buffer->unlock(far);

  const SoundBuffer::Region near = buffer->lock(1541 * 4, 4000);   // 100 frames ahead
  scribble(near);
  const auto heard = spectrum::channel(device_->render(441), 0);
  EXPECT_EQ(buffer->currentPosition(), 1441u * 4);
  for (double s : heard) EXPECT_LE(std::fabs(s), 0.501);   // the sine's level, not the noise's
  EXPECT_GT(std::fabs(heard[10]), 0.0);   // a fade, not a cut
  EXPECT_TRUE(std::all_of(heard.begin() + kFade, heard.end(), [](double s) { return s == 0; }));
  buffer->unlock(near);
  device_->render(441);
  EXPECT_EQ(buffer->currentPosition(), 1882u * 4);
}

TEST_F(SoundMixTest, BuffersThatCannotBeMadeAreRefused) {
  WaveFormat eightBit = pcmFormat(2, 44100);
  eightBit.bitsPerSample = 8;
  EXPECT_FALSE(device_->createBuffer(eightBit, 4000));
  EXPECT_FALSE(device_->createBuffer(pcmFormat(3, 44100), 4000));
  EXPECT_FALSE(device_->createBuffer(pcmFormat(2, 0), 4000));
  EXPECT_FALSE(device_->createBuffer(pcmFormat(2, 44100), 3));
  std::vector<std::unique_ptr<SoundBuffer>> held;
  for (std::size_t i = 0; i < SoundDevice::kMaxBuffers; ++i) held.push_back(device_->createBuffer(pcmFormat(2, 44100), 400));
  EXPECT_TRUE(held.back());
  EXPECT_FALSE(device_->createBuffer(pcmFormat(2, 44100), 400));
  EXPECT_EQ(device_->bufferCount(), SoundDevice::kMaxBuffers);
  held.pop_back();
  EXPECT_EQ(device_->bufferCount(), SoundDevice::kMaxBuffers - 1);
  EXPECT_TRUE(device_->createBuffer(pcmFormat(2, 44100), 400));
}

TEST_F(SoundMixTest, ABufferOutlivesItsDevice) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 400);
  buffer->play();
  device_.reset();
  buffer->setVolume(-600);
  EXPECT_EQ(buffer->currentPosition(), 0u);
  buffer.reset();
}

TEST_F(SoundMixTest, LockIsCutAtTheEndOfTheBuffer) {
  auto buffer = device_->createBuffer(pcmFormat(2, 44100), 1000);
  EXPECT_EQ(buffer->size(), 1000u);
  EXPECT_EQ(buffer->lock(800, 400).bytes, 200u);
  EXPECT_FALSE(buffer->lock(1000, 4));
  EXPECT_EQ(buffer->frequency(), 44100u);
  buffer->setFrequency(10);
  EXPECT_EQ(buffer->frequency(), SoundBuffer::kMinFrequency);
}

}  // namespace
