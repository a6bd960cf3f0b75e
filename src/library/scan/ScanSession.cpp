// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/scan/ScanSession.h"

#include <utility>

#include "library/SongDatabase.h"

ScanSession::ScanSession(SongDatabase& database) : database_(database) {
  database_.workingListFromLibrary();
}

std::vector<std::string> ScanSession::workingPaths() const {
  std::vector<std::string> paths;
  paths.reserve(database_.workingListSize());
  for (const SongRecord& record : database_.workingList()) paths.emplace_back(record.pathText());
  // Element i is the path of working-list entry i, so positions found in this copy fit
  // removeEntries() only while the list has not changed in between.
  return paths;
}

void ScanSession::addNewSongs(const std::vector<SongRecord>& songs) {
  for (const SongRecord& song : songs) database_.addToWorkingList(song);
}

void ScanSession::addNewSongs(std::vector<SongRecord>&& songs) { database_.addToWorkingList(std::move(songs)); }

void ScanSession::removeEntries(const std::vector<std::size_t>& positions) {
  database_.workingList().removeAt(positions);
}

ScanSession::CommitResult ScanSession::commit(const std::function<void(CommitStep)>& showStep) {
  // Returning before the first showStep() means an empty list announces no step.
  if (database_.workingListSize() == 0) return CommitResult::NothingToCommit;
  showStep(CommitStep::BuildIndexes);
  // The index sorts and the writing of Data.sdb begin together: each step is shown as it
  // begins, on this thread, before the database's threads start.
  const bool written = database_.commitWorkingListAndRewriteFiles([&showStep] {
    showStep(CommitStep::Sort);
    showStep(CommitStep::WriteFiles);
  });
  return written ? CommitResult::Written : CommitResult::WriteFailed;
}
