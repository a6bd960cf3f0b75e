// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/LoadChecks.h"

#include <string_view>
#include <utility>

#include "library/IndexEntry.h"
#include "library/RunTogether.h"
#include "library/TextOrder.h"

namespace {

// A field as it reads once its text is ended inside it: the last byte left out.
template <std::size_t N>
std::string_view endedField(const char (&field)[N]) {
  return std::string_view(field, N - 1);
}

}  // namespace

RecordFindings checkRecords(const SongRecord* records, std::size_t from, std::size_t to) {
  RecordFindings found;
  for (std::size_t i = from; i < to; ++i) {
    if (records[i].needsRepair()) found.repairs.push_back(static_cast<std::uint32_t>(i));
    if (found.inPathOrder && i > 0)
      found.inPathOrder = textCompare(endedField(records[i - 1].path), endedField(records[i].path)) <= 0;
  }
  return found;
}

template <class Entry>
IndexFindings checkIndex(const Entry* entries, std::size_t count) {
  IndexFindings found;
  std::vector<std::uint64_t> seen((count + 63) / 64, 0);
  for (std::size_t p = 0; p < count; ++p) {
    const Entry& e = entries[p];
    if (e.text[Entry::textWidth - 1] != '\0') found.repairs.push_back(static_cast<std::uint32_t>(p));
    const std::int32_t n = e.recordNumber;
    if (n < 0 || static_cast<std::size_t>(n) >= count) return IndexFindings{false, {}};
    std::uint64_t& word = seen[static_cast<std::size_t>(n) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<std::size_t>(n) % 64);
    if (word & bit) return IndexFindings{false, {}};
    word |= bit;
    if (p > 0 && textCompare(endedField(entries[p - 1].text), endedField(e.text)) > 0) return IndexFindings{false, {}};
  }
  return found;
}

template IndexFindings checkIndex(const TextIndexEntry*, std::size_t);
template IndexFindings checkIndex(const GenreIndexEntry*, std::size_t);
template IndexFindings checkIndex(const YearIndexEntry*, std::size_t);

void CheckThreads::start(std::vector<std::function<void()>> jobs, std::function<void()> finished) {
  wait();
  done_.store(false, std::memory_order_relaxed);
  // The coordinator starts the jobs and joins them (runTogether: a job whose thread cannot
  // start runs on the coordinator); their writes are then visible to it, and through done_
  // or its own join to the owner.
  coordinator_ = std::thread([this, jobs = std::move(jobs), finished = std::move(finished)] {
    runTogether(jobs);
    done_.store(true, std::memory_order_release);
    if (finished) finished();
  });
}
