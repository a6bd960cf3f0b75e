// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Damaged files, failed writes, crashes during a commit and the backup of the last commit.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "library/AtomicFileSet.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

// Puts a library folder into a damaged or half-written state, opens it with SongDatabase, and
// compares songs, error details and raw file bytes with what is expected. Data.sdb is built by
// hand as an 8-byte header (the number 1, then the song count) followed by records of 360 bytes.
// Where the index files are absent or wrong, load() reports IndexesMissing, and rebuildIndexes()
// has to run before sorted positions mean anything. The failed-write and crash fixtures each keep
// the old files' bytes and check through their own expectOldLibrary() that the old library
// survived, using directories or files planted under AtomicFileSet's temporary names.
std::string recordBytes(const Song& s) {
  const SongRecord r = makeRecord(s);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// One broken Data.sdb and what a load has to make of it. The name becomes part of the test's name,
// so it may hold letters, digits and underscores but no spaces.
struct DamageRow {
  std::string name;
  std::string sdb;        // the bytes of Data.sdb
  int count;              // songs shown after load
  std::string lastPath;   // path of the last record shown
};

class DamagedDatabaseTable : public LibraryTest, public ::testing::WithParamInterface<DamageRow> {};

// No index files are written here and rebuildIndexes() is not called, so the test sees what load()
// does by itself with the database file.
TEST_P(DamagedDatabaseTable, LoadsTheWholeRecordsPresentAndWritesNothing) {
  const DamageRow& row = GetParam();
  // Written byte for byte, since the fixture's own writer would produce a matching header and
  // whole records.
  writeFile(file("Data.sdb"), row.sdb);
  {
    SongDatabase db(data_.string());
    LibraryView view(db);
    db.load();
    EXPECT_EQ(db.count(), row.count);
    // With no songs this asks for record -1, which must give a record with an empty path, as the
    // last two rows expect.
    EXPECT_EQ(db.record(db.count() - 1).pathText(), row.lastPath);
    // Runs two positions past the end, so that positions without a record are also seen to give 0.
    for (int p = 0; p < db.count() + 2; ++p) EXPECT_EQ(view.recordNumberAt(p), 0);  // sort key None
  }
  EXPECT_EQ(readFile(file("Data.sdb")), row.sdb);  // nothing written back
}

const std::string kTwo = recordBytes({"a.mp3", "A"}) + recordBytes({"b.mp3", "B"});

// The number of songs follows from the file's length and not from the header's count. The
// trailing_partial_record row has 8 + 2 * 360 + 100 = 828 bytes: the header claims 3 songs, two
// whole records fit, and the last 100 bytes are dropped. The rows with a count of -5, 0, 1 or
// 1000000000 show the same two songs, so a count read from the file must not decide how much is
// read or allocated.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedDatabaseTable,
    ::testing::Values(DamageRow{"negative_count", le32(1) + le32(-5) + kTwo, 2, "b.mp3"},
                      DamageRow{"zero_count", le32(1) + le32(0) + kTwo, 2, "b.mp3"},
                      DamageRow{"count_larger_than_file", le32(1) + le32(1000000000) + kTwo, 2, "b.mp3"},
                      DamageRow{"trailing_partial_record", le32(1) + le32(3) + kTwo + std::string(100, 'x'), 2, "b.mp3"},
                      DamageRow{"count_smaller_than_file", le32(1) + le32(1) + kTwo, 2, "b.mp3"},
                      DamageRow{"shorter_than_header", std::string("\x01\x00\x00", 3), 0, ""},
                      DamageRow{"header_only", le32(1) + le32(0), 0, ""}),
    [](const auto& row) { return row.param.name; });

TEST_F(LibraryTest, DamagedDatabaseIsRepairedByTheNextCommit) {
  // The header claims 9 songs, two records follow, and three stray bytes end the file. There are
  // no index files beside it, hence IndexesMissing below.
  writeFile(file("Data.sdb"), le32(1) + le32(9) + kTwo + "xyz");
  SongDatabase db(data_.string());
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::IndexesMissing);
  ASSERT_TRUE(db.rebuildIndexes());
  // A commit spelled out: the working list is emptied, filled with the records to keep, made the
  // library, its indexes sorted, and then the files are written. The result has the right count of
  // 2 and no stray bytes.
  db.clearWorkingList();
  for (int n = 0; n < db.count(); ++n) db.addToWorkingList(db.record(n));
  db.commitWorkingList();
  db.sortIndexes();
  ASSERT_TRUE(db.rewriteFiles());
  EXPECT_EQ(readFile(file("Data.sdb")), le32(1) + le32(2) + kTwo);
}

