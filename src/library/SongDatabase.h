// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The song library's store: Data/Data.sdb, the four sorted indexes and their files, the
// start-up checks, the scan's working list, its commit and the in-place writes. What a
// window shows of it (an order, a current record, the finds) is a LibraryView's.
//
//   Data.sdb: offset 0 marker (int32, 1 when created, carried over), 4 recordCount
//             (int32), 8 + n*360 record n (SongRecord.h).
//   *.sdx:    a.sdx artist, s.sdx song name, g.sdx genre, y.sdx year. Entries only
//             (IndexEntry.h), exactly recordCount of them, in index order.
//
// Use:  SongDatabase db("Data");
//       if (db.loadInBackground(checked) == LoadResult::IndexesMissing) db.rebuildIndexes();
//       show the rows; when `checked` ran: if (db.finishChecks()) draw the rows again.
//       Tests and tools: if (db.load() == LoadResult::IndexesMissing) db.rebuildIndexes().
//       Scan: workingListFromLibrary(), edit workingList(), commitWorkingListAndRewriteFiles().
//
// Invariants.
//
// Records.
//  1. Records are sorted by path in the text order (TextOrder.h) once the checks are applied.
//     Record numbers are places in that order.
//  2. Once the checks are applied, each index holds one entry per record, sorted by its
//     text, or none until rebuildIndexes(). commitWorkingList() leaves them unsorted.
//  3. An index file is used only when it holds exactly one entry per record, each record
//     number once, in text order. Otherwise all four are rejected (18).
//  4. No record number or position from a caller or a file is used unchecked. record(n)
//     out of range gives a blank record. A write out of range does nothing and gives false.
//
// Files.
//  5. A whole-file write (a commit, an index rebuild) goes to temporary files in the data
//     folder. They are flushed to disk, then renamed over the old files, Data.sdb last.
//  6. Until Data.sdb's rename the old records stay on disk. Index files that do not match
//     them are rebuilt at the next start. A failed commit returns the library in memory
//     to the last committed one.
//  7. Each commit first keeps the library it replaces in Data/Backup/. These are hard
//     links: no extra write, and Data/Data.sdb is never missing.
//  8. An in-place write (an edited record, a cue point) touches only its own bytes. It
//     is flushed at once, at the record's own place in the file.
//  9. A damaged file never crashes and never costs a record. The library is every whole
//     record the file holds, whatever count its header gives. A trailing partial record
//     is ignored. The next commit writes the true count.
// 10. A read-only library (isReadOnly, decided at construction) refuses every write
//     before it starts: the call returns false and touches no file.
//
// Checks.
// 11. Data.sdb and the index files are mapped (MAP_PRIVATE), not copied. The records and
//     entries point into the mappings until a commit, a sort or a rebuild copies them.
// 12. A change to a mapped record (a repair, an edited record, a cue point) writes into
//     the private mapping, which copies that page alone. The file is written by pwrite.
// 13. The load's checks (LoadChecks.h) only read the mappings, on threads of their own.
//     They report what is to change: records to repair, index texts to end, an index to
//     reject, a path order to restore.
// 14. Until the outcome is applied, the library is shown as the files hold it. Every
//     reader stays safe on unchecked bytes: texts are read through the accessors or
//     fieldView, index texts within their width, record numbers kept inside the library.
// 15. The outcome is applied on the UI thread, once (settle): by finishChecks() or
//     waitForChecks(). A new load, updateRecord, the cue point writes, workingListFromLibrary,
//     the commits, rewriteFiles, rebuildIndexes and retireIndexFiles apply it first.
// 16. Applying it repairs the records named (SongRecord::repair), sorts records that are
//     out of path order and ends index texts. It rejects all four indexes when one is
//     not valid.
// 17. That sort remembers each record's place in the file, where in-place writes go.
//     The observers hear of it (LibraryObserver), with each record's former number.
// 18. A rejected set of indexes is rebuilt at once after loadInBackground. After load()
//     it is reported as IndexesMissing.
// 19. Once the outcome is applied, every text of every record and entry ends with a NUL
//     inside its field. Before that, read a record through its accessors, or repair a copy.
// 20. A Data.sdb truncated from outside while the program runs is not guarded: a touched
//     page past the new end raises SIGBUS. The program replaces its files only by rename.
// 21. The lookups by path (findPath, firstPathNotBefore, ...) rely on the path order.
//     Call them once the checks are applied (waitForChecks).
//
// Threads.
// 22. The UI thread owns the object. No method locks.
// 23. While the scan worker runs, it may call containsPath() and findPath() (const, no
//     scratch state). Meanwhile the UI thread changes no record or path: no load,
//     readRecords, updateRecord, commit, rewriteFiles, rebuildIndexes, fillIndexes, sortIndexes.
// 24. The UI thread may go on reading meanwhile (count, record, the indexes, the lookups)
//     and may store cue points (setCuePosition writes only cuePosition).
// 25. The working list is used by one thread at a time.
// 26. The commit, the index fills and sorts and the rewrites run helper threads (runTogether,
//     AtomicFileSet::stageTogether). Each helper writes only its own part, index or file.
//     They are joined before the call returns: the caller sees a plain call.
//
// Ownership. The store owns its files, mappings, records, indexes and working list. It
// does not own its observers: each removes itself before it goes, and all go before it.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/FileStatus.h"
#include "library/FileArray.h"
#include "library/IndexEntry.h"
#include "library/SongIndex.h"
#include "library/SongRecord.h"
#include "library/WorkingList.h"

