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
  int step_ = kStepFrames;       // the detection function's step and window at the
  int window_frames_ = kWindowFrames;   // decimated rate
  std::unique_ptr<DetectionFunction> detection_;
  static constexpr std::size_t kChunkFrames = 1024;
  double window_[kWindowFrames] = {};
  float decimated_[kChunkFrames + 1] = {};   // one chunk's decimated mono samples
  int filled_ = 0;               // frames of window_ held
  std::vector<double> onsets_;   // the detection function, one value a step
  OnsetBands bands_;
};

void TempoMeasure::begin(int rate, int channels) {
  rate_ = rate > 0 ? rate : 44100;
  channels_ = channels == 1 ? 1 : 2;
  bands_.begin(rate_);
  step_ = kStepFrames / bands_.factor();
  window_frames_ = kWindowFrames / bands_.factor();
  DFConfig config{};
  config.stepSize = static_cast<unsigned>(step_);
  config.frameLength = static_cast<unsigned>(window_frames_);
  config.DFType = DF_COMPLEXSD;
  config.dbRise = 3;
  config.adaptiveWhitening = true;
  config.whiteningRelaxCoeff = -1;
  config.whiteningFloor = -1;
  detection_ = std::make_unique<DetectionFunction>(config);
  filled_ = 0;
  onsets_.clear();
  onsets_.reserve(static_cast<std::size_t>(OnsetBands::kMaxSeconds) * static_cast<std::size_t>(rate_) / kStepFrames + 1);
}

void TempoMeasure::add(const float* samples, std::size_t frames) {
  for (std::size_t at = 0; at < frames; at += kChunkFrames) {
    const std::size_t chunk = std::min(kChunkFrames, frames - at);
    const std::size_t n = bands_.add(samples + at * static_cast<std::size_t>(channels_), chunk, channels_, decimated_);
    for (std::size_t i = 0; i < n; ++i) {
      window_[filled_++] = decimated_[i];
      if (filled_ < window_frames_) continue;
      double value = detection_->processTimeDomain(window_);
      if (!std::isfinite(value)) value = 0;
      if (onsets_.size() < onsets_.capacity()) onsets_.push_back(value);   // within the reserve
      std::memmove(window_, window_ + step_, sizeof(double) * static_cast<std::size_t>(window_frames_ - step_));
      filled_ = window_frames_ - step_;
    }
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
  TempoTrackV2 tracker(static_cast<float>(bands_.decimatedRate()), static_cast<std::size_t>(step_));
  // The tracker writes one period per value into a vector of the function's size.
  std::vector<double> periods(onsets_.size(), 0.0), tempi, steps;
  tracker.calculateBeatPeriod(onsets_, periods, tempi);
  tracker.calculateBeats(onsets_, periods, steps);
  for (double step : steps) {
    const double t = (step * step_ + window_frames_ / 2.0) / bands_.decimatedRate();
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
// detected one on which the kick's or the snare's rise reaches kFirstBeatShare of that
// band's on the grid's strong beats (the 90th percentile), as it does on one of the three
// beats after it: an intro's pad or noise may carry beats of the tracker's.
double TempoMeasure::firstDrumBeat(const BeatGrid& grid, double fromS, double toS) const {
  const double reach = std::min(grid.periodS / 10, 0.020);
  const double start = grid.nearestBeatS(fromS);
  // Each band's rise on each beat, in units of the band's strong beats' (90th percentile).
  std::vector<double> loudness;
  for (OnsetBands::Band band : {OnsetBands::kKick, OnsetBands::kSnare}) {
    std::vector<double> rises;
    for (double t = start; t <= toS; t += grid.periodS) rises.push_back(bands_.riseNear(band, t, reach));
    if (rises.empty()) return start;
    std::vector<double> sorted = rises;
    const auto strong = static_cast<long>(sorted.size() * 9 / 10);
    std::nth_element(sorted.begin(), sorted.begin() + strong, sorted.end());
    const double unit = std::max(sorted[static_cast<std::size_t>(strong)], 1e-9);
    loudness.resize(rises.size(), 0.0);
    for (std::size_t i = 0; i < rises.size(); ++i) loudness[i] = std::max(loudness[i], rises[i] / unit);
  }
  // The first that is loud enough and starts a run: one of the three beats after it is too.
  auto startsRun = [&](std::size_t i) {
    int loud = 0;
    for (std::size_t k = i + 1; k <= i + 3 && k < loudness.size(); ++k) loud += loudness[k] >= kFirstBeatShare;
    return loudness[i] >= kFirstBeatShare && (loud >= 1 || i + 1 >= loudness.size());
  };
  std::size_t first = 0;
  while (first + 1 < loudness.size() && !startsRun(first)) ++first;
  return start + static_cast<double>(first) * grid.periodS;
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
