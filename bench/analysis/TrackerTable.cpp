// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The tracker candidates side by side on the tempo fixtures: prints the Markdown table of
// docs/TEMPO.md. For each fixture: the Queen Mary tracker (qm-dsp) and aubio, each by the
// median beat interval and by a line fitted through its beats, with the mean offset of
// its beats from where they sound; then Mixtrel's stored tempo and its grid's largest error.
#include <aubio/aubio.h>
#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "TempoFixtures.h"
#include "analysis/BeatGrid.h"
#include "analysis/TempoMeasure.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the first sample of each interleaved pair, so both trackers hear one channel at full level
// with no mixing; the result has one entry per frame.
std::vector<float> mono(const FixtureSound& sound) {
  std::vector<float> m(sound.stereo.size() / 2);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = sound.stereo[2 * i];
  return m;
}

// Works in two stages: a detection function gives one onset strength per 512-sample step, then the
// tracker finds beats in that curve.
std::vector<double> qmBeats(const std::vector<float>& m, int rate) {
  DFConfig config{};
  config.stepSize = 512;
  config.frameLength = 1024;
  config.DFType = DF_COMPLEXSD;
  config.dbRise = 3;
  config.adaptiveWhitening = true;
  // Negative values make qm-dsp use its own defaults for the whitening.
  config.whiteningRelaxCoeff = -1;
  config.whiteningFloor = -1;
  DetectionFunction detection(config);
  std::vector<double> df, window(1024);
  // Only full windows are taken, so a tail too short for 1024 samples adds no step, and a sound
  // shorter than that gives an empty curve.
  for (std::size_t at = 0; at + 1024 <= m.size(); at += 512) {
    std::copy(m.begin() + static_cast<long>(at), m.begin() + static_cast<long>(at + 1024), window.begin());
    df.push_back(detection.processTimeDomain(window.data()));
  }
  TempoTrackV2 tracker(static_cast<float>(rate), 512);
  // The periods need one entry per step beforehand: the first call fills them and the second reads
  // them, so the order matters.
  std::vector<double> periods(df.size(), 0.0), tempi, steps, beats;
  tracker.calculateBeatPeriod(df, periods, tempi);
  tracker.calculateBeats(df, periods, steps);
  // Beats come back as step numbers. Adding 512 moves each from the start of its window to the
  // middle: step 100 at 44100 Hz is 51712 / 44100 = 1.173 s.
  for (double s : steps) beats.push_back((s * 512 + 512) / rate);
  return beats;
}

std::vector<double> aubioBeats(const std::vector<float>& m, int rate) {
  aubio_tempo_t* tempo = new_aubio_tempo("default", 1024, 512, static_cast<uint_t>(rate));
  fvec_t* in = new_fvec(512);
  fvec_t* out = new_fvec(1);
  std::vector<double> beats;
  // Each hop passes 512 new samples, since aubio keeps the overlap for its 1024 window itself.
  for (std::size_t at = 0; at + 512 <= m.size(); at += 512) {
    for (uint_t i = 0; i < 512; ++i) in->data[i] = m[at + i];
    aubio_tempo_do(tempo, in, out);
    if (out->data[0] != 0) beats.push_back(aubio_tempo_get_last_s(tempo));
  }
  del_fvec(out);
  del_fvec(in);
  del_aubio_tempo(tempo);
  return beats;
}

// The median keeps one missed beat from moving the tempo: beats at 0, 0.5, 1 and 2 s have gaps
// 0.5, 0.5 and 1, giving 120 BPM. Fewer than three beats return 0.
double medianBpm(const std::vector<double>& beats) {
  if (beats.size() < 3) return 0;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
  return 60 / gaps[gaps.size() / 2];
}

