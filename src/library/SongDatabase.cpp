// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/SongDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "library/AtomicFileSet.h"
#include "library/DatabaseFile.h"
#include "library/LibraryObserver.h"
#include "library/LoadChecks.h"
#include "library/MappedFile.h"
#include "library/RunTogether.h"
#include "library/TextKeySort.h"
#include "library/TextOrder.h"

namespace {

constexpr const char* kDatabaseName = "Data.sdb";
constexpr const char* kArtistName = "a.sdx";
constexpr const char* kSongnameName = "s.sdx";
constexpr const char* kGenreName = "g.sdx";
constexpr const char* kYearName = "y.sdx";
constexpr const char* kReadOnly = "the library is read-only";

template <class Array>
std::string_view bytesOf(const Array& v) {
  return std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(typename Array::value_type));
}

// Maps an index file of a library of count records, unchecked; false when it is missing
// or not of the size count entries take (an empty library's index files are empty).
template <class Index>
bool mapIndexFile(const std::string& path, std::size_t count, Index& index) {
  if (count > 0) return index.map(MappedFile::open(path), count);
  index.clear();
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Records are checked in this many parts at once, each on a thread of its own.
constexpr std::size_t kRecordParts = 4;
// The records entries[order[0]], entries[order[1]], ... copied into a new array. The copy
// is split into parts, each on a thread of its own (runTogether starts and joins them),
// that write disjoint ranges of the result and only read the entries.
PlainArray<SongRecord> gatherRecords(const std::vector<const SongRecord*>& entries,
                                     const std::vector<std::uint32_t>& order) {
  constexpr std::size_t kParts = 4;
  constexpr std::size_t kLeastPart = 4096;  // fewer records are copied by one thread
  PlainArray<SongRecord> result(order.size());  // every element is set below
  const std::size_t parts = std::min(kParts, std::max<std::size_t>(1, order.size() / kLeastPart));
  std::vector<std::function<void()>> pieces;
  for (std::size_t part = 0; part < parts; ++part) {
    const std::size_t from = order.size() * part / parts;
    const std::size_t to = order.size() * (part + 1) / parts;
    pieces.emplace_back([&, from, to] {
      for (std::size_t i = from; i < to; ++i) result[i] = *entries[order[i]];
    });
  }
  runTogether(pieces);
  return result;
}

}  // namespace

// The library as last written to the files, kept between a commit and its rewrite so a
// failed write can return to it.
struct SongDatabase::Committed {
  FileArray<SongRecord> records;
  std::vector<std::int32_t> fileOrder;
  SongIndex<TextIndexEntry> artistIndex;
  SongIndex<TextIndexEntry> songnameIndex;
  SongIndex<GenreIndexEntry> genreIndex;
  SongIndex<YearIndexEntry> yearIndex;
};

SongDatabase::SongDatabase(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) folder_ = ".";
  ::mkdir(folder_.c_str(), 0755);  // start-up creates it; a test folder may not have it
  file_ = std::make_unique<DatabaseFile>(databasePath());
  const bool opened = file_->open();
  // A commit needs to create files in the folder as well as to write Data.sdb.
  readOnly_ = !file_->writable() || ::faccessat(AT_FDCWD, folder_.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
  if (readOnly_) lastError_ = kReadOnly;
  if (!opened) {
    lastError_ = file_->error();
    return;
  }
  const DatabaseFile::Header header = file_->readHeader();
  marker_ = header.marker;
  recordCount_ = std::max(0, header.recordCount);  // load() counts the records themselves
}

// What the start-up checks found; each part is written by its own checking thread and
// read by the UI thread after it joined them (CheckThreads::wait).
struct SongDatabase::Findings {
  std::array<RecordFindings, kRecordParts> records;
  IndexFindings artist, songname, genre, year;
};

SongDatabase::~SongDatabase() {
  if (checks_) checks_->wait();  // the checks read the mappings and write findings_
}