class CheckThreads;
class DatabaseFile;
class LibraryObserver;

class SongDatabase {
 public:
  enum class LoadResult {
    Loaded,          // records and index files read
    IndexesMissing,  // only the records: call rebuildIndexes()
  };

  // Opens (or creates, empty) folder/Data.sdb and reads its header; no record is read yet.
  // The folder is created when missing. folder is relative to the working directory.
  explicit SongDatabase(std::string folder = "Data");
  ~SongDatabase();  // closes the database file; nothing is written
  SongDatabase(const SongDatabase&) = delete;
  SongDatabase& operator=(const SongDatabase&) = delete;

  // --- files ---------------------------------------------------------------------
  const std::string& folder() const { return folder_; }
  std::string databasePath() const;          // folder/Data.sdb
  std::string backupFolder() const;          // folder/Backup
  // Whether Data.sdb could be opened or created (false: the library stays empty and every
  // write fails; lastError() says why).
  bool isOpen() const;
  // Whether the library can be shown but not written: the data folder or Data.sdb may not
  // be written (a read-only file system, no permission). Decided at construction. Then
  // every write is refused before it starts (updateRecord, setCuePosition, rewriteFiles,
  // the file part of rebuildIndexes return false and touch no file); callers that are
  // about to write tell the user first instead.
  bool isReadOnly() const { return readOnly_; }
  // Why the last failing write or open failed, for a message to the user; "" otherwise.
  // (A diagnostic in English; windows build their message from lastFailure().)
  const std::string& lastError() const { return lastError_; }
  // The step, file and errno at which the last rewriteFiles, rebuildIndexes or
  // retireIndexFiles failed; ok() when it succeeded or failed before touching a file
  // (read-only, too many songs, Data.sdb not reopened after the rename).
  const FileStatus& lastFailure() const { return lastFailure_; }

  // Reads the records and, when all four index files are present and valid, the indexes.
  // IndexesMissing when an index file is missing or unusable (then only the records are
  // read and the indexes are empty). Call once after construction. Waits for the checks
  // (they run on several threads) and applies their outcome.
  LoadResult load();
  // Reads the records of Data.sdb (after the header) into memory; the indexes are left.
  // Waits for the records' checks and applies them.
  void readRecords();
  // The start-up's load: maps the five files and returns at once, the library shown as the
  // files hold it while the checks run on other threads (invariants 11-19).
  // IndexesMissing when an index file is missing or of the wrong size (the indexes are
  // then empty: call rebuildIndexes(), which waits for the records' checks). `checked` is
  // called once on a checking thread when the checks have ended (it must only hand over
  // to the UI thread, which then calls finishChecks()); it may be empty. Call once after
  // construction, instead of load().
  LoadResult loadInBackground(std::function<void()> checked);
  // UI thread: waits for the checks of loadInBackground (at once when they have ended)
  // and applies their outcome, once: repaired records, records sorted into path order,
  // rejected indexes rebuilt and their files written (unless read-only). True when that
  // changed what a view shows since the load (record numbers, texts, the indexes), also
  // when a write path had applied it already: the song lists must then draw their rows
  // again. False afterwards and when nothing was pending.
  bool finishChecks();
  // Whether checks of a load are still running or their outcome is not yet applied.
  bool checksPending() const;
  // Applies the checks' outcome now, as every write path does first (for callers that read
  // records or look up paths: the scan, the tag editor, the mixer's picks, a playlist
  // opened). A view change is still reported by the next finishChecks().
  void waitForChecks() { settle(); }