// The mean signed distance (ms) of the beats from the nearest true beat.
double meanOffsetMs(const std::vector<double>& beats, const std::vector<double>& truth) {
  double sum = 0;
  int n = 0;
  for (double b : beats) {
    // The search needs sorted true beats and finds the first at or after b, so the one before it
    // must be compared too.
    const auto near = std::lower_bound(truth.begin(), truth.end(), b);
    double d = 1e9;
    if (near != truth.end()) d = b - *near;
    if (near != truth.begin() && std::abs(b - *(near - 1)) < std::abs(d)) d = b - *(near - 1);
    // Beats 50 ms or more from a true one are left out, so off-beats don't distort the mean. With
    // true beats at 1.0 and 1.5, a beat at 1.49 counts as -10 ms (early) and one at 1.25 is
    // skipped.
    if (std::abs(d) < 0.05) {
      sum += d;
      ++n;
    }
  }
  return n ? 1000 * sum / n : NAN;
}

// Walks the grid from its first beat and keeps the largest distance to a nearest true beat.
// Against true beats at 120 BPM, a grid at 240 reads 250 ms. Needs a positive bpm and at least one
// true beat.
double gridErrorMs(double bpm, double first, const std::vector<double>& truth) {
  double worst = 0;
  // The small margin keeps a last grid beat that rounding in the repeated addition has pushed just
  // past the final true beat.
  for (double t = first; t <= truth.back() + 1e-6; t += 60 / bpm) {
    const auto near = std::lower_bound(truth.begin(), truth.end(), t);
    double best = 1e9;
    if (near != truth.end()) best = *near - t;
    if (near != truth.begin()) best = std::min(best, t - *(near - 1));
    worst = std::max(worst, best);
  }
  return 1000 * worst;
}

// Returns 0 when no grid fits, like the median's result for too few beats.
double fitBpm(const std::vector<double>& beats) {
  const auto grid = fitBeatGrid(beats);
  return grid ? grid->bpm() : 0;
}

}  // namespace

int main() {
  std::printf("| fixture | true BPM | qm-dsp median | qm-dsp fit | qm-dsp offset ms | aubio median | aubio fit | aubio offset ms | Mixtrel | grid error ms |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  double qmTime = 0, aubioTime = 0, mixtrelTime = 0, soundS = 0;
  for (const TempoFixture& fixture : tempoFixtures()) {
    const FixtureSound sound = synthesise(fixture);
    const std::vector<float> m = mono(sound);
    soundS += static_cast<double>(m.size()) / sound.rate;
    auto t0 = Clock::now();
    const std::vector<double> qm = qmBeats(m, sound.rate);
    auto t1 = Clock::now();
    const std::vector<double> au = aubioBeats(m, sound.rate);
    auto t2 = Clock::now();
    // Created inside the timed span, because the other two functions also build their trackers
    // while timed.
    auto measure = makeTempoMeasure();
    measure->begin(sound.rate, 2);
    // The count is in frames, which equals the mono length, while the stereo data holds twice as
    // many samples.
    measure->add(sound.stereo.data(), m.size());
    SongAnalysis row;
    measure->finish(row);
    auto t3 = Clock::now();
    qmTime += std::chrono::duration<double>(t1 - t0).count();
    aubioTime += std::chrono::duration<double>(t2 - t1).count();
    mixtrelTime += std::chrono::duration<double>(t3 - t2).count();
    const double bpm = row.bpm.value_or(0);
    std::printf("| %s%s | %.2f | %.2f | %.3f | %+.1f | %.2f | %.3f | %+.1f | %.3f | %.1f |\n", fixture.name.c_str(),
                fixture.octaveAmbiguous ? " (octave ambiguous)" : "", fixture.bpm, medianBpm(qm), fitBpm(qm),
                meanOffsetMs(qm, sound.beats), medianBpm(au), fitBpm(au), meanOffsetMs(au, sound.beats), bpm,
                bpm > 0 ? gridErrorMs(bpm, row.firstBeatS, sound.beats) : NAN);
  }
  // Seconds of work per second of sound, times 60000, is milliseconds per minute: 0.2 s over 600 s
  // prints 20 ms.
  std::printf("\nTime per minute of sound: qm-dsp %.0f ms, aubio %.0f ms, Mixtrel's measure %.0f ms\n",
              qmTime / soundS * 60000, aubioTime / soundS * 60000, mixtrelTime / soundS * 60000);
  return 0;
}
