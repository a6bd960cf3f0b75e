#pragma once
// The song library: Data/Data.sdb (an 8-byte header, then one 360-byte SongRecord per
// song, sorted by path in the text order), the four sorted indexes and their files
// (a.sdx artist, s.sdx song name, g.sdx genre, y.sdx year), the working list that the
// library scan edits and commits, and the current record through which a song goes from
// the song lists to a deck or the tag editor.
//
//   Data.sdb: offset 0 marker (int32, 1 when created, carried over), 4 recordCount
//             (int32), 8 + n*360 record n.
//   *.sdx:    entries only (IndexEntry.h), exactly recordCount of them, in index order.
//
// Files: every whole-file write (a commit, a rebuild of the indexes) goes to temporary
// files in the data folder, which are flushed to disk and only then renamed over the old
// ones, Data.sdb last; a failed write keeps the old files and the library in memory as it
// was last committed. Each commit first keeps the library it replaces in Data/Backup/
// (hard links: no extra write, and no moment without Data/Data.sdb). In-place writes (an
// edited record, a cue point) touch only their bytes and are flushed at once.
// Damaged files never crash and never cost records: the library is every whole record the
// file holds, whatever count its header gives (negative, zero, too small or too large; the
// next commit writes the true count), a trailing partial record is ignored, and each record
// is made sound as it is read (reserved words 0, a cue position outside 0 to 100 hours
// set to 0; SongRecord::repair), so the next commit writes it sound; an index file is used only when it holds exactly one entry per
// record, each record number once, in text order; otherwise load() reports the indexes
// as missing and the caller rebuilds them. A Data.sdb whose
// records are out of path order (put so from outside) is sorted in memory, and in-place
// writes still go to each record's own place in the file.
//
// Start-up: SongDatabase db("Data");
//           if (db.loadInBackground(checked) == kIndexesMissing) db.rebuildIndexes();
//           db.setSortKey("Artist"); title count = db.count(); show the window; when
//           `checked` has run, on the UI thread: if (db.finishChecks()) redraw the rows.
//           (Tests and tools: if (db.load() == kIndexesMissing) db.rebuildIndexes().)
//
// Record storage and the start-up checks. Data.sdb and the four index files are mapped
// into memory (MappedFile, MAP_PRIVATE), not copied: records_ and each index's entries are
// FileArrays pointing into the mappings, so opening costs only the pages that are touched.
// A commit, a sort or a rebuild gives the array memory of its own (FileArray::own, or
// assigning a PlainArray); the mapping goes with the last array that points into it.
// Changing a loaded record in memory (a repair, updateCurrent, a cue point) writes into
// the private mapping, which copies that page only; the file is written by pwrite beside
// it, so memory and file both hold the new value (a copied page no longer sees the file).
// The checks that a load makes (each record's terminators and reserved words, the path
// order, each index's record numbers and text order; LoadChecks.h) only read the
// mappings, on threads of their own (CheckThreads: records in four parts and one thread
// per index), and report what is to be changed. Until their outcome is applied the
// library is shown as the files hold it, and every reader stays safe on unchecked bytes:
// record texts are read through the accessors and fieldView (bounded by the field),
// index texts by their width, and every record number read from an index is kept inside
// the library (SongIndex). The outcome is applied on the UI thread, in settle(): by
// finishChecks() when the `checked` callback has told the UI thread (it runs on the
// checking thread and must only post to the UI thread), and before anything else that
// writes or depends on the path order: updateCurrent, setCuePosition(OfPath),
// selectByPath, commitWorkingList, rewriteFiles, rebuildIndexes, retireIndexFiles,
// waitForChecks (the scan and the tag editor call it before they read records). Applying
// it does what a load that waits does: repairs the records named (in the mapping), sorts
// records out of path order (fileOrder_ keeps their places in the file; the current
// record keeps its song), ends index texts, and rejects the four indexes when one is not
// valid; after loadInBackground a rejected set is rebuilt (and its files written) at once,
// after load() it is reported as kIndexesMissing. load() itself waits for the checks.
// A Data.sdb truncated from outside while the program runs is not guarded (a touched
// page past the new end raises SIGBUS): the files are the program's own, it replaces
// them only by rename (the old mapping stays whole), guarding every reader of a mapping
// would cost the song list's reads, and a copy would cost the start-up this storage saves;
// a library damaged while the program is not running is checked as above.
// For the commit code: records_ and Committed::records are FileArrays (vector-like: assign,
// size, [], data; assigning a PlainArray moves it in); sortByPath takes the FileArray;
// workingListFromLibrary, every commit and rewriteFiles begin with settle(), so the
// working list refers to records that no later settle moves.
// Scan commit: commitWorkingListAndRewriteFiles(...) (or commitWorkingList(); sortIndexes();
//              rewriteFiles()); setSortKey("Artist").
//
// Threads: the UI thread owns the object; no method locks; the start-up checks run on
// threads of their own that only read (above). While the scan worker runs it
// may call containsPath() and findPath() (const, no scratch state), and the UI thread
// meanwhile makes no call that changes records or paths (load, readRecords, updateCurrent,
// commitWorkingList, rewriteFiles, rebuildIndexes, fillIndexes, sortIndexes); calls that
// read or change other state go on (count, record, recordNumberAt, the finds, setCurrent,
// selectByPath, copyCurrent, setCuePosition, which writes only cuePosition). The working
// list is used by one thread at a time. writeTag() is static and may run on any thread.
// Threads of the database's own: commitWorkingList, fillIndexes, sortIndexes, rewriteFiles,
// rebuildIndexes and commitWorkingListAndRewriteFiles start threads (a few parts of the
// path sort and the record copy, one per index or file) and join them before they return;
// those threads read the records and each writes only its own part, index or file, so the
// caller sees a plain call on its own thread.
//
// Bounds: no record number or list position from a caller or a file is used unchecked;
// out of range, record() gives a blank record and writes do nothing (result false). Once
// the checks are applied (always after load(), waitForChecks() or any write), every text
// of every record and index entry held here ends with a NUL inside its field, also when
// the file held none, so a field may be read as a C string; before that, read fields only
// through the record's accessors, fieldView or within the entry's width (copyCurrent()
// gives a repaired copy at any time).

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

