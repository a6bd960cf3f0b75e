// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// The analysis store as the decks and the song list see it, on a map: rows by path, and
// store() tells the listeners as the store does when it writes a row. fakeAnalysis makes
// a row with a waveform shaped like a dance track (a rising intro, a quieter break in the
// middle, a falling outro, never silent, as 4096 summary columns) and an optional tempo
// grid. UI thread, as the lookup.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisLookup.h"
#include "analysis/SongAnalysis.h"

class MapAnalysisLookup : public AnalysisLookup {
 public:
  std::optional<SongAnalysis> find(const std::string& path) const override {
    ++finds;
    const auto it = rows.find(path);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
  void addListener(AnalysisListener* listener) override { listeners.push_back(listener); }
  void removeListener(AnalysisListener* listener) override { std::erase(listeners, listener); }

  // Stores `row` under its path and tells every listener.
  void store(const SongAnalysis& row) {
    rows[row.path] = row;
    for (AnalysisListener* listener : std::vector<AnalysisListener*>(listeners)) listener->analysisStored(row.path);
  }

  std::map<std::string, SongAnalysis> rows;
  std::vector<AnalysisListener*> listeners;
  mutable int finds = 0;
};

inline SongAnalysis fakeAnalysis(const std::string& path, double durationS, std::optional<double> bpm = std::nullopt,
                                 double lufs = -9.8) {
  SongAnalysis row;
  row.path = path;
  row.analysable = true;
  row.analyser = 1;
  row.durationS = durationS;
  row.integratedLufs = lufs;
  row.truePeakDbtp = -0.5;
  row.soundEndS = durationS;
  row.bpm = bpm;
  const int n = WaveformSummary::kColumns;
  row.waveform.columns.resize(static_cast<std::size_t>(n));
  std::uint32_t noise = 12345;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n;
    double envelope = 1.0;
    if (t < 0.08) envelope = 0.3 + 0.7 * t / 0.08;          // the intro rises
    if (t > 0.45 && t < 0.55) envelope = 0.35;               // the break
    if (t > 0.92) envelope = 0.3 + 0.7 * (1.0 - t) / 0.08;   // the outro falls
    noise = noise * 1664525u + 1013904223u;                  // the beats' movement
    const double swing = 0.8 + 0.2 * double(noise >> 24) / 255.0;
    const int peak = std::clamp(static_cast<int>(25 + 225 * envelope * swing), 1, 255);
    row.waveform.columns[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(peak),
                                                         static_cast<std::uint8_t>(peak * 55 / 100)};
  }
  return row;
}
