// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// Data/Analysis.db: rows as written, a damaged or foreign file set aside, a read-only
// library that writes nothing (the kill while it writes: AnalysisStoreKillTest.cpp).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "TempFolder.h"
#include "analysis/AnalysisStore.h"

namespace {

// Only path and loudness vary, so the loudness tells which write a row came from.
SongAnalysis sampleRow(const std::string& path, double lufs) {
  SongAnalysis row;
  row.path = path;
  row.size = 123456;
  // Needs a 64-bit integer all the way: doubles of this size lie 256 apart, so a detour through
  // one would change the last digits.
  row.mtimeNs = 1700000000123456789;
  row.analyser = 1;
  row.analysable = true;
  row.durationS = 241.5;
  row.integratedLufs = lufs;
  row.loudnessRangeLu = 6.25;
  row.truePeakDbtp = -0.75;
  row.soundStartS = 0.12;
  row.soundEndS = 239.0;
  row.fadeEndS = 231.4;
  row.tailStartS = 211.5;
  row.tailShortTermLufs = {-9.5f, -12.0f, -30.25f};
  row.waveform.columns = {{200, 90}, {10, 3}, {255, 255}};
  row.bpm = 128.0;
  row.firstBeatS = 0.35;
  row.beats = {0.35, 0.82};
  return row;
}

// Compares exactly, not within a tolerance, as the store must return each double unchanged. Two
// empty optionals count as equal. The tail, the waveform and the beats are left out because
// readAll() does not load them all; the caller checks them after readRow().
void expectScalarsEqual(const SongAnalysis& a, const SongAnalysis& b) {
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.mtimeNs, b.mtimeNs);
  EXPECT_EQ(a.analyser, b.analyser);
  EXPECT_EQ(a.analysable, b.analysable);
  EXPECT_EQ(a.durationS, b.durationS);
  EXPECT_EQ(a.integratedLufs, b.integratedLufs);
  EXPECT_EQ(a.loudnessRangeLu, b.loudnessRangeLu);
  EXPECT_EQ(a.truePeakDbtp, b.truePeakDbtp);
  EXPECT_EQ(a.soundStartS, b.soundStartS);
  EXPECT_EQ(a.soundEndS, b.soundEndS);
  EXPECT_EQ(a.fadeEndS, b.fadeEndS);
  EXPECT_EQ(a.tailStartS, b.tailStartS);
  EXPECT_EQ(a.bpm, b.bpm);
  EXPECT_EQ(a.firstBeatS, b.firstBeatS);
}