class SongDatabase {
 public:
  // load() results.
  static constexpr int kLoaded = 0;          // records and index files read
  static constexpr int kIndexesMissing = 1;  // only the records: call rebuildIndexes()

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
  // every write is refused before it starts (updateCurrent, setCuePosition, rewriteFiles,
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
  // Returns kLoaded, or kIndexesMissing when an index file is missing or unusable (then
  // only the records are read and the indexes are empty). Call once after construction.
  // Waits for the checks (they run on several threads) and applies their outcome.
  int load();
  // Reads the records of Data.sdb (after the header) into memory; the indexes are left.
  // Waits for the records' checks and applies them.
  void readRecords();
  // The start-up's load: maps the five files and returns at once, the library shown as the
  // files hold it while the checks run on other threads (see "Record storage" above).
  // kIndexesMissing when an index file is missing or of the wrong size (the indexes are
  // then empty: call rebuildIndexes(), which waits for the records' checks). `checked` is
  // called once on a checking thread when the checks have ended (it must only hand over
  // to the UI thread, which then calls finishChecks()); it may be empty. Call once after
  // construction, instead of load().
  int loadInBackground(std::function<void()> checked);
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
  // records to write them later: the scan's working list, the tag editor). A view change
  // is still reported by the next finishChecks().
  void waitForChecks() { settle(); }

  // --- records -----------------------------------------------------------------------
  // Number of songs shown by the song lists and the title (the last committed count).
  int count() const { return recordCount_; }
  // Read access to record n; a blank record when n is out of range. The reference is
  // valid until the next load, commit, rewrite or update.
  const SongRecord& record(int recordNumber) const;