  // --- records -----------------------------------------------------------------------
  // Number of songs shown by the song lists and the title (the last committed count).
  int count() const { return recordCount_; }
  // Whether record n is held in memory (record(n) is not the blank record). The same as
  // 0 <= n < count(), but before load() and between a commit and its rewrite.
  bool hasRecord(int recordNumber) const {
    return recordNumber >= 0 && static_cast<std::size_t>(recordNumber) < records_.size();
  }
  // Read access to record n; a blank record when n is out of range. The reference is
  // valid until the next load, commit, rewrite or update.
  const SongRecord& record(int recordNumber) const;
  // Writes r over record n, in the file (flushed) and in memory. The indexes keep their
  // texts until rebuildIndexes(). Does nothing and returns false when record n does not
  // exist, when r.path differs from its stored path (the path order of the file must
  // hold) or when the write fails.
  bool updateRecord(int recordNumber, const SongRecord& r);
  // Sets cuePosition of record n: exactly 4 bytes at 8 + n*360 + 348 in the file
  // (flushed), then in memory. false and no write when n is out of range or the write
  // fails.
  bool setCuePosition(int recordNumber, std::int32_t centiseconds);
  // The same for the record whose path equals path byte for byte; for a deck that holds a
  // song across a scan commit, which renumbers records. false when no such record.
  bool setCuePositionOfPath(std::string_view path, std::int32_t centiseconds);

  // --- lookups by path (invariant 21: once the checks are applied) ---------------------
  // Whether a record with exactly this path (same letter case) is stored.
  bool containsPath(std::string_view path) const;
  // The record number of the record with exactly this path, or -1.
  int findPath(std::string_view path) const;
  // The first record whose path is not before path in the text order; -1 when every path
  // comes before it or the library is empty (count() 0).
  int firstPathNotBefore(std::string_view path) const;
  // The record whose path equals path in the text order (ASCII letter case aside): the
  // first of them when several do; -1 when none does or the library is empty.
  int findPathIgnoringCase(std::string_view path) const;

  // --- working list (library scan) -------------------------------------------------------
  // The working list (WorkingList.h) refers to the committed records instead of copying
  // them and copies only what is added; its list order is theirs, then the added ones.
  void clearWorkingList() { workingList_.clear(); }
  // Empties the working list, then makes it every record of the library (count() of
  // them), in record-number order, by reference: what a scan keeps is written as the
  // records in memory hold it at the commit (a cue point set meanwhile included). The
  // records must not be loaded or committed before the working list is.
  void workingListFromLibrary();
  // A copy of r, its texts ended inside their fields (SongRecord::terminateTexts).
  void addToWorkingList(const SongRecord& r) { workingList_.add(r); }
  // The same for each record in order; the records are taken over, not copied, when the
  // list holds no added record yet.
  void addToWorkingList(std::vector<SongRecord>&& records) { workingList_.add(std::move(records)); }
  std::size_t workingListSize() const { return workingList_.size(); }
  // The list itself: the scan removes entries while walking it (erase returns the entry
  // after the removed one, and other iterators stay valid).
  WorkingList& workingList() { return workingList_; }
  // Moves the working list into the records (emptying the list), sorts them by path in
  // the text order (stable: paths equal in that order keep their list order) and refills
  // the indexes unsorted (four threads, joined before it returns). count() is unchanged
  // until rewriteFiles(); the library as last committed is kept until then.
  void commitWorkingList();
  // Writes Data.sdb and the four index files from memory, atomically, keeping the
  // previous commit in Data/Backup; then count() = number of records. On failure the old
  // files stay, the library in memory returns to the last committed one, lastError() says
  // why, and the result is false. The five files are written and flushed at the same time
  // (AtomicFileSet::stageTogether), then renamed one after the other, Data.sdb last.
  bool rewriteFiles();
  // commitWorkingList(), sortIndexes() and rewriteFiles() in one call, with the same files
  // and result, overlapped: the records are sorted by path on the calling thread, then
  // writingBegins() is called there (may be empty), then each index is filled, sorted and
  // written on its own file's thread while Data.sdb is written on a thread of its own. All
  // threads are joined before it returns.
  bool commitWorkingListAndRewriteFiles(const std::function<void()>& writingBegins);