std::string SongDatabase::databasePath() const { return folder_ + "/" + kDatabaseName; }
std::string SongDatabase::backupFolder() const { return folder_ + "/Backup"; }
bool SongDatabase::isOpen() const { return file_ && file_->isOpen(); }

void SongDatabase::readRecords() {
  rebuildRejected_ = false;
  mapFiles(false, nullptr);
  settle();
  viewChanged_ = false;
}

std::vector<std::uint32_t> SongDatabase::sortByPath(FileArray<SongRecord>& records) {
  if (records.empty()) return {};
  const std::vector<std::uint32_t> order =
      sortedOrder(reinterpret_cast<const char*>(records.data()) + offsetof(SongRecord, path), sizeof(SongRecord),
                  sizeof(SongRecord::path), records.size());
  PlainArray<SongRecord> sorted;
  sorted.reserve(records.size());
  for (const std::uint32_t i : order) sorted.push_back(records[i]);
  records = std::move(sorted);
  return order;
}

off_t SongDatabase::recordOffset(int recordNumber) const {
  const auto n = static_cast<std::size_t>(recordNumber);
  const off_t place = fileOrder_.empty() ? static_cast<off_t>(n) : static_cast<off_t>(fileOrder_[n]);
  return static_cast<off_t>(DatabaseFile::kHeaderSize) + place * static_cast<off_t>(sizeof(SongRecord));
}

SongDatabase::LoadResult SongDatabase::load() {
  rebuildRejected_ = false;
  const bool mapped = mapFiles(true, nullptr);
  const bool rejected = settle();
  viewChanged_ = false;
  return mapped && !rejected ? LoadResult::Loaded : LoadResult::IndexesMissing;
}

SongDatabase::LoadResult SongDatabase::loadInBackground(std::function<void()> checked) {
  rebuildRejected_ = true;
  return mapFiles(true, std::move(checked)) ? LoadResult::Loaded : LoadResult::IndexesMissing;
}

bool SongDatabase::mapFiles(bool withIndexes, std::function<void()> checked) {
  settle();
  fileOrder_.clear();
  records_ = file_ ? file_->mapRecords() : FileArray<SongRecord>();
  const std::size_t n = records_.size();
  recordCount_ = static_cast<int>(n);  // only the whole records present count
  // Any index that is missing or does not index these records makes all four be rebuilt.
  bool indexes = false;
  if (withIndexes) {
    indexes = mapIndexFile(folder_ + "/" + kSongnameName, n, songnameIndex_) &&
              mapIndexFile(folder_ + "/" + kGenreName, n, genreIndex_) &&
              mapIndexFile(folder_ + "/" + kArtistName, n, artistIndex_) &&
              mapIndexFile(folder_ + "/" + kYearName, n, yearIndex_);
    if (!indexes) clearIndexes();
  }
  // Threads: the jobs only read the records and entries (their arrays stay as they are
  // while checksPending_: every call that changes them settles first) and each writes its
  // own part of findings_; the UI thread reads findings_ only after CheckThreads::wait.
  findings_ = std::make_unique<Findings>();
  Findings* found = findings_.get();
  std::vector<std::function<void()>> jobs;
  const SongRecord* records = records_.data();
  for (std::size_t k = 0; k < kRecordParts; ++k)
    jobs.emplace_back([found, records, k, n] {
      found->records[k] = checkRecords(records, n * k / kRecordParts, n * (k + 1) / kRecordParts);
    });
  if (indexes) {
    jobs.emplace_back([found, e = artistIndex_.entries().data(), n] { found->artist = checkIndex(e, n); });
    jobs.emplace_back([found, e = songnameIndex_.entries().data(), n] { found->songname = checkIndex(e, n); });
    jobs.emplace_back([found, e = genreIndex_.entries().data(), n] { found->genre = checkIndex(e, n); });
    jobs.emplace_back([found, e = yearIndex_.entries().data(), n] { found->year = checkIndex(e, n); });
  }
  if (!checks_) checks_ = std::make_unique<CheckThreads>();
  indexesChecked_ = indexes;
  checksPending_ = true;
  checks_->start(std::move(jobs), std::move(checked));
  return !withIndexes || indexes;
}

