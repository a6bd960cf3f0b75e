// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/AnalysisColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

#include "analysis/AnalysisLookup.h"
#include "library/SongDatabase.h"

// Turns analysis rows into three cached numbers per song, and these into cell texts and a sort
// order. Cells, sorting and reading ahead in slices share one cache, which asks the lookup when a
// record is first needed. The cache is indexed by record number, not by path, so it must be
// emptied when the store's numbering changes; a single changed row can be dropped alone.
AnalysisColumns::AnalysisColumns(const SongDatabase& store) : store_(store) {}

void AnalysisColumns::setLookup(const AnalysisLookup* lookup) {
  lookup_ = lookup;
  forgetAll();
}

void AnalysisColumns::forgetAll() {
  values_.clear();
  filled_ = 0;
}

bool AnalysisColumns::fill(int lookups) {
  const auto n = static_cast<std::size_t>(std::max(0, store_.count()));
  if (!lookup_) return true;
  while (filled_ < n && lookups > 0) {
    // Only a record not known yet costs a lookup, tested before valuesOf() marks it known. With 5
    // records, record 0 known and lookups 2, the loop passes 0 without charge, reads 1 and 2 and
    // returns false with filled_ at 3.
    if (filled_ >= values_.size() || !(values_[filled_].flags & kKnown)) --lookups;
    valuesOf(static_cast<int>(filled_));
    ++filled_;
  }
  return filled_ >= n;
}

int AnalysisColumns::forget(const std::string& path) {
  const int record = store_.findPath(path);
  if (record < 0) {
    forgetAll();  // a path the lookup cannot place (the store's checks still running): all again
    return -1;
  }
  if (static_cast<std::size_t>(record) < values_.size()) values_[static_cast<std::size_t>(record)] = {};
  // Steps back so that fill() reaches this record again: with filled_ 900 and record 40 it becomes
  // 40, and records still known above it use up no lookups.
  filled_ = std::min(filled_, static_cast<std::size_t>(record));
  return record;
}

const AnalysisColumns::Values& AnalysisColumns::valuesOf(int recordNumber) {
  static const Values kNone{0, 0, 0, kKnown};
  if (!lookup_ || !store_.hasRecord(recordNumber)) return kNone;
  const auto r = static_cast<std::size_t>(recordNumber);
  if (values_.size() < static_cast<std::size_t>(store_.count())) values_.resize(static_cast<std::size_t>(store_.count()));
  Values& v = values_[r];
  if (v.flags & kKnown) return v;
  // Marked known before the lookup, so a song without a row is not asked for again until it is
  // forgotten.
  v = {0, 0, 0, kKnown};
  const std::optional<SongAnalysis> row = lookup_->find(std::string(store_.record(recordNumber).pathText()));
  if (row && row->analysable) {
    v.durationS = static_cast<float>(row->durationS);
    v.lufs = static_cast<float>(row->integratedLufs);
    v.flags |= kHasRow;
    if (row->bpm) {
      v.bpm = static_cast<float>(*row->bpm);
      v.flags |= kHasBpm;
    }
  }
  return v;
}

std::optional<double> AnalysisColumns::value(int recordNumber, AnalysisColumn column) {
  const Values& v = valuesOf(recordNumber);
  if (!(v.flags & kHasRow)) return std::nullopt;
  switch (column) {
    case AnalysisColumn::Length: return v.durationS;
    case AnalysisColumn::Loudness: return v.lufs;
    case AnalysisColumn::Bpm: return (v.flags & kHasBpm) ? std::optional<double>(v.bpm) : std::nullopt;
  }
  return std::nullopt;
}

std::string AnalysisColumns::lengthText(double seconds) {
  // 245.9 seconds become 245, shown as 4:05; a negative length counts as 0.
  const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

std::string AnalysisColumns::decimalText(double value, char decimalSeparator) {
  // Rounded to tenths without the C library's locale: "-9.8", "124.0", "-0.0" as "0.0".
  const long long tenths = std::llround(value * 10);
  const long long magnitude = tenths < 0 ? -tenths : tenths;
  // The sign is put in by hand because the whole part loses it: -0.3 gives tenths -3 and magnitude
  // 3, and 3 / 10 is 0.
  std::string text = (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10);
  text += decimalSeparator;
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string AnalysisColumns::text(int recordNumber, AnalysisColumn column, char decimalSeparator,
                                  const std::string& unit) {
  const std::optional<double> v = value(recordNumber, column);
  if (!v) return {};
  switch (column) {
    case AnalysisColumn::Length: return lengthText(*v);
    case AnalysisColumn::Loudness: return decimalText(*v, decimalSeparator) + " " + unit;
    case AnalysisColumn::Bpm: return decimalText(*v, decimalSeparator);
  }
  return {};
}

std::vector<int> AnalysisColumns::order(AnalysisColumn column) {
  const int n = store_.count();
  std::vector<std::pair<double, int>> keyed;
  std::vector<int> without;
  keyed.reserve(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    if (const std::optional<double> v = value(r, column)) keyed.emplace_back(*v, r);
    else without.push_back(r);
  }
  // keyed was filled in record order, so a stable sort keeps equal values in that order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  for (const auto& entry : keyed) order.push_back(entry.second);
  order.insert(order.end(), without.begin(), without.end());
  return order;
}
