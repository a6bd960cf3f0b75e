// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/AnalysisLibrary.h"

#include <algorithm>

#include "analysis/SongMeasures.h"

namespace {

// The row without its BLOBs, as the cache keeps every row.
SongAnalysis scalarsOf(const SongAnalysis& row) {
  SongAnalysis s = row;
  s.waveform = {};
  s.tailShortTermLufs = {};
  s.beats = {};
  return s;
}

}  // namespace

AnalysisLibrary::AnalysisLibrary(std::string dataFolder, bool readOnly, std::function<void()> ready, int threads)
    : store_(std::move(dataFolder)), readOnly_(readOnly) {
  // A read-only library has no pool, and analyseSongs(), takeResults(), progress() and stop() each
  // test for that.
  if (!readOnly_) pool_ = std::make_unique<AnalysisPool>(threads, std::move(ready));
}

AnalysisLibrary::~AnalysisLibrary() { stop(); }

AnalysisStore::Opening AnalysisLibrary::open() {
  const AnalysisStore::Opening opening = store_.open(readOnly_);
  rows_.clear();
  whole_.clear();
  for (SongAnalysis& row : store_.readAll()) {
    std::string path = row.path;
    rows_.emplace(std::move(path), std::move(row));
  }
  return opening;
}

const SongAnalysis* AnalysisLibrary::wholeRow(const std::string& path) const {
  for (auto it = whole_.rbegin(); it != whole_.rend(); ++it)
    if (it->path == path) return &*it;
  return nullptr;
}

std::optional<SongAnalysis> AnalysisLibrary::find(const std::string& path) const {
  const auto it = rows_.find(path);
  if (it == rows_.end() || it->second.analyser != kAnalyserVersion) return std::nullopt;
  // An unanalysable row is answered from the cache, so looking it up pushes no whole row out.
  if (readOnly_ || !it->second.analysable) return it->second;
  if (const SongAnalysis* row = wholeRow(path)) return *row;
  std::optional<SongAnalysis> row = store_.readRow(path);
  if (!row) return it->second;   // stored rows only ever grow; keep what the cache knows
  // The front is the row added longest ago. A hit in wholeRow() does not move its row, so the
  // order is that of adding, not of use: the 17th row pushes out the first even if that one was
  // just read.
  if (whole_.size() >= kWholeRowsKept) whole_.erase(whole_.begin());
  whole_.push_back(*row);
  return row;
}

void AnalysisLibrary::addListener(AnalysisListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void AnalysisLibrary::removeListener(AnalysisListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// A copy of the list: a listener may remove itself while it is told.
void AnalysisLibrary::tell(const std::string& path) {
  // A listener added during the round waits for the next row, and one removed during it is skipped
  // by the check below.
  const std::vector<AnalysisListener*> listeners = listeners_;
  for (AnalysisListener* listener : listeners)
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) listener->analysisStored(path);
}

void AnalysisLibrary::keep(SongAnalysis row) {
  // Drops the old copy of this song first, so that whole_ holds a path at most once.
  whole_.erase(std::remove_if(whole_.begin(), whole_.end(), [&](const SongAnalysis& r) { return r.path == row.path; }),
               whole_.end());
  if (readOnly_) {
    rows_[row.path] = std::move(row);
    return;
  }
  rows_[row.path] = scalarsOf(row);
  if (whole_.size() >= kWholeRowsKept) whole_.erase(whole_.begin());
  whole_.push_back(std::move(row));
}

void AnalysisLibrary::analyseSongs(const std::vector<std::string>& paths) {
  if (!pool_) return;
  std::vector<AnalysisPool::Job> jobs;
  jobs.reserve(paths.size());
  for (const std::string& path : paths) {
    AnalysisPool::Job job;
    job.path = path;
    // The stamp and analyser go along so that the pool can compare them with the file off the UI
    // thread. A row of an old analyser counts here too, although find() hides it.
    if (const auto it = rows_.find(path); it != rows_.end()) {
      job.hasRow = true;
      job.stamp = FileStamp{it->second.size, it->second.mtimeNs};
      job.analyser = it->second.analyser;
    }
    jobs.push_back(std::move(job));
  }
  pool_->add(std::move(jobs));
}

void AnalysisLibrary::takeResults() {
  if (!pool_) return;
  std::vector<SongAnalysis> rows = pool_->takeResults();
  if (rows.empty()) return;
  store_.write(rows);
  std::vector<std::string> paths;
  paths.reserve(rows.size());
  for (SongAnalysis& row : rows) {
    paths.push_back(row.path);
    keep(std::move(row));
  }
  // Told only after the whole batch is kept, so a listener that calls find() for another song of
  // the batch already gets its new row.
  for (const std::string& path : paths) tell(path);
}

SongAnalysis AnalysisLibrary::analyseForLoad(const std::string& path) {
  // A row made by another analyser version, or whose size or mtime differs from the file's, falls
  // through to a new analysis.
  if (const auto it = rows_.find(path); it != rows_.end() && it->second.analyser == kAnalyserVersion &&
                                        stampOf(path) == FileStamp{it->second.size, it->second.mtimeNs}) {
    if (std::optional<SongAnalysis> row = find(path)) return *row;
  }
  // The user waits: the measures run beside the decoding, on as many cores as are free.
  SongAnalysis row = loadAnalyser_.analyseSpread(path, AnalysisPool::defaultThreadCount());
  store_.write({row});
  keep(row);
  tell(path);
  return row;
}

AnalysisPool::Progress AnalysisLibrary::progress() const { return pool_ ? pool_->progress() : AnalysisPool::Progress{}; }

void AnalysisLibrary::stop() {
  if (!pool_) return;
  pool_->stop();
  // The threads are joined by now, so this collects the last rows without waiting for a queued
  // call. Listeners are told from here as well, also when the destructor calls stop().
  takeResults();
}
