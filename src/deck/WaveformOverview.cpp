// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "deck/WaveformOverview.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Beats further apart than this are not a tempo grid a deck can show (under 1 BPM).
constexpr double kLongestBeatS = 60.0;

// How many beats each mark stands for, so that marks lie kMinBeatSpacing pixels apart.
int beatsPerMarkFor(double pixelsPerBeat) {
  // At 1.5 pixels a beat, step 1 is too tight and step 4 gives 6 pixels, so 4 is returned. The
  // bound keeps step from overflowing when the spacing is close to zero.
  int step = 1;
  while (pixelsPerBeat * step < WaveformOverview::kMinBeatSpacing && step < (1 << 24)) step *= 4;
  return step;
}

}  // namespace

WaveformOverview::WaveformOverview(const SongAnalysis& analysis, int width) {
  // Written as !(> 0), the test also turns away a NaN duration. Returning here leaves the members
  // at their empty defaults.
  if (width <= 0 || !analysis.analysable || analysis.waveform.empty() || !(analysis.durationS > 0)) return;
  layOutColumns(analysis.waveform, width);
  layOutBeats(analysis, width);
}

int WaveformOverview::columnOf(int position, int rangeMax, int width) {
  if (rangeMax <= 0 || width <= 0) return 0;
  // Widened before the multiplication, whose product can exceed an int. A position equal to
  // rangeMax gives width, which the next line brings back to the last column.
  const long long column = static_cast<long long>(std::max(position, 0)) * width / rangeMax;
  return static_cast<int>(std::min<long long>(column, width - 1));
}

void WaveformOverview::layOutColumns(const WaveformSummary& summary, int width) {
  const auto n = static_cast<long long>(summary.columns.size());
  columns_.resize(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    // With 10 summary columns on 4 pixels, pixel 1 covers columns 2 to 4. With 3 on 6 pixels the
    // span of pixel 1 would be empty, so last is raised to first and the pixel shows column 0; the
    // divisor of the mean is thus at least 1.
    const long long first = std::min(n - 1, x * n / width);
    const long long last = std::max(first, std::min(n, (x + 1LL) * n / width) - 1);
    int peak = 0;
    double squares = 0;
    for (long long i = first; i <= last; ++i) {
      const WaveformSummary::Column& c = summary.columns[static_cast<std::size_t>(i)];
      peak = std::max<int>(peak, c.peak);
      squares += double(c.rms) * c.rms;
    }
    const double rms = std::sqrt(squares / double(last - first + 1));
    columns_[static_cast<std::size_t>(x)] = {static_cast<std::uint8_t>(peak),
                                             static_cast<std::uint8_t>(std::min(255L, std::lround(rms)))};
  }
}

void WaveformOverview::layOutBeats(const SongAnalysis& analysis, int width) {
  const double duration = analysis.durationS;
  std::vector<double> times;
  if (analysis.bpm && *analysis.bpm > 0 && 60.0 / *analysis.bpm <= kLongestBeatS) {
    const double period = 60.0 / *analysis.bpm;
    // From the grid's first beat, so that every 4th mark is the first beat's bar.
    const double first = analysis.firstBeatS - std::floor(analysis.firstBeatS / period) * period;
    // The index of firstBeatS counted from the earliest beat at or after 0. At 120 BPM with
    // firstBeatS 1.3, first is 0.3 and skipped is 2.
    const auto skipped = static_cast<long long>(std::llround((analysis.firstBeatS - first) / period));
    const int step = beatsPerMarkFor(period / duration * width);
    beatsPerMark_ = step;
    for (long long k = 0;; ++k) {
      const double t = first + double(k) * period;
      if (t >= duration) break;
      // The remainder of a negative number is negative in C++, so step is added before the second
      // remainder. With skipped 2 and step 4, beats 2, 6, 10 are marked.
      if (((k - skipped) % step + step) % step == 0) times.push_back(t);
    }
    markBeats(times, duration, width);
    return;
  }
  const std::vector<double>& beats = analysis.beats;
  if (beats.size() < 2) return;
  // Detected beats can be unevenly spaced, so one step is chosen from their mean gap; the size
  // check above keeps the divisor at 1 or more.
  const double mean = (beats.back() - beats.front()) / double(beats.size() - 1);
  if (!(mean > 0)) return;
  const int step = beatsPerMarkFor(mean / duration * width);
  beatsPerMark_ = step;
  for (std::size_t i = 0; i < beats.size(); i += static_cast<std::size_t>(step)) times.push_back(beats[i]);
  markBeats(times, duration, width);
}

void WaveformOverview::markBeats(const std::vector<double>& times, double durationS, int width) {
  for (double t : times) {
    if (!(t >= 0) || t >= durationS) continue;
    const int x = std::min(width - 1, static_cast<int>(t / durationS * width));
    // Comparing with the last column alone is enough while times rise: a second mark in the same
    // pixel is dropped.
    if (beatColumns_.empty() || beatColumns_.back() < x) beatColumns_.push_back(x);
  }
}