bool SongDatabase::settle() {
  if (!checksPending_) return false;
  checks_->wait();
  checksPending_ = false;
  applyRecordFindings();
  bool rejected = false;
  if (indexesChecked_) {
    // Each index ends the texts its check named; one that is not valid rejects all four.
    const bool valid = artistIndex_.apply(findings_->artist) & songnameIndex_.apply(findings_->songname) &
                       genreIndex_.apply(findings_->genre) & yearIndex_.apply(findings_->year);
    rejected = !valid;
  }
  findings_.reset();
  if (rejected) {
    clearIndexes();
    if (rebuildRejected_) rebuildIndexes();  // no longer pending: it does not settle again
    viewChanged_ = true;
  }
  return rejected;
}

void SongDatabase::clearIndexes() {
  artistIndex_.clear();
  songnameIndex_.clear();
  genreIndex_.clear();
  yearIndex_.clear();
}

void SongDatabase::applyRecordFindings() {
  bool inPathOrder = true;
  for (const RecordFindings& part : findings_->records) {
    for (const std::uint32_t i : part.repairs) records_[i].repair();  // copies the page
    if (!part.repairs.empty()) viewChanged_ = true;
    inPathOrder = inPathOrder && part.inPathOrder;
  }
  fileOrder_.clear();
  if (inPathOrder) return;
  // A file put out of path order from outside: the lookups by path need the order, so
  // the records are sorted here, and in-place writes find each one's place in the file.
  const std::vector<std::uint32_t> order = sortByPath(records_);
  fileOrder_.assign(order.begin(), order.end());
  viewChanged_ = true;
  // The views keep their songs under the new numbers.
  for (LibraryObserver* observer : observers_) observer->recordsRenumbered(order);
}

bool SongDatabase::finishChecks() {
  settle();
  return std::exchange(viewChanged_, false);
}

bool SongDatabase::checksPending() const { return checksPending_; }

const SongRecord& SongDatabase::record(int recordNumber) const {
  static const SongRecord blank{};
  if (recordNumber < 0 || static_cast<std::size_t>(recordNumber) >= records_.size()) return blank;
  return records_[static_cast<std::size_t>(recordNumber)];
}

bool SongDatabase::inFile(int recordNumber) const {
  // Between a commit and its rewrite the records in memory are not those of the file.
  return !committed_ && recordNumber >= 0 && recordNumber < recordCount_ &&
         static_cast<std::size_t>(recordNumber) < records_.size();
}

bool SongDatabase::updateRecord(int n, const SongRecord& r) {
  settle();
  SongRecord stored = r;
  stored.terminateTexts();
  if (!inFile(n) || stored.pathText() != records_[static_cast<std::size_t>(n)].pathText()) return false;
  if (refusedReadOnly()) return false;
  if (!file_->writeAt(recordOffset(n), &stored, sizeof stored)) {
    lastError_ = file_->error();
    return false;
  }
  records_[static_cast<std::size_t>(n)] = stored;
  return true;
}

bool SongDatabase::setCuePosition(int recordNumber, std::int32_t centiseconds) {
  settle();
  if (!inFile(recordNumber) || refusedReadOnly()) return false;
  const off_t offset = recordOffset(recordNumber) + static_cast<off_t>(offsetof(SongRecord, cuePosition));
  if (!file_->writeAt(offset, &centiseconds, sizeof centiseconds)) {
    lastError_ = file_->error();
    return false;
  }
  // Into the memory too: a mapped page that was copied no longer sees the file.
  records_[static_cast<std::size_t>(recordNumber)].cuePosition = centiseconds;
  return true;
}

bool SongDatabase::setCuePositionOfPath(std::string_view path, std::int32_t centiseconds) {
  settle();
  const int n = findPath(path);
  return n >= 0 && setCuePosition(n, centiseconds);
}

