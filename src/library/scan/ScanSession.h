// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// One opening of the scan dialog, as far as the library is concerned: the working list
// is the library as it will be written, from the opening to the commit.
//
//   ScanSession session(db);            // working list := every record (by reference)
//   ... worker: LibraryScanner::scan(roots) or findMissing(session.workingPaths()) ...
//   session.addNewSongs(found);         // or session.removeEntries(missing)
//   session.commit(showStep);           // BuildIndexes, Sort, WriteFiles (the window words them)
//
// Threads: UI thread only; never while a scan worker runs (join it first).
// Ownership: the database is not owned. A session that is dropped without commit leaves
// the working list as it is (the next session clears it) and writes nothing.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "library/SongRecord.h"

class SongDatabase;

class ScanSession {
 public:
  // The commit's steps in the order they run; the scan dialog shows each one's text.
  enum class CommitStep { BuildIndexes, Sort, WriteFiles };

  enum class CommitResult {
    NothingToCommit,  // the working list was empty: no file was touched
    Written,          // records sorted by path, indexes sorted, files rewritten
    WriteFailed,      // the files could not be written; the old files and library stay
  };

  // Empties the working list and makes it every record in record-number order
  // (SongDatabase::workingListFromLibrary: what is kept is written as it is at the commit).
  explicit ScanSession(SongDatabase& database);

  // The paths of the working list in list order (for the removal test on a worker).
  std::vector<std::string> workingPaths() const;

  // Appends the new songs in the order given.
  void addNewSongs(const std::vector<SongRecord>& songs);
  // The same, taking the songs over instead of copying them.
  void addNewSongs(std::vector<SongRecord>&& songs);

  // Removes the entries at the given positions of the working list (ascending, as
  // LibraryScanner::findMissing gives them); positions past the end are ignored.
  void removeEntries(const std::vector<std::size_t>& positions);

  // The commit: with an empty working list nothing; otherwise showStep(BuildIndexes),
  // then SongDatabase::commitWorkingListAndRewriteFiles, which sorts the records by path
  // and then, as the index sorts and the writing of Data.sdb begin together, lets this
  // show Sort and WriteFiles before its threads start (all joined before it returns).
  // Each step is announced as it begins, in the order of CommitStep, on the calling thread. WriteFailed: the database's lastFailure()
  // says where and why.
  CommitResult commit(const std::function<void(CommitStep)>& showStep);

 private:
  SongDatabase& database_;
};
