// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// AnalysisLookup: what the decks, the mixer and the song list read of the analysis store.
// The store's owner implements it; tests use a map.
//
// Threads: UI thread only, for every method and every listener call.
// Ownership: the lookup never owns a listener; a listener removes itself before it dies.
#include <optional>
#include <string>

#include "analysis/SongAnalysis.h"

class AnalysisListener {
 public:
  virtual ~AnalysisListener() = default;
  // A row for `path` was stored (new or redone). Called on the UI thread.
  virtual void analysisStored(const std::string& path) = 0;
};

class AnalysisLookup {
 public:
  virtual ~AnalysisLookup() = default;
  // The current row for the song at `path` (as its record holds it); none while the song
  // has no row, or its row is stale.
  virtual std::optional<SongAnalysis> find(const std::string& path) const = 0;
  virtual void addListener(AnalysisListener* listener) = 0;
  virtual void removeListener(AnalysisListener* listener) = 0;
};