TEST_F(LibraryTest, TextsWithoutTerminatorEndInsideTheirFields) {
  // One record filled with 'x' to its last byte, so no text field has a terminating zero and a
  // reader that looks for one would run on into the next field.
  writeFile(file("Data.sdb"), le32(1) + le32(1) + std::string(360, 'x'));
  SongDatabase db(data_.string());
  db.load();
  ASSERT_EQ(db.count(), 1);
  const SongRecord& r = db.record(0);
  EXPECT_EQ(r.artistText(), std::string(30, 'x'));
  EXPECT_EQ(r.genreText(), std::string(10, 'x'));
  EXPECT_EQ(r.yearText(), std::string(4, 'x'));
  EXPECT_EQ(std::string(r.path), std::string(259, 'x'));  // safe to read as a C string
  // The path was cut to 259 characters in loading, and the lookup has to find it in that cut form.
  EXPECT_TRUE(db.containsPath(std::string(259, 'x')));
}

// Index files that do not index the records exactly are not used: all four are rebuilt.
struct IndexDamageRow {
  std::string name;
  std::string file;
  // Changes the file's bytes (entry size 36, 16 or 12).
  std::string (*damage)(std::string bytes, std::size_t entrySize);
};

// Each row damages one of the four index files and leaves the other three and Data.sdb intact.
class DamagedIndexTable : public LibraryTest, public ::testing::WithParamInterface<IndexDamageRow> {};

TEST_P(DamagedIndexTable, AreRebuiltFromTheRecords) {
  writeLibrary({{"1.mp3", "Cream", "S1", "Rock", "1968"},
                {"2.mp3", "Abba", "S2", "Pop", "1974"},
                {"3.mp3", "Blur", "S3", "Brit", "1995"}});
  // Taken before the damage: the rebuild must reproduce these bytes exactly, which also shows that
  // Data.sdb is not altered.
  const std::vector<std::string> good = libraryFiles();
  // With three songs the intact files are three entries long: 108 bytes for a.sdx and s.sdx, 48
  // for g.sdx and 36 for y.sdx.
  const std::size_t entrySize = GetParam().file == "g.sdx" ? 16 : GetParam().file == "y.sdx" ? 12 : 36;
  writeFile(file(GetParam().file), GetParam().damage(readFile(file(GetParam().file)), entrySize));

  SongDatabase db(data_.string());
  LibraryView view(db);
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::IndexesMissing);
  view.setSortKey("Artist");
  for (int p = 0; p < 4; ++p) EXPECT_EQ(view.recordNumberAt(p), 0);  // nothing read from the bad files
  ASSERT_TRUE(db.rebuildIndexes());
  EXPECT_EQ(libraryFiles(), good);
  // The sort key was set before the rebuild and is not set again, so the view must pick up the new
  // indexes by itself.
  std::vector<std::string> artists;
  for (int p = 0; p < db.count(); ++p) artists.emplace_back(db.record(view.recordNumberAt(p)).artistText());
  EXPECT_EQ(artists, (std::vector<std::string>{"Abba", "Blur", "Cream"}));
}

// Overwrites the four-byte record number that begins an entry, at the byte offset given, and
// leaves the length as it was. A row using it therefore gets past a check of the file's size and
// needs one of the numbers.
std::string setNumber(std::string bytes, std::size_t at, std::int32_t n) { return bytes.replace(at, 4, le32(n)); }