  // --- indexes ------------------------------------------------------------------------
  // Fills and sorts the four indexes from the records and writes the four index files
  // atomically (Data.sdb is not touched). false when a file could not be written or the
  // library is read-only (the old index files stay; the indexes in memory are sorted all
  // the same).
  bool rebuildIndexes();
  // Removes the four index files (the indexes in memory stay), so that a start after a
  // crash rebuilds them: the tag editor calls this before the first record it writes in an
  // opening, whose index files are rewritten only when it closes. false (lastError())
  // when a file could not be removed or the library is read-only.
  bool retireIndexFiles();
  // Every index gets one entry per record, in record-number order (unsorted). The four
  // are filled at the same time, each on a thread of its own, joined before it returns.
  void fillIndexes();
  // Sorts the four indexes by their texts in the text order (not stable), each on a
  // thread of its own, joined before it returns.
  void sortIndexes();

  const SongIndex<TextIndexEntry>& artistIndex() const { return artistIndex_; }
  const SongIndex<TextIndexEntry>& songnameIndex() const { return songnameIndex_; }
  const SongIndex<GenreIndexEntry>& genreIndex() const { return genreIndex_; }
  const SongIndex<YearIndexEntry>& yearIndex() const { return yearIndex_; }

  // --- observers ----------------------------------------------------------------------
  // UI thread only. The views that read the store (LibraryObserver.h); not owned. Adding
  // one twice keeps it once. Observing changes nothing the store holds, so a view that
  // only reads (const) may observe.
  void addObserver(LibraryObserver* observer) const;
  void removeObserver(LibraryObserver* observer) const;

 private:
  struct Committed;  // the library as last committed, kept while a commit is pending

  int lowerBoundPath(std::string_view path) const;
  bool inFile(int recordNumber) const;
  bool refusedReadOnly();  // true (and lastError() says so) when the library is read-only
  off_t recordOffset(int recordNumber) const;  // of a record that is inFile()
  // Sorts records by path; the result names each one's place before the sort.
  static std::vector<std::uint32_t> sortByPath(FileArray<SongRecord>& records);
  // --- scan commit: the private part (its own block) ---
  // What each index file's thread does to its index before it writes it.
  enum class IndexWork { None, FillAndSort };
  bool writeIndexFiles(bool withDatabase, IndexWork work = IndexWork::None);
  bool rewriteFiles(IndexWork work);
  void commitRecords();  // commitWorkingList but for the indexes
  // --- end of the scan commit's block ---
  void restoreCommitted();

  std::string folder_;
  std::unique_ptr<DatabaseFile> file_;
  std::int32_t marker_ = 1;
  int recordCount_ = 0;
  FileArray<SongRecord> records_;  // mapped from Data.sdb as loaded, own memory after a commit
  // Where record n lies in Data.sdb when the file is out of path order; empty: at place n.
  std::vector<std::int32_t> fileOrder_;
  WorkingList workingList_;
  SongIndex<TextIndexEntry> artistIndex_;
  SongIndex<TextIndexEntry> songnameIndex_;
  SongIndex<GenreIndexEntry> genreIndex_;
  SongIndex<YearIndexEntry> yearIndex_;
  std::unique_ptr<Committed> committed_;
  std::string lastError_;
  FileStatus lastFailure_;
  bool readOnly_ = false;
  mutable std::vector<LibraryObserver*> observers_;

  // --- the start-up checks (invariants 11-19) ---------------------------------------------
  struct Findings;  // what the checks found, written by the checking threads
  // Maps Data.sdb's records and, withIndexes, the index files (false: one is missing or of
  // the wrong size, the indexes are empty); then starts the checks.
  bool mapFiles(bool withIndexes, std::function<void()> checked);
  // Waits for running checks and applies their outcome (UI thread; nothing when none are
  // pending). Returns whether an index was rejected.
  bool settle();
  void applyRecordFindings();
  void clearIndexes();   // all four, in memory
  std::unique_ptr<CheckThreads> checks_;
  std::unique_ptr<Findings> findings_;
  bool checksPending_ = false;       // findings_ not applied yet
  bool indexesChecked_ = false;      // the checks include the four indexes
  bool rebuildRejected_ = false;     // settle() rebuilds rejected indexes (loadInBackground)
  bool viewChanged_ = false;         // settle() changed what a view shows; told by finishChecks()
};
