// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/AnalysisStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the analyses in one SQLite table with a row per song path. Opening makes or checks the
// table; a locked file is left alone, while one that fails otherwise is renamed and a new one
// made. Reading gives either the scalar columns of every row or one row with its BLOBs, and a
// batch is written in one transaction. Without an open connection reads give nothing and writes
// return false, so opening comes first. Columns are read and bound by position, so the table, the
// column lists and the indexes must change together.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS analysis ("
    " path TEXT PRIMARY KEY NOT NULL,"
    " size INTEGER NOT NULL,"
    " mtime INTEGER NOT NULL,"
    " analyser INTEGER NOT NULL,"
    " analysable INTEGER NOT NULL,"
    " duration_s REAL,"
    " integrated_lufs REAL,"
    " loudness_range_lu REAL,"
    " true_peak_dbtp REAL,"
    " sound_start_s REAL,"
    " sound_end_s REAL,"
    " fade_end_s REAL,"
    " tail_start_s REAL,"
    " tail_loudness BLOB,"
    " waveform BLOB,"
    " bpm REAL,"
    " first_beat_s REAL,"
    " beats BLOB)";

// scalarsOf() reads these by position, from path at 0 to first_beat_s at 14. Queries that want the
// BLOBs append them as 15, 16 and 17, so one more scalar here shifts those indexes in readRow().
constexpr const char* kScalars =
    "path, size, mtime, analyser, analysable, duration_s, integrated_lufs, loudness_range_lu, true_peak_dbtp,"
    " sound_start_s, sound_end_s, fade_end_s, tail_start_s, bpm, first_beat_s";