int SongDatabase::lowerBoundPath(std::string_view path) const {
  const auto it = std::partition_point(records_.begin(), records_.end(), [path](const SongRecord& r) {
    return textCompare(fieldView(r.path), path) < 0;
  });
  return static_cast<int>(it - records_.begin());
}

int SongDatabase::firstPathNotBefore(std::string_view path) const {
  if (recordCount_ <= 0) return -1;
  const int n = lowerBoundPath(path);
  return static_cast<std::size_t>(n) < records_.size() ? n : -1;
}

int SongDatabase::findPathIgnoringCase(std::string_view path) const {
  const int n = firstPathNotBefore(path);
  return n >= 0 && textCompare(fieldView(records_[static_cast<std::size_t>(n)].path), path) == 0 ? n : -1;
}

int SongDatabase::findPath(std::string_view path) const {
  if (recordCount_ <= 0) return -1;
  const std::size_t nul = path.find('\0');
  if (nul != std::string_view::npos) path = path.substr(0, nul);
  // Paths equal but for letter case are neighbours in the order: look at each of them.
  for (auto n = static_cast<std::size_t>(lowerBoundPath(path)); n < records_.size(); ++n) {
    if (textCompare(fieldView(records_[n].path), path) != 0) break;
    if (records_[n].pathText() == path) return static_cast<int>(n);
  }
  return -1;
}

bool SongDatabase::containsPath(std::string_view path) const { return findPath(path) >= 0; }

void SongDatabase::workingListFromLibrary() {
  settle();  // the list refers to the records: their place must not change after this
  workingList_.keepAll(records_, static_cast<std::size_t>(recordCount_ < 0 ? 0 : recordCount_));
}

void SongDatabase::commitWorkingList() {
  commitRecords();
  fillIndexes();
}

bool SongDatabase::commitWorkingListAndRewriteFiles(const std::function<void()>& writingBegins) {
  commitRecords();
  if (writingBegins) writingBegins();
  return rewriteFiles(IndexWork::FillAndSort);
}

void SongDatabase::commitRecords() {
  settle();  // the start-up checks' outcome first (record storage)
  // Where every entry lies, taken before the records move: moving an array keeps its
  // elements in place, so the pointers stay good until the gather below.
  const std::vector<const SongRecord*> entries = workingList_.entries();
  FileArray<SongRecord> uncommitted;  // an earlier commit's records, not yet written
  if (!committed_) {
    committed_ = std::make_unique<Committed>();
    committed_->records = std::move(records_);
    committed_->fileOrder = std::move(fileOrder_);
    committed_->artistIndex = std::move(artistIndex_);
    committed_->songnameIndex = std::move(songnameIndex_);
    committed_->genreIndex = std::move(genreIndex_);
    committed_->yearIndex = std::move(yearIndex_);
  } else {
    uncommitted = std::move(records_);
  }
  // Paths equal in the text order keep their list order (a stable sort, in parallel parts).
  std::vector<const char*> paths(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) paths[i] = entries[i]->path;
  const std::vector<std::uint32_t> order = stableSortedOrder(paths, sizeof(SongRecord::path));
  records_ = gatherRecords(entries, order);
  workingList_.clear();
  fileOrder_.clear();
}

void SongDatabase::restoreCommitted() {
  if (!committed_) return;
  records_ = std::move(committed_->records);
  fileOrder_ = std::move(committed_->fileOrder);
  artistIndex_ = std::move(committed_->artistIndex);
  songnameIndex_ = std::move(committed_->songnameIndex);
  genreIndex_ = std::move(committed_->genreIndex);
  yearIndex_ = std::move(committed_->yearIndex);
  committed_.reset();
}

