// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// The analysis store as the decks and the song list see it, on a map: rows by path, and
// store() tells the listeners as the store does when it writes a row. fakeAnalysis makes
// a row with a waveform whose shape a test can tell (a loud first half, a quiet second
// half, as 4096 summary columns) and an optional tempo grid. UI thread, as the lookup.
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
  row.waveform.columns.resize(WaveformSummary::kColumns);
  for (int i = 0; i < WaveformSummary::kColumns; ++i) {
    const bool loud = i < WaveformSummary::kColumns / 2;
    const int swing = (i * 37) % 40;  // some movement, so a picture shows a wave
    row.waveform.columns[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(loud ? 215 + swing : 60 + swing / 2),
                                                         static_cast<std::uint8_t>(loud ? 120 + swing : 30 + swing / 4)};
  }
  return row;
}
