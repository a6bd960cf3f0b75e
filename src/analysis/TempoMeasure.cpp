// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/TempoMeasure.h"

#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/BeatGrid.h"
#include "analysis/OnsetBands.h"
#include "analysis/TempoOctave.h"

namespace {

using namespace tempo_measure;

class TempoMeasure final : public SongMeasure {
 public:
  void begin(int rate, int channels) override;
  void add(const float* samples, std::size_t frames) override;
  void finish(SongAnalysis& row) override;

 private:
  std::vector<double> trackerBeats() const;
  void placeGrid(BeatGrid& grid, const std::vector<double>& beats) const;
  double firstDrumBeat(const BeatGrid& grid, double fromS, double toS) const;

  int rate_ = 44100;
  int channels_ = 2;
  std::unique_ptr<DetectionFunction> detection_;
  double window_[kWindowFrames] = {};
  int filled_ = 0;               // frames of window_ held
  std::vector<double> onsets_;   // the detection function, one value a step
  OnsetBands bands_;
};

void TempoMeasure::begin(int rate, int channels) {
  rate_ = rate > 0 ? rate : 44100;
  channels_ = channels == 1 ? 1 : 2;
  DFConfig config{};
  config.stepSize = kStepFrames;
  config.frameLength = kWindowFrames;
  config.DFType = DF_COMPLEXSD;
  config.dbRise = 3;
  config.adaptiveWhitening = true;
  config.whiteningRelaxCoeff = -1;
  config.whiteningFloor = -1;
  detection_ = std::make_unique<DetectionFunction>(config);
  filled_ = 0;
  onsets_.clear();
  onsets_.reserve(static_cast<std::size_t>(OnsetBands::kMaxSeconds) * static_cast<std::size_t>(rate_) / kStepFrames + 1);
  bands_.begin(rate_);
}

void TempoMeasure::add(const float* samples, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    const float mono = channels_ == 1 ? samples[i] : (samples[2 * i] + samples[2 * i + 1]) / 2;
    bands_.add(mono);
    window_[filled_++] = mono;
    if (filled_ < kWindowFrames) continue;
    double value = detection_->processTimeDomain(window_);
    if (!std::isfinite(value)) value = 0;
    if (onsets_.size() < onsets_.capacity()) onsets_.push_back(value);   // within the reserve
    std::memmove(window_, window_ + kStepFrames, sizeof(double) * (kWindowFrames - kStepFrames));
    filled_ = kWindowFrames - kStepFrames;
  }
}

// The tracker's beats in seconds: a value of the detection function stands for the middle
// of its window. Beats where nothing starts to sound (silence, a pad's swell) are dropped.
std::vector<double> TempoMeasure::trackerBeats() const {
  std::vector<double> beats;
  if (onsets_.size() < 16) return beats;
  // The tracker fails (reads outside its arrays) on a detection function without a single
  // onset: silence, or a steady tone.
  const double strongest = *std::max_element(onsets_.begin(), onsets_.end());
  if (!(strongest > 1e-6)) return beats;
  TempoTrackV2 tracker(static_cast<float>(rate_), kStepFrames);
  // The tracker writes one period per value into a vector of the function's size.
  std::vector<double> periods(onsets_.size(), 0.0), tempi, steps;
  tracker.calculateBeatPeriod(onsets_, periods, tempi);
  tracker.calculateBeats(onsets_, periods, steps);
  for (double step : steps) {
    const double t = (step * kStepFrames + kWindowFrames / 2.0) / rate_;
    if (bands_.riseNear(OnsetBands::kFull, t, 0.03) >= kOnsetRise) beats.push_back(t);
  }
  return beats;
}

// Step 5: the grid's beats onto the attacks they stand for.
void TempoMeasure::placeGrid(BeatGrid& grid, const std::vector<double>& beats) const {
  std::vector<double> shifts;
  shifts.reserve(beats.size());
  const double reach = std::min(grid.periodS / 4, 0.035);
  for (double t : beats) {
    const double beat = grid.nearestBeatS(t);
    if (bands_.levelNear(beat, 0.05) < 1e-3) continue;
    shifts.push_back(bands_.attackNear(beat, reach) - beat);
  }
  if (shifts.empty()) return;
  std::nth_element(shifts.begin(), shifts.begin() + static_cast<long>(shifts.size() / 2), shifts.end());
  grid.firstBeatS += shifts[shifts.size() / 2] - kAttackBiasS;
}

// Step 6: the grid's first beat where the drums play: its first beat from the first
// detected one on whose kick and snare rise reaches kFirstBeatShare of the grid's strong
// beats' (the 90th percentile): an intro's pad or noise may carry beats of the tracker's.
double TempoMeasure::firstDrumBeat(const BeatGrid& grid, double fromS, double toS) const {
  const double reach = std::min(grid.periodS / 10, 0.020);
  auto drums = [&](double t) {
    return bands_.riseNear(OnsetBands::kKick, t, reach) + bands_.riseNear(OnsetBands::kSnare, t, reach);
  };
  std::vector<double> rises;
  for (double t = grid.nearestBeatS(fromS); t <= toS; t += grid.periodS) rises.push_back(drums(t));
  if (rises.empty()) return grid.nearestBeatS(fromS);
  std::vector<double> sorted = rises;
  const auto strong = static_cast<long>(sorted.size() * 9 / 10);
  std::nth_element(sorted.begin(), sorted.begin() + strong, sorted.end());
  const double enough = kFirstBeatShare * sorted[static_cast<std::size_t>(strong)];
  std::size_t first = 0;
  while (first + 1 < rises.size() && rises[first] < enough) ++first;
  return grid.nearestBeatS(fromS) + static_cast<double>(first) * grid.periodS;
}

void TempoMeasure::finish(SongAnalysis& row) {
  bands_.finish();
  row.bpm.reset();
  row.firstBeatS = 0;
  row.beats.clear();
  const std::vector<double> beats = trackerBeats();
  const std::optional<BeatGrid> whole = fitBeatGrid(beats);
  if (!whole) return;
  // The tempo and the steadiness from the beats' longest stretch on: an intro's stray
  // beats do not count.
  std::vector<double> played;
  for (double t : beats)
    if (t >= whole->firstBeatS - whole->periodS / 4) played.push_back(t);
  const BeatGrid fitted = fitBeatGrid(played).value_or(*whole);
  BeatGrid grid = chooseOctave(fitted, bands_, played.front(), played.back());
  const double before = grid.firstBeatS;
  placeGrid(grid, played);
  const double shift = grid.firstBeatS - before;
  grid.firstBeatS = firstDrumBeat(grid, grid.firstBeatS, played.back() + shift);
  row.bpm = grid.bpm();
  row.firstBeatS = grid.firstBeatS;
  if (!fitted.steady)
    for (double t : beats) row.beats.push_back(t + shift);
}

}  // namespace

std::unique_ptr<SongMeasure> makeTempoMeasure() { return std::make_unique<TempoMeasure>(); }