bool SongDatabase::writeIndexFiles(bool withDatabase, IndexWork work) {
  AtomicFileSet files(folder_);
  const std::int32_t header[2] = {marker_, static_cast<std::int32_t>(records_.size())};
  // Each index file's thread (AtomicFileSet::stageTogether) fills and sorts its own index
  // first when asked (reading the records); the Data.sdb thread only reads the records.
  auto indexFile = [this, work](const char* name, auto& index, auto field) {
    return AtomicFileSet::Staging{name, [this, work, &index, field] {
                                    if (work == IndexWork::FillAndSort) {
                                      index.fill(records_, field);
                                      index.sort();
                                    }
                                    return std::vector<std::string_view>{bytesOf(index.entries())};
                                  }};
  };
  std::vector<AtomicFileSet::Staging> staged = {
      indexFile(kArtistName, artistIndex_, &SongRecord::artist),
      indexFile(kSongnameName, songnameIndex_, &SongRecord::songname),
      indexFile(kGenreName, genreIndex_, &SongRecord::genre), indexFile(kYearName, yearIndex_, &SongRecord::year)};
  // Data.sdb is staged and renamed last: until its rename the old records stay, and index
  // files that do not match them are rebuilt at the next start.
  if (withDatabase)
    staged.push_back({kDatabaseName, [this, &header] {
                        return std::vector<std::string_view>{
                            std::string_view(reinterpret_cast<const char*>(header), sizeof header), bytesOf(records_)};
                      }});
  bool ok = files.stageTogether(staged);
  if (ok) ok = files.publish(withDatabase ? backupFolder() : std::string());
  lastError_ = ok ? std::string() : files.error();
  lastFailure_ = files.failure();
  return ok;
}

bool SongDatabase::rewriteFiles() { return rewriteFiles(IndexWork::None); }

bool SongDatabase::rewriteFiles(IndexWork work) {
  settle();  // the start-up checks' outcome first (record storage)
  lastFailure_ = FileStatus();
  if (refusedReadOnly()) {
    restoreCommitted();
    return false;
  }
  if (records_.size() > static_cast<std::size_t>(INT32_MAX)) {
    lastError_ = "too many songs for one library";
    restoreCommitted();
    return false;
  }
  if (!writeIndexFiles(true, work)) {
    restoreCommitted();
    return false;
  }
  committed_.reset();
  recordCount_ = static_cast<int>(records_.size());
  // The rename replaced the file: in-place writes go to the new one from now on.
  if (!file_->open()) {
    lastError_ = file_->error();
    return false;
  }
  return true;
}

void SongDatabase::fillIndexes() {
  // One thread per index (runTogether starts and joins them): each reads the records and
  // writes only its own index.
  runTogether({[this] { artistIndex_.fill(records_, &SongRecord::artist); },
               [this] { songnameIndex_.fill(records_, &SongRecord::songname); },
               [this] { genreIndex_.fill(records_, &SongRecord::genre); },
               [this] { yearIndex_.fill(records_, &SongRecord::year); }});
}

void SongDatabase::sortIndexes() {
  // One thread per index, as in fillIndexes.
  runTogether({[this] { artistIndex_.sort(); }, [this] { songnameIndex_.sort(); }, [this] { genreIndex_.sort(); },
               [this] { yearIndex_.sort(); }});
}

bool SongDatabase::rebuildIndexes() {
  settle();
  lastFailure_ = FileStatus();
  fillIndexes();
  sortIndexes();
  return !refusedReadOnly() && writeIndexFiles(false);
}

bool SongDatabase::retireIndexFiles() {
  settle();
  lastFailure_ = FileStatus();
  if (refusedReadOnly()) return false;
  AtomicFileSet files(folder_);
  const bool ok = files.remove({kArtistName, kSongnameName, kGenreName, kYearName});
  lastError_ = ok ? std::string() : files.error();
  lastFailure_ = files.failure();
  return ok;
}

bool SongDatabase::refusedReadOnly() {
  if (readOnly_) lastError_ = kReadOnly;
  return readOnly_;
}

void SongDatabase::addObserver(LibraryObserver* observer) const {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void SongDatabase::removeObserver(LibraryObserver* observer) const { std::erase(observers_, observer); }