// Raw SQL on the file, as another tool would.
void runSql(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  // An ASSERT leaves only this function, so the calling test goes on after a failure here.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace

TEST(AnalysisStore, RowsComeBackAsWrittenAndAWriteReplacesTheSongsRow) {
  TempFolder folder("analysis-store");
  // A non-ASCII letter and a space check that the path survives as the key.
  const std::string song = "/music/Über/a song.mp3";
  {
    AnalysisStore store(folder.path());
    ASSERT_EQ(store.open(false), AnalysisStore::Opening::Created);
    SongAnalysis plain = sampleRow("/music/plain.mp3", -20);
    // Without fade and tempo the row must come back with empty optionals, not with zeros.
    plain.fadeEndS.reset();
    plain.bpm.reset();
    ASSERT_TRUE(store.write({sampleRow(song, -14), plain}));
    // Same path as before: the new row replaces the old one, so two rows remain, not three, and
    // the song's loudness is -11.5 instead of -14.
    ASSERT_TRUE(store.write({sampleRow(song, -11.5)}));
  }
  AnalysisStore store(folder.path());
  ASSERT_EQ(store.open(false), AnalysisStore::Opening::Opened);
  const std::vector<SongAnalysis> rows = store.readAll();
  ASSERT_EQ(rows.size(), 2u);
  // No order of the rows is assumed; the path tells which is which.
  for (const SongAnalysis& row : rows) {
    EXPECT_TRUE(row.waveform.empty());            // the BLOBs stay in the file
    EXPECT_TRUE(row.tailShortTermLufs.empty());
    if (row.path == song) {
      expectScalarsEqual(row, sampleRow(song, -11.5));
    }
    else {
      EXPECT_FALSE(row.fadeEndS || row.bpm);
    }
  }
  // Unlike readAll(), readRow() also loads the tail, the beats and the waveform.
  const std::optional<SongAnalysis> whole = store.readRow(song);
  ASSERT_TRUE(whole);
  const SongAnalysis expected = sampleRow(song, -11.5);
  expectScalarsEqual(*whole, expected);
  EXPECT_EQ(whole->tailShortTermLufs, expected.tailShortTermLufs);
  EXPECT_EQ(whole->beats, expected.beats);
  ASSERT_EQ(whole->waveform.columns.size(), 3u);
  // 200 and 255 lie above 127, so they would come back negative if a column's bytes were read as
  // signed.
  EXPECT_EQ(whole->waveform.columns[0].peak, 200);
  EXPECT_EQ(whole->waveform.columns[2].rms, 255);
  EXPECT_FALSE(store.readRow("/music/none.mp3"));
}

TEST(AnalysisStore, ADamagedOrForeignFileIsSetAsideAndANewStoreMade) {
  struct Case {
    const char* what;
    // A plain function pointer, which is enough as the lambdas capture nothing. It gets the full
    // path of the database file and runs before the test's own store opens it.
    void (*damage)(const std::string& file);
  };
  const Case cases[] = {
      {"not a database", [](const std::string& file) { TempFolder::writeFile(file, std::string(9000, 'x')); }},
      {"cut inside its pages",
       [](const std::string& file) {
         {
           // The store takes a folder, so the file name is cut off at the last slash. The block
           // closes this store before its file is read and altered.
           AnalysisStore store(file.substr(0, file.rfind('/')));
           store.open(false);
           std::vector<SongAnalysis> rows;
           // 300 rows make the file far longer than 4096 bytes, so that the loop below has
           // something to damage.
           for (int i = 0; i < 300; ++i) rows.push_back(sampleRow("/m/" + std::to_string(i) + ".mp3", -i));
           store.write(rows);
         }
         std::string bytes = TempFolder::readFile(file);
         // The first 4096 bytes stay as they are, SQLite's header among them, so the file still
         // looks like a database. After that every 97th byte changes for certain, because XOR with
         // a nonzero value never gives the same byte.
         for (std::size_t i = 4096; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
         TempFolder::writeFile(file, bytes);
       }},
      {"a table of another shape",
       [](const std::string& file) { runSql(file, "CREATE TABLE analysis (path TEXT); PRAGMA user_version=1;"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("analysis-damage");
    const std::string file = folder.file(AnalysisStore::kFileName);
    c.damage(file);
    AnalysisStore store(folder.path());
    const AnalysisStore::Opening opening = store.open(false);
    std::vector<SongAnalysis> rows = store.readAll();   // damage found by the read counts too
    // The open may miss damage that lies deeper in the file. Then the read has to find it, and
    // must give no rows rather than those it could still read.
    if (opening != AnalysisStore::Opening::SetAside) {
      EXPECT_TRUE(rows.empty());
    }
    // Whether the open or the read found the damage, the old content is kept under the other name.
    EXPECT_FALSE(TempFolder::readFile(file + ".damaged").empty());
    // The same store object goes on with the new file, without a second open().
    EXPECT_TRUE(store.write({sampleRow("/m/new.mp3", -9)}));
    EXPECT_TRUE(store.readRow("/m/new.mp3"));
  }
}

TEST(AnalysisStore, AReadOnlyLibraryReadsTheStoreAndWritesNothing) {
  TempFolder folder("analysis-readonly");
  {
    AnalysisStore store(folder.path());
    // Read-only with no file to read: the store stays closed, and a write reports failure instead
    // of creating one.
    EXPECT_EQ(store.open(true), AnalysisStore::Opening::Unavailable);
    EXPECT_FALSE(store.write({sampleRow("/m/a.mp3", -9)}));
  }
  EXPECT_EQ(access(folder.file(AnalysisStore::kFileName).c_str(), F_OK), -1);   // not made
  {
    AnalysisStore store(folder.path());
    store.open(false);
    store.write({sampleRow("/m/a.mp3", -9)});
  }
  // The whole file is compared byte by byte, so even a change in its header would show.
  const std::string before = TempFolder::readFile(folder.file(AnalysisStore::kFileName));
  AnalysisStore store(folder.path());
  EXPECT_EQ(store.open(true), AnalysisStore::Opening::ReadOnly);
  EXPECT_EQ(store.readAll().size(), 1u);
  EXPECT_FALSE(store.write({sampleRow("/m/b.mp3", -9)}));
  EXPECT_EQ(TempFolder::readFile(folder.file(AnalysisStore::kFileName)), before);
}

TEST(AnalysisStore, AStoreOfANewerSchemaIsOnlyRead) {
  TempFolder folder("analysis-newer");
  {
    AnalysisStore store(folder.path());
    store.open(false);
    store.write({sampleRow("/m/a.mp3", -9)});
  }
  // user_version is a number in the database header that SQLite leaves to the application; the
  // store uses it as its schema version.
  runSql(folder.file(AnalysisStore::kFileName), "PRAGMA user_version=7");
  AnalysisStore store(folder.path());
  // Opened for writing, yet the newer version turns it into a read-only store.
  EXPECT_EQ(store.open(false), AnalysisStore::Opening::ReadOnly);
  EXPECT_FALSE(store.write({sampleRow("/m/b.mp3", -9)}));
  // A newer schema is not damage, so the file keeps its name.
  EXPECT_TRUE(TempFolder::readFile(folder.file(std::string(AnalysisStore::kFileName) + ".damaged")).empty());
}

// A store that another program holds locked (here a rollback-journal store inside an
// exclusive transaction) is whole: the open gives up and leaves it, its rows and its name.
TEST(AnalysisStore, AStoreLockedByAnotherProgramIsLeftAlone) {
  TempFolder folder("analysis-locked");
  {
    AnalysisStore store(folder.path());
    store.open(false);
    store.write({sampleRow("/m/a.mp3", -9)});
  }
  const std::string file = folder.file(AnalysisStore::kFileName);
  // In WAL mode an exclusive transaction still lets other connections read. With a rollback
  // journal it shuts them out altogether, which is the case wanted here.
  runSql(file, "PRAGMA journal_mode=DELETE");
  sqlite3* other = nullptr;
  // The lock belongs to this connection, so it has to stay open until the store has tried.
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    AnalysisStore store(folder.path());
    // A busy file must not be taken for a damaged one: the answer is Unavailable, not SetAside.
    EXPECT_EQ(store.open(false), AnalysisStore::Opening::Unavailable);
  }
  // Ends the transaction and with it the lock, so the same file opens normally below, its row
  // still there.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(TempFolder::readFile(file + ".damaged").empty());
  AnalysisStore store(folder.path());
  EXPECT_EQ(store.open(false), AnalysisStore::Opening::Opened);
  EXPECT_EQ(store.readAll().size(), 1u);
}