// The first four rows have a wrong length; the others keep the length and spoil the contents.
// Records count from 0, so with three songs the number 3 is the first one too large. In
// number_twice the a.sdx entries are Abba (1), Blur (2), Cream (0); copying the first number into
// the second entry gives 1, 1, 0, so record 2 is lost though each number is in range. In unsorted
// the entries are intact but begin Blur, Abba, which would break a search that relies on order.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedIndexTable,
    ::testing::Values(
        IndexDamageRow{"short", "a.sdx", [](std::string b, std::size_t e) { return b.substr(0, b.size() - e); }},
        IndexDamageRow{"long", "s.sdx", [](std::string b, std::size_t e) { return b + b.substr(0, e); }},
        IndexDamageRow{"partial_entry", "g.sdx", [](std::string b, std::size_t) { return b.substr(0, b.size() - 1); }},
        IndexDamageRow{"empty", "y.sdx", [](std::string, std::size_t) { return std::string(); }},
        IndexDamageRow{"number_twice", "a.sdx",
                       [](std::string b, std::size_t e) { return setNumber(b, e, b[0]); }},
        IndexDamageRow{"number_too_large", "y.sdx", [](std::string b, std::size_t e) { return setNumber(b, e, 3); }},
        IndexDamageRow{"number_negative", "g.sdx", [](std::string b, std::size_t) { return setNumber(b, 0, -1); }},
        IndexDamageRow{"huge_number", "s.sdx", [](std::string b, std::size_t) { return setNumber(b, 0, 1 << 30); }},
        IndexDamageRow{"text_out_of_order", "a.sdx", [](std::string b, std::size_t) { return b.replace(4, 4, "Zulu"); }},
        IndexDamageRow{"unsorted", "a.sdx",
                       [](std::string b, std::size_t e) { return b.substr(e, e) + b.substr(0, e) + b.substr(2 * e); }}),
    [](const auto& row) { return row.param.name; });

// A write that fails keeps the old files and the library in memory as it was committed.
class FailedWriteTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    writeLibrary({{"1.mp3", "Abba"}, {"2.mp3", "Blur"}});
    old_ = libraryFiles();
  }
  // The file comparison has to come first, because the cue written further down changes Data.sdb.
  // Record 1 tells the libraries apart: it is Blur in the old one and Abba in bigger_, where 0.mp3
  // pushes each song up by one.
  void expectOldLibrary(SongDatabase& db) {
    EXPECT_EQ(libraryFiles(), old_);
    EXPECT_EQ(db.count(), 2);
    EXPECT_EQ(db.record(1).artistText(), "Blur");
    // The old library ends at record 1, so record 2 must be empty; a record left over from the
    // failed commit would show here.
    EXPECT_EQ(db.record(2).pathText(), "");
    LibraryView view(db);
    view.setSortKey("Artist");
    EXPECT_EQ(view.findArtist("B"), 1);
    // In-place writes still land on the right record of the old file.
    EXPECT_TRUE(db.setCuePosition(1, 77));
    SongDatabase reread(data_.string());
    EXPECT_EQ(reread.load(), SongDatabase::LoadResult::Loaded);
    EXPECT_EQ(reread.record(1).cuePosition, 77);
    EXPECT_EQ(reread.record(1).artistText(), "Blur");
  }
  std::vector<std::string> old_;
  // Sorts a song before and a song after the old ones, so both the count and the record numbers
  // differ from the old library's.
  const std::vector<Song> bigger_ = {{"0.mp3", "Zero"}, {"1.mp3", "Abba"}, {"2.mp3", "Blur"}, {"3.mp3", "Cake"}};
};

// A directory under the temporary name makes opening that file for writing fail with EISDIR. This
// works for root too, whom missing permission bits would not stop.
TEST_F(FailedWriteTest, FileThatCannotBeCreated) {
  SongDatabase db(data_.string());
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  std::filesystem::create_directory(file("Data.sdb" + std::string(AtomicFileSet::kTempSuffix)));
  EXPECT_FALSE(commit(db, bigger_));
  EXPECT_NE(db.lastError(), "");
  // What a window words its message from: the step, the file and the errno.
  EXPECT_EQ(db.lastFailure().error, EISDIR);
  EXPECT_EQ(db.lastFailure().step, "create");
  EXPECT_EQ(std::filesystem::path(db.lastFailure().path), file("Data.sdb" + std::string(AtomicFileSet::kTempSuffix)));
  EXPECT_FALSE(std::filesystem::exists(file("a.sdx" + std::string(AtomicFileSet::kTempSuffix))));
  expectOldLibrary(db);
}

