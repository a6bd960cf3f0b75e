// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The sound layer's converter alone, in float: at the ratios the mix hands it, the band
// is kept and everything else rejected; a ratio change moves the step between outputs
// linearly across the frames asked for, with the position it reports never slipping, in
// mono and stereo, on a thread marked real-time (debug builds abort on an allocation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Spectrum.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/SincResampler.h"

namespace {

// Input of rate 1 holding a sine of `cycles` per frame at amplitude 0.5; output at `ratio`.
std::vector<double> convertSine(double ratio, double cycles, std::size_t outFrames) {
  SincResampler converter(1, 1024);
  converter.setRatio(ratio);
  std::vector<float> in(1024);
  std::vector<float> out(outFrames);
  std::size_t fed = 0, made = 0;
  while (made < outFrames) {
    for (std::size_t i = 0; i < in.size(); ++i)
      in[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * cycles * static_cast<double>(fed + i)));
    const SincResampler::Result r =
        converter.process(in.data(), in.size(), out.data() + made, std::min<std::size_t>(256, outFrames - made));
    fed += r.inputUsed;
    made += r.outputMade;
  }
  return std::vector<double>(out.begin(), out.end());
}

// Rows: ratios of the mix (44100 Hz over the played rate): 8 and 22.05 kHz files, pitch
// +-0.1 %, 48 kHz, 44.1 kHz at +10 % and +20 %, 48 kHz at +20 %, and far below.
class ConverterResponse : public ::testing::TestWithParam<double> {};

TEST_P(ConverterResponse, KeepsTheBandToNinetyPercentAndRejectsTheRest) {
  const double ratio = GetParam();
  const double nyquist = 0.5 * std::min(1.0, ratio);   // the lower one, in cycles per input frame
  constexpr std::size_t kFrames = 24000, kFrom = 2000;
  for (const double cycles : {0.02 * nyquist, 0.45 * nyquist, 0.9 * nyquist}) {
    SCOPED_TRACE(cycles / nyquist);
    const auto y = convertSine(ratio, cycles, kFrames);
    const double level = spectrum::toneLevelDb(y, 1.0, cycles / ratio, kFrom, kFrames);
    EXPECT_NEAR(level, 20 * std::log10(0.5), 0.05);
    EXPECT_LE(spectrum::restDb(y, 1.0, cycles / ratio, kFrom, kFrames), level - 3.0 - 100.0);
  }
  if (ratio >= 1.0) return;
  // Downsampling: what the output cannot carry, from just above its Nyquist frequency to
  // the input's, is gone instead of folded into the band.
  for (const double cycles : {1.02 * nyquist, 1.5 * nyquist, 0.49}) {
    if (cycles < 1.02 * nyquist || cycles >= 0.5) continue;
    SCOPED_TRACE(cycles / nyquist);
    const auto y = convertSine(ratio, cycles, kFrames);
    EXPECT_LE(spectrum::rmsDb(y, kFrom, kFrames), 20 * std::log10(0.5) - 3.0 - 100.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ConverterResponse,
                         ::testing::Values(44100.0 / 8000, 44100.0 / 22050, 44100.0 / 44056, 44100.0 / 44144,
                                           44100.0 / 48000, 44100.0 / 48510, 44100.0 / 52920, 44100.0 / 57600,
                                           0.25));

struct RampRow {
  int channels;
  double from, to;   // ratios
};

class ConverterRamp : public ::testing::TestWithParam<RampRow> {};

// The input: left a slow sine, right a slow cosine, so an output can be checked against
// the input at the position the converter reports for it.
double signalAt(std::size_t channel, double position) {
  const double x = 2 * M_PI * 0.013 * position;
  return 0.5 * (channel == 0 ? std::sin(x) : std::cos(x));
}

TEST_P(ConverterRamp, StepsMoveLinearlyAndEveryOutputIsTheInputAtItsPosition) {
  const RampRow row = GetParam();
  const auto channels = static_cast<std::size_t>(row.channels);
  constexpr std::size_t kPrimed = 400, kRamp = 256, kOutputs = 1200, kChunk = 7;
  std::vector<float> in(channels * 6000);
  for (std::size_t i = 0; i < in.size() / channels; ++i)
    for (std::size_t c = 0; c < channels; ++c) in[i * channels + c] = static_cast<float>(signalAt(c, static_cast<double>(i)));
  std::vector<double> positions;
  positions.reserve(kOutputs);   // nothing allocated on the marked thread
  std::vector<float> out(channels * kOutputs);
  SincResampler converter(row.channels, 1024);
  {
    const realtime::ScopedRealtime mark("test audio");
    converter.setRatio(row.from);
    converter.prime(in.data(), kPrimed);
    std::size_t fed = kPrimed, made = 0;
    while (made < kOutputs && fed + kChunk <= in.size() / channels) {
      if (made == 100) converter.rampTo(row.to, kRamp);
      const double position = static_cast<double>(fed) - converter.inputAhead();
      const SincResampler::Result r =
          converter.process(in.data() + fed * channels, kChunk, out.data() + made * channels, 1);
      fed += r.inputUsed;
      if (r.outputMade == 1) positions.push_back(position);
      made += r.outputMade;
    }
  }
  ASSERT_EQ(positions.size(), kOutputs);
  EXPECT_DOUBLE_EQ(positions[0], static_cast<double>(kPrimed));   // primed: no delay, no slip
  for (std::size_t k = 0; k + 1 < kOutputs; ++k) {
    const double s0 = 1.0 / row.from, s1 = 1.0 / row.to;
    double expected = k < 100 ? s0 : s1;
    if (k >= 100 && k < 100 + kRamp) expected = s0 + static_cast<double>(k - 100 + 1) * (s1 - s0) / kRamp;
    ASSERT_NEAR(positions[k + 1] - positions[k], expected, 1e-9) << "output " << k;
  }
  double worst = 0;
  for (std::size_t k = 0; k < kOutputs; ++k)
    for (std::size_t c = 0; c < channels; ++c)
      worst = std::max(worst, std::fabs(out[k * channels + c] - signalAt(c, positions[k])));
  EXPECT_LT(worst, 2e-5);   // -88 dB of the sine's amplitude at the worst sample
}

INSTANTIATE_TEST_SUITE_P(Rows, ConverterRamp,
                         ::testing::Values(RampRow{1, 1.0, 44100.0 / 52920}, RampRow{2, 44100.0 / 52920, 1.0},
                                           RampRow{2, 44100.0 / 44144, 44100.0 / 44100},
                                           RampRow{2, 2.0, 0.5}, RampRow{1, 0.5, 5.5125}));

}  // namespace