  // --- current record -------------------------------------------------------------------
  void setCurrent(int recordNumber) {
    if (recordNumber == currentRecord_) return;
    currentRecord_ = recordNumber;
    notifyChange();
  }
  int current() const { return currentRecord_; }
  // A copy of the current record (record 0 when the current number is negative); a blank
  // record when the library is empty or the number is out of range.
  SongRecord copyCurrent() const;
  // Writes r over the current record, in the file (flushed) and in memory. The indexes
  // keep their texts until rebuildIndexes(). Does nothing and returns false when the
  // current record does not exist, when r.path differs from its stored path (the path
  // order of the file must hold) or when the write fails.
  bool updateCurrent(const SongRecord& r);
  // Sets cuePosition of record n: exactly 4 bytes at 8 + n*360 + 348 in the file
  // (flushed), then in memory. The current record is neither used nor changed. false and
  // no write when n is out of range or the write fails.
  bool setCuePosition(int recordNumber, std::int32_t centiseconds);
  // The same for the record whose path equals path byte for byte; for a deck that holds a
  // song across a scan commit, which renumbers records. false when no such record.
  bool setCuePositionOfPath(std::string_view path, std::int32_t centiseconds);
  // Makes current the first record whose path is not before path in the text order;
  // unchanged when every path comes before it or the library is empty.
  void selectByPath(std::string_view path);
  // Whether a record with exactly this path (same letter case) is stored.
  bool containsPath(std::string_view path) const;
  // The record number of the record with exactly this path, or -1.
  // containsPath and findPath rely on the path order: call them once the checks are
  // applied (waitForChecks; the scan does so before its worker starts).
  int findPath(std::string_view path) const;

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

  // "Artist", "Songname", "Genre", "Year", "Path"; any other text lists every position
  // as record 0 ("None" after construction). Cut to 11 bytes.
  void setSortKey(std::string_view key);
  const std::string& sortKey() const { return sortKey_; }
  // The record number shown at list position p under the sort key; 0 when p < 0 or p is
  // not a position of the chosen index.
  int recordNumberAt(int position) const;

  // The finds of the search boxes: the key is cut to the field's capacity (30, 30, 10, 4
  // bytes); the first index entry whose text is not before it becomes current and its
  // position is returned (and remembered); when none, the current record is unchanged and
  // the position of the last successful find in that index is returned (0 at first).
  int findArtist(std::string_view key);
  int findSongname(std::string_view key);
  int findGenre(std::string_view key);
  int findYear(std::string_view key);

  const SongIndex<TextIndexEntry>& artistIndex() const { return artistIndex_; }
  const SongIndex<TextIndexEntry>& songnameIndex() const { return songnameIndex_; }
  const SongIndex<GenreIndexEntry>& genreIndex() const { return genreIndex_; }
  const SongIndex<YearIndexEntry>& yearIndex() const { return yearIndex_; }

  // --- change listeners ---------------------------------------------------------------
  // UI thread only. Each listener is called right after the sort key or the current record
  // took a new value (setSortKey, setCurrent, selectByPath, a find that found), so that a
  // view of the library can follow what other windows did; not when a load or a commit
  // renumbers the records. A listener may read the database but must not change it or
  // the listeners. `owner` names the listener (one per owner; adding again replaces it);
  // an owner removes its listener before it goes.
  void addChangeListener(const void* owner, std::function<void()> listener);
  void removeChangeListener(const void* owner);

  // --- tags ---------------------------------------------------------------------------
  // Writes the texts of r into the ID3v1 tag of the file at r.path: the old tag is
  // overwritten in place, or a tag is appended. Title, artist, comment (= genre) and year
  // are padded with blanks, the album is cleared to zero bytes, the genre number is 255
  // (no genre); an ID3v1.1 track number is kept. A file with an ID3v2 tag gets the same
  // texts there in the same call (Id3v2Tag.h: title, artist, year, the comment without
  // description; every other frame and the audio stay): in place when the new tag takes
  // the old one's bytes, otherwise the song is written anew into a temporary file in its
  // folder that replaces it. Only regular files are written (opened without blocking).
  // A file without the owner's write bit is made writable for the write and gets its
  // mode back afterwards. Uses no state of the database; any thread. false when the file
  // cannot be opened or written (the mode is restored).
  static bool writeTag(SongRecord r);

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
  void notifyChange() const;
  // Calls the find of one index, telling the listeners when it made another record current.
  template <class Index>
  int findIn(Index& index, std::string_view key);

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
  int currentRecord_ = 0;
  std::string sortKey_ = "None";
  std::string lastError_;
  FileStatus lastFailure_;
  bool readOnly_ = false;
  std::vector<std::pair<const void*, std::function<void()>>> changeListeners_;

  // --- the start-up checks (see "Record storage and the start-up checks" above) --------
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