// The new Data.sdb needs 8 + 4 * 360 = 1448 bytes, so it hits the limit partway, while the old one
// with 728 bytes fits.
TEST_F(FailedWriteTest, DiskFullInTheMiddleOfAFile) {
  SongDatabase db(data_.string());
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  // The file size limit stands in for a full disk: writes past 1000 bytes fail.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write returns EFBIG instead.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after the limit and the handler are restored, so that neither
  // affects the checks or later tests.
  const bool written = commit(db, bigger_);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(db.lastFailure().error, EFBIG);
  EXPECT_EQ(db.lastFailure().step, "write");
  expectOldLibrary(db);
}

// One blocked index file must hold back all of them: no file may be replaced unless the whole set
// could be written.
TEST_F(FailedWriteTest, IndexRebuildThatCannotWriteKeepsTheOldIndexFiles) {
  SongDatabase db(data_.string());
  LibraryView view(db);
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  std::filesystem::create_directory(file("g.sdx" + std::string(AtomicFileSet::kTempSuffix)));
  EXPECT_FALSE(db.rebuildIndexes());
  EXPECT_EQ(libraryFiles(), old_);
  EXPECT_EQ(view.findArtist("B"), 1);
}

TEST_F(FailedWriteTest, ACommitAfterAFailedOneWritesTheNewLibrary) {
  SongDatabase db(data_.string());
  db.load();
  // y.sdx comes last in the file lists here, so the other files can already have been prepared
  // when this one fails. The second commit must work despite whatever the first one got done.
  const std::filesystem::path blocker = file("y.sdx" + std::string(AtomicFileSet::kTempSuffix));
  std::filesystem::create_directory(blocker);
  EXPECT_FALSE(commit(db, bigger_));
  EXPECT_FALSE(db.lastFailure().ok());
  std::filesystem::remove(blocker);
  ASSERT_TRUE(commit(db, bigger_));
  // A successful commit clears the failure kept from the earlier one.
  EXPECT_TRUE(db.lastFailure().ok());
  SongDatabase reread(data_.string());
  EXPECT_EQ(reread.load(), SongDatabase::LoadResult::Loaded);
  EXPECT_EQ(reread.count(), 4);
}

// What a crash leaves on disk at each step of a commit, made from the files of the old
// and the new library: the old library loads intact, and a later commit works.
class CrashTest : public LibraryTest {
 protected:
  // The new library is written by pointing data_ at a second folder for a moment, as the fixture's
  // helpers work on data_. It must point back before the old library is written. The extra 0.mp3
  // shifts the record numbers, so new index files do not fit the old records.
  void SetUp() override {
    LibraryTest::SetUp();
    const std::filesystem::path keep = data_;
    data_ = root_ / "New";
    std::filesystem::create_directory(data_);
    writeLibrary({{"0.mp3", "Zero"}, {"1.mp3", "Abba"}, {"2.mp3", "Blur"}});
    newFiles_ = libraryFiles();
    data_ = keep;
    writeLibrary({{"1.mp3", "Abba"}, {"2.mp3", "Blur"}});
    oldFiles_ = libraryFiles();
  }
  // The commit at the end comes after the comparison with the old files, and shows that leftovers
  // of the crash do not block later writes.
  void expectOldLibrary(SongDatabase::LoadResult expectedLoad) {
    SongDatabase db(data_.string());
    EXPECT_EQ(db.load(), expectedLoad);
    if (expectedLoad == SongDatabase::LoadResult::IndexesMissing) {
      ASSERT_TRUE(db.rebuildIndexes());
    }
    EXPECT_EQ(libraryFiles(), oldFiles_);
    ASSERT_EQ(db.count(), 2);
    EXPECT_EQ(db.record(0).artistText(), "Abba");
    ASSERT_TRUE(commit(db, {{"9.mp3", "Nine"}}));
    SongDatabase after(data_.string());
    EXPECT_EQ(after.load(), SongDatabase::LoadResult::Loaded);
    EXPECT_EQ(after.count(), 1);
  }
  // In the order in which libraryFiles() returns the contents, since the tests pair names_[i] with
  // newFiles_[i]. The database must stay first: the rename test takes the index files from 1 on.
  const std::vector<std::string> names_ = {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"};
  std::vector<std::string> oldFiles_, newFiles_;
};

TEST_F(CrashTest, AfterTheTemporaryFilesBeforeAnyRename) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    writeFile(file(names_[i] + std::string(AtomicFileSet::kTempSuffix)), newFiles_[i]);
  expectOldLibrary(SongDatabase::LoadResult::Loaded);
}

