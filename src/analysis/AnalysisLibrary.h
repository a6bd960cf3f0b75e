// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// AnalysisLibrary: the program's song analyses. It owns the store (Data/Analysis.db), the
// background pool and the UI thread's cache of the rows, and it is the AnalysisLookup the
// decks, the mixer and the song list read.
//
// Invariants:
//  1. UI thread only, every method (the pool's own threads stay inside AnalysisPool).
//  2. The cache holds every row's scalar fields (read once at open) and the whole rows of
//     the last few songs looked up (waveform, tail), read from the store on demand.
//  3. Rows reach the cache only from the store's read, from takeResults() (the pool's
//     rows, written to the store in one transaction first) and from analyseForLoad().
//  4. Thread crossing: the pool calls `ready` on one of its threads when rows wait; the
//     owner (App) posts a queued call of takeResults() to the UI thread there. Nothing
//     else crosses.
//  5. A read-only library (readOnly): the store is read and never written; no pool runs;
//     songs are analysed at load only and kept in memory.
//  6. find() gives a row only when its analyser is the current one; a row whose file
//     changed is replaced when the pool or a load has analysed the file again.
//  7. stop() (quitting) cancels the pool at once and stores every row finished before.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisLookup.h"
#include "analysis/AnalysisPool.h"
#include "analysis/AnalysisStore.h"
#include "analysis/SongAnalyser.h"

class AnalysisLibrary : public AnalysisLookup {
 public:
  static constexpr std::size_t kWholeRowsKept = 16;

  // `dataFolder`: the library's Data folder. `threads`: the pool's size.
  AnalysisLibrary(std::string dataFolder, bool readOnly, std::function<void()> ready,
                  int threads = AnalysisPool::defaultThreadCount());
  ~AnalysisLibrary() override;   // stop()

  // Opens the store (setting a damaged one aside) and reads its rows.
  AnalysisStore::Opening open();

  std::optional<SongAnalysis> find(const std::string& path) const override;
  void addListener(AnalysisListener* listener) override;
  void removeListener(AnalysisListener* listener) override;

  // The songs at `paths` go to the pool: those without a current row are analysed, those
  // with one are checked against their file first. Does nothing read-only or stopped.
  void analyseSongs(const std::vector<std::string>& paths);
  // The pool's finished rows: written to the store, kept, and told to the listeners.
  void takeResults();
  // For a deck's load: the file's row, analysed now on this thread when there is none,
  // its analyser is old or the file changed since (SongAnalyser::analyseSpread: a few
  // hundred ms for a 4-minute song); stored at once. Never none: an unreadable file gives a row with analysable false.
  SongAnalysis analyseForLoad(const std::string& path);

  AnalysisPool::Progress progress() const;
  void stop();
  const AnalysisStore& store() const { return store_; }

 private:
  void keep(SongAnalysis row);
  void tell(const std::string& path);
  const SongAnalysis* wholeRow(const std::string& path) const;

  AnalysisStore store_;
  bool readOnly_;
  std::unique_ptr<AnalysisPool> pool_;   // null read-only
  std::unordered_map<std::string, SongAnalysis> rows_;   // scalars; whole rows read-only
  mutable std::vector<SongAnalysis> whole_;               // the last rows looked up, newest last
  std::vector<AnalysisListener*> listeners_;
  SongAnalyser loadAnalyser_;
};