// A statement that finalises itself.
class Statement {
 public:
  // A failed prepare leaves stmt_ null, which the bool test shows; finalising null does nothing.
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool isDamage(int code) {
  // An extended SQLite code holds its primary code in the low byte: SQLITE_CORRUPT_VTAB is 267,
  // and 267 & 0xFF is 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

template <typename T>
std::string bytesOf(const std::vector<T>& values) {   // little-endian host
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

template <typename T>
std::vector<T> valuesOf(const void* bytes, int size) {
  // Only whole elements are taken: a 10-byte BLOB read as floats gives 2 values and leaves the
  // last 2 bytes. A NULL column has size 0, so its null pointer is never copied from.
  std::vector<T> values(static_cast<std::size_t>(size > 0 ? size : 0) / sizeof(T));
  if (!values.empty()) std::memcpy(values.data(), bytes, values.size() * sizeof(T));
  return values;
}

void bindOptional(sqlite3_stmt* stmt, int index, const std::optional<double>& value) {
  if (value) sqlite3_bind_double(stmt, index, *value);
  else sqlite3_bind_null(stmt, index);
}

void bindBlob(sqlite3_stmt* stmt, int index, const std::string& bytes) {
  // An empty array is stored as NULL and comes back empty. SQLITE_TRANSIENT makes SQLite copy the
  // bytes, which callers pass as temporaries that are gone before the statement is stepped.
  if (bytes.empty()) sqlite3_bind_null(stmt, index);
  else sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

std::optional<double> optionalColumn(sqlite3_stmt* stmt, int index) {
  // The type has to be asked first, because SQLite reads a NULL as 0.0 and a missing tempo or fade
  // would look like a real zero.
  if (sqlite3_column_type(stmt, index) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(stmt, index);
}

// The scalar columns, in kScalars' order.
SongAnalysis scalarsOf(sqlite3_stmt* stmt) {
  SongAnalysis row;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  // The length is asked after the text, so it counts the bytes of the UTF-8 form just fetched. A
  // NULL path gives an empty string.
  row.path.assign(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  row.size = sqlite3_column_int64(stmt, 1);
  row.mtimeNs = sqlite3_column_int64(stmt, 2);
  row.analyser = sqlite3_column_int(stmt, 3);
  row.analysable = sqlite3_column_int(stmt, 4) != 0;
  row.durationS = sqlite3_column_double(stmt, 5);
  row.integratedLufs = sqlite3_column_double(stmt, 6);
  row.loudnessRangeLu = sqlite3_column_double(stmt, 7);
  row.truePeakDbtp = sqlite3_column_double(stmt, 8);
  row.soundStartS = sqlite3_column_double(stmt, 9);
  row.soundEndS = sqlite3_column_double(stmt, 10);
  row.fadeEndS = optionalColumn(stmt, 11);
  row.tailStartS = sqlite3_column_double(stmt, 12);
  row.bpm = optionalColumn(stmt, 13);
  row.firstBeatS = sqlite3_column_double(stmt, 14);
  return row;
}

}  // namespace

AnalysisStore::AnalysisStore(std::string folder) : folder_(std::move(folder)) {}

AnalysisStore::~AnalysisStore() { close(); }

std::string AnalysisStore::path() const { return folder_ + "/" + kFileName; }

void AnalysisStore::close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool AnalysisStore::execute(const char* sql) {
  return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A read-only store of a WAL database needs its -shm file; on a read-only folder without
// one, the file is read as immutable.
bool AnalysisStore::openFile(bool readOnly) {
  close();
  readOnly_ = readOnly;
  // Without SQLite's own mutex the connection must be used by one thread at a time. The URI flag
  // makes the file: names below, with their parameters, work.
  const int uri = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (!readOnly) return sqlite3_open_v2(path().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | uri, nullptr) == SQLITE_OK;
  if (access(path().c_str(), F_OK) != 0) return false;
  for (const char* mode : {"?mode=ro", "?immutable=1"}) {
    const std::string name = "file:" + path() + mode;
    // Opening alone may not touch the file yet, so a small query forces a read. If the WAL files
    // cannot be used the failure shows here, and the loop goes on to the immutable mode.
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | uri, nullptr) == SQLITE_OK &&
        sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
      return true;
    // A failed open can still leave a handle, which has to be closed before the next try
    // overwrites db_.
    close();
  }
  return false;
}

// Pre: open for writing. The schema's version decides: 0 (new) makes the table, ours
// checks it, a newer one leaves the file alone and reads it only.
bool AnalysisStore::prepareSchema() {
  sqlite3_busy_timeout(db_, 250);   // only another program writing it makes the UI thread wait
  // In WAL mode, NORMAL syncs at checkpoints rather than at each commit: a power cut may lose the
  // last commits but does not damage the file.
  if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=NORMAL")) return false;
  int version = -1;
  {
    Statement stmt(db_, "PRAGMA user_version");
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
    version = sqlite3_column_int(stmt.get(), 0);
  }
  if (version > kSchemaVersion) {
    // The connection itself was opened for writing, so this flag is what makes open() answer
    // ReadOnly and keeps readAll() from setting the file aside.
    readOnly_ = true;
    return true;
  }
  // The version is set after the table is made. If the program ends between the two, the version
  // is still 0 and the next open repeats both steps, which IF NOT EXISTS allows.
  if (version == 0 && !(execute(kCreate) && execute("PRAGMA user_version=1"))) return false;
  // Preparing is enough to check the table, since SQLite resolves every column name then; a
  // missing one leaves the statement null, and open() sets the file aside.
  Statement check(db_, std::string("SELECT ") + kScalars + ", tail_loudness, waveform, beats FROM analysis LIMIT 1");
  return static_cast<bool>(check);
}

AnalysisStore::Opening AnalysisStore::open(bool readOnly) {
  if (readOnly) return openFile(true) ? Opening::ReadOnly : Opening::Unavailable;
  // Asked before openFile(), which creates a missing file and would make every store look like an
  // old one.
  const bool existed = access(path().c_str(), F_OK) == 0;
  if (openFile(false) && prepareSchema()) return readOnly_ ? Opening::ReadOnly : existed ? Opening::Opened : Opening::Created;
  // A store that another program holds locked is whole: it is left alone, not set aside.
  const int code = db_ != nullptr ? sqlite3_extended_errcode(db_) & 0xFF : SQLITE_OK;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    close();
    return Opening::Unavailable;
  }
  return setAsideAndCreate();
}

AnalysisStore::Opening AnalysisStore::setAsideAndCreate() {
  close();
  const std::string file = path();
  // The connection is closed before the move. On POSIX the rename replaces an earlier .damaged
  // file, so only the latest one is kept.
  std::rename(file.c_str(), (file + ".damaged").c_str());
  // The -wal and -shm files belong to the database just moved away and must not be taken up by the
  // new one of the same name.
  std::remove((file + "-wal").c_str());
  std::remove((file + "-shm").c_str());
  if (openFile(false) && prepareSchema()) return Opening::SetAside;
  close();
  return Opening::Unavailable;
}

std::vector<SongAnalysis> AnalysisStore::readAll() {
  std::vector<SongAnalysis> rows;
  if (db_ == nullptr) return rows;
  int code = SQLITE_OK;
  {
    Statement stmt(db_, std::string("SELECT ") + kScalars + " FROM analysis");
    if (!stmt) return rows;
    while ((code = sqlite3_step(stmt.get())) == SQLITE_ROW) rows.push_back(scalarsOf(stmt.get()));
  }
  // Any end but SQLITE_DONE drops the rows read so far, so callers get the whole table or nothing.
  // The statement's block has closed by now, as it must before setAsideAndCreate() closes the
  // connection.
  if (code == SQLITE_DONE) return rows;
  rows.clear();
  if (isDamage(code) && !readOnly_) setAsideAndCreate();
  return rows;
}

std::optional<SongAnalysis> AnalysisStore::readRow(const std::string& songPath) const {
  if (db_ == nullptr) return std::nullopt;
  Statement stmt(db_, std::string("SELECT ") + kScalars + ", tail_loudness, waveform, beats FROM analysis WHERE path = ?");
  if (!stmt) return std::nullopt;
  sqlite3_bind_text64(stmt.get(), 1, songPath.data(), songPath.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  SongAnalysis row = scalarsOf(stmt.get());
  row.tailShortTermLufs = valuesOf<float>(sqlite3_column_blob(stmt.get(), 15), sqlite3_column_bytes(stmt.get(), 15));
  const auto* wave = static_cast<const char*>(sqlite3_column_blob(stmt.get(), 16));
  if (wave != nullptr) {
    const std::string blob(wave, static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 16)));
    // A waveform that does not decode stays empty, and the rest of the row is still returned.
    if (auto summary = WaveformSummary::decode(blob)) row.waveform = std::move(*summary);
  }
  row.beats = valuesOf<double>(sqlite3_column_blob(stmt.get(), 17), sqlite3_column_bytes(stmt.get(), 17));
  return row;
}

bool AnalysisStore::write(const std::vector<SongAnalysis>& rows) {
  if (!writable() || rows.empty()) return false;
  // IMMEDIATE takes the write lock at once, so a store held by another writer fails here, before a
  // row is bound.
  if (!execute("BEGIN IMMEDIATE")) return false;
  // Parameters count from 1 in this statement's own order, which is not that of kScalars: the tail
  // and waveform BLOBs stand at 14 and 15, before bpm at 16. A row with a known path replaces the
  // old one.
  Statement stmt(db_,
                 "INSERT OR REPLACE INTO analysis (path, size, mtime, analyser, analysable, duration_s, integrated_lufs,"
                 " loudness_range_lu, true_peak_dbtp, sound_start_s, sound_end_s, fade_end_s, tail_start_s, tail_loudness,"
                 " waveform, bpm, first_beat_s, beats) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  bool ok = static_cast<bool>(stmt);
  for (const SongAnalysis& row : rows) {
    if (!ok) break;
    sqlite3_stmt* s = stmt.get();
    // A stepped statement must be reset before it takes new values; on the first row this changes
    // nothing.
    sqlite3_reset(s);
    sqlite3_bind_text64(s, 1, row.path.data(), row.path.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_int64(s, 2, row.size);
    sqlite3_bind_int64(s, 3, row.mtimeNs);
    sqlite3_bind_int(s, 4, row.analyser);
    sqlite3_bind_int(s, 5, row.analysable ? 1 : 0);
    sqlite3_bind_double(s, 6, row.durationS);
    sqlite3_bind_double(s, 7, row.integratedLufs);
    sqlite3_bind_double(s, 8, row.loudnessRangeLu);
    sqlite3_bind_double(s, 9, row.truePeakDbtp);
    sqlite3_bind_double(s, 10, row.soundStartS);
    sqlite3_bind_double(s, 11, row.soundEndS);
    bindOptional(s, 12, row.fadeEndS);
    sqlite3_bind_double(s, 13, row.tailStartS);
    bindBlob(s, 14, bytesOf(row.tailShortTermLufs));
    bindBlob(s, 15, row.waveform.empty() ? std::string() : row.waveform.encode());
    bindOptional(s, 16, row.bpm);
    sqlite3_bind_double(s, 17, row.firstBeatS);
    bindBlob(s, 18, bytesOf(row.beats));
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  if (ok) ok = execute("COMMIT");
  // Covers a failed row and a failed COMMIT alike: none of the batch is stored, and no open
  // transaction is left to make the next BEGIN fail.
  if (!ok) execute("ROLLBACK");
  return ok;
}