// The new index files hold three entries each and the old Data.sdb two records, so the load must
// reject them and rebuild from the old records.
TEST_F(CrashTest, AfterTheIndexRenamesBeforeTheDatabaseRename) {
  for (std::size_t i = 1; i < names_.size(); ++i) writeFile(file(names_[i]), newFiles_[i]);
  writeFile(file(names_[0] + std::string(AtomicFileSet::kTempSuffix)), newFiles_[0]);
  expectOldLibrary(SongDatabase::LoadResult::IndexesMissing);
}

// One foreign index file among three good ones is enough for IndexesMissing.
TEST_F(CrashTest, AfterSomeIndexRenames) {
  writeFile(file("a.sdx"), newFiles_[1]);
  expectOldLibrary(SongDatabase::LoadResult::IndexesMissing);
}

using BackupTest = LibraryTest;

TEST_F(BackupTest, EachCommitKeepsTheLibraryItReplaces) {
  writeLibrary({{"1.mp3", "Abba"}, {"2.mp3", "Blur"}});
  SongDatabase db(data_.string());
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  ASSERT_TRUE(db.setCuePosition(1, 500));  // an in-place write before the next commit
  // Read after the cue was set, so the backup is expected to hold the 500 as well.
  const std::vector<std::string> replaced = libraryFiles();
  ASSERT_TRUE(commit(db, {{"3.mp3", "Cake"}}));  // the drive with songs 1 and 2 was gone

  const std::filesystem::path backup = db.backupFolder();
  std::vector<std::string> kept;
  for (const char* name : {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"}) kept.push_back(readFile(backup / name));
  EXPECT_EQ(kept, replaced);

  // Bringing it back: the five files copied into the data folder.
  SongDatabase restored(backup.string());
  EXPECT_EQ(restored.load(), SongDatabase::LoadResult::Loaded);
  ASSERT_EQ(restored.count(), 2);
  EXPECT_EQ(restored.record(1).cuePosition, 500);

  // One generation: the next commit replaces the backup; in-place writes after a commit
  // go to the new file only.
  ASSERT_TRUE(db.setCuePosition(0, 9));
  ASSERT_TRUE(commit(db, {{"3.mp3", "Cake"}, {"4.mp3", "Dido"}}));
  // The backup now holds the library of the first commit, Cake alone with its cue of 9; songs 1
  // and 2 are gone from it.
  SongDatabase second(backup.string());
  EXPECT_EQ(second.load(), SongDatabase::LoadResult::Loaded);
  ASSERT_EQ(second.count(), 1);
  EXPECT_EQ(second.record(0).cuePosition, 9);
}

}  // namespace
}  // namespace libtest

namespace libtest {
namespace {

// Sorting happens in memory and leaves the file's order c, a, b alone, so a record's number and
// its place in the file differ, and an in-place write has to translate one into the other.
TEST_F(LibraryTest, RecordsOutOfPathOrderAreSortedAndWrittenInTheirOwnPlace) {
  const std::string sdb = le32(1) + le32(3) + recordBytes({"/m/c.mp3", "C"}) + recordBytes({"/m/a.mp3", "A"}) +
                          recordBytes({"/m/b.mp3", "B"});
  writeFile(file("Data.sdb"), sdb);
  SongDatabase db(data_.string());
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::IndexesMissing);
  ASSERT_TRUE(db.rebuildIndexes());
  EXPECT_EQ(db.record(0).pathText(), "/m/a.mp3");
  EXPECT_EQ(db.record(2).pathText(), "/m/c.mp3");
  for (const char* path : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}) EXPECT_TRUE(db.containsPath(path)) << path;
  // The cue of /m/a.mp3 lands in its record, the second of the file.
  ASSERT_TRUE(db.setCuePosition(0, 321));
  std::string expected = sdb;
  // The header takes 8 bytes, the first record 360, and the cue lies 348 bytes into a record:
  // offset 716. Comparing the whole file shows that no other byte changed.
  expected.replace(8 + 360 + 348, 4, le32(321));
  EXPECT_EQ(readFile(file("Data.sdb")), expected);
}

}  // namespace
}  // namespace libtest
