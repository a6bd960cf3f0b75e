// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// AnalysisStore: the song-analysis store, Data/Analysis.db, an SQLite database in WAL
// mode with one row per song file in table `analysis` (docs/ANALYSIS.md has the schema).
// PRAGMA user_version holds the schema's version (kSchemaVersion).
//
// Invariants:
//  1. One connection, on the UI thread; every method runs there. No lock is taken here;
//     SQLite's own file locks keep other readers (tools) consistent.
//  2. Every write is one transaction: a kill at any moment leaves the rows of the last
//     committed write (SQLite's WAL promise; synchronous NORMAL: nothing but a power
//     loss can undo a commit, and even that leaves the file consistent).
//  3. A file that is not a database, is damaged or holds a table of another shape is set
//     aside as Analysis.db.damaged (with its -wal and -shm files removed) and a new, empty
//     store is made in its place: the library loses nothing but analyses, which the pool
//     makes again.
//  4. Read-only (a read-only library): the file is opened for reading only, never created,
//     never set aside; write() does nothing. A missing file is an empty store.
//  5. A store of a newer schema (user_version above ours) is read-only to this program.
#include <optional>
#include <string>
#include <vector>

#include "analysis/SongAnalysis.h"

struct sqlite3;

class AnalysisStore {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr const char* kFileName = "Analysis.db";

  enum class Opening { Opened, Created, SetAside, ReadOnly, Unavailable };

  explicit AnalysisStore(std::string folder);   // `folder`: the library's Data folder
  ~AnalysisStore();
  AnalysisStore(const AnalysisStore&) = delete;
  AnalysisStore& operator=(const AnalysisStore&) = delete;

  // Opens (or makes) the store; what happened. After Unavailable every read is empty and
  // every write does nothing.
  Opening open(bool readOnly);
  bool writable() const { return db_ != nullptr && !readOnly_; }
  std::string path() const;

  // Every row without its BLOBs (waveform, tail, beats): what the UI thread keeps of all
  // songs. A read that meets damage sets the store aside (invariant 3) and returns none.
  std::vector<SongAnalysis> readAll();
  // The whole row for `path`, BLOBs included; none when there is no row.
  std::optional<SongAnalysis> readRow(const std::string& path) const;
  // Inserts or replaces the rows, in one transaction. False when nothing was written.
  bool write(const std::vector<SongAnalysis>& rows);

 private:
  bool openFile(bool readOnly);
  bool prepareSchema();
  bool execute(const char* sql);
  void close();
  Opening setAsideAndCreate();

  std::string folder_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
};
