// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A damaged Data.sdb: every whole record it holds is loaded, and a scan's commit writes
// them all, made sound, together with the new songs. The written file is read back here
// with a reader of its own (header, then 360-byte records at 8 + n*360), not the
// library's loader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LibraryBuilder.h"
#include "SongTree.h"
#include "library/SongDatabase.h"
#include "library/scan/LibraryScanner.h"
#include "library/scan/ScanSession.h"

namespace {

// Builds a library file from raw bytes, damages it as each table row asks, and sends it through
// load, scan and commit. The offsets here serve both directions: recordBytes places fields by
// them, and readLibraryFile picks the same fields out of the committed file. What the test expects
// therefore rests on the byte layout rather than on the struct the library uses. The path field
// ends at 84 + 260 = 344, exactly where the second reserved word begins.
constexpr std::size_t kRecordSize = 360;
constexpr std::size_t kPathAt = 84;
constexpr std::size_t kPathWidth = 260;
constexpr std::size_t kCueAt = 348;
constexpr std::size_t kWordsAt[] = {64, 344, 352, 356};  // the reserved words
constexpr std::int32_t kLongestCue = 36000000;            // 100 hours in centiseconds

// Copies the bytes instead of casting the pointer, since a string gives no alignment guarantee.
// The caller must ensure that at + 4 lies within bytes.
std::int32_t int32At(const std::string& bytes, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The path text of a record's bytes: up to its first NUL, at most 259 bytes.
std::string pathOf(const std::string& record) {
  const std::string field = record.substr(kPathAt, kPathWidth - 1);
  // Without a NUL, find returns npos and substr keeps all 259 bytes, which random data can bring
  // about.
  return field.substr(0, field.find('\0'));
}

// Each replace swaps a range for one of equal length, so the record stays 360 bytes; path must fit
// its field for that to hold.
std::string recordBytes(const std::string& path, std::int32_t cue, std::int32_t words) {
  std::string r(kRecordSize, '\0');
  r.replace(0, 6, "Artist");
  r.replace(kPathAt, path.size(), path);
  r.replace(kCueAt, 4, le32(cue));
  for (const std::size_t at : kWordsAt) r.replace(at, 4, le32(words));
  return r;
}

struct WrittenRecord {
  std::string path;
  std::int32_t cue;
  std::vector<std::int32_t> words;
};

// The header's count and the number of records that fit the file size are kept apart, so the test
// can catch a header that disagrees with its data.
struct WrittenLibrary {
  std::int32_t count = 0;
  std::size_t wholeRecords = 0;
  std::size_t tailBytes = 0;
  std::vector<WrittenRecord> records;
};

WrittenLibrary readLibraryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WrittenLibrary library;
  if (bytes.size() < 8) return library;
  library.count = int32At(bytes, 4);
  // For example, 2168 bytes give (2168 - 8) / 360 = 6 whole records and no tail.
  library.wholeRecords = (bytes.size() - 8) / kRecordSize;
  library.tailBytes = (bytes.size() - 8) % kRecordSize;
  for (std::size_t n = 0; n < library.wholeRecords; ++n) {
    const std::string record = bytes.substr(8 + n * kRecordSize, kRecordSize);
    WrittenRecord r{pathOf(record), int32At(record, kCueAt), {}};
    for (const std::size_t at : kWordsAt) r.words.push_back(int32At(record, at));
    library.records.push_back(r);
  }
  return library;
}

struct DamageRow {
  const char* name;
  std::int32_t count;     // the header's count
  bool tornTail;          // a partial record after the last whole one
  bool randomRecord;      // record 2 overwritten with random bytes
  bool wildWords;         // record 1 with reserved words and a cue no song reaches
};

class DamagedLibrary : public ::testing::TestWithParam<DamageRow> {};

TEST_P(DamagedLibrary, EveryWholeRecordLoadsAndTheNextScanWritesThemAllSound) {
  const DamageRow& row = GetParam();
  SongTree music;
  music.writeSong("new/one.mp3", {"New", "One", "Pop", "2001"});
  music.writeSong("new/two.mp3", {"New", "Two", "Pop", "2002"});
  SongTree data;
  data.makeFolder("Data");

  std::vector<std::string> records = {recordBytes("/lib/a.mp3", 500, 0), recordBytes("/lib/b.mp3", 500, 0),
                                      recordBytes("/lib/c.mp3", 500, 0), recordBytes("/lib/d.mp3", 500, 0)};
  // The cue 1831842253 is far above kLongestCue, and all four reserved words become nonzero.
  if (row.wildWords) records[1] = recordBytes("/lib/b.mp3", 1831842253, 0x5a5a5a5a);
  if (row.randomRecord) {
    std::mt19937 random(13);
    for (char& c : records[2]) c = static_cast<char>(random());
  }
  // Taken after the damage, so the random record is expected under whatever path its bytes now
  // spell.
  std::set<std::string> expectedPaths;
  for (const std::string& r : records) expectedPaths.insert(pathOf(r));
  std::string file = le32(1) + le32(row.count);
  for (const std::string& r : records) file += r;
  // The 200 bytes kept include the complete path, which starts at 84, yet the count of 4 below
  // requires that this record is not loaded.
  if (row.tornTail) file += recordBytes("/lib/e.mp3", 0, 0).substr(0, 200);
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // load.
  std::ofstream(data.path("Data/Data.sdb"), std::ios::binary) << file;

  {
    // The inner block destroys the database, scanner and session before the file is read back.
    SongDatabase db(data.path("Data"));
    db.load();
    ASSERT_EQ(db.count(), 4);
    for (int n = 0; n < db.count(); ++n) EXPECT_TRUE(expectedPaths.count(std::string(db.record(n).pathText()))) << n;
    ScanSession session(db);
    LibraryScanner scanner(db, {});
    // Only the music folder is scanned, and no entries are removed, so the /lib records stay
    // although no such files were made.
    session.addNewSongs(scanner.scan({music.root()}));
    ASSERT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::Written);
  }

  const WrittenLibrary written = readLibraryFile(data.path("Data/Data.sdb"));
  // Four records from the damaged file plus the two scanned songs.
  EXPECT_EQ(written.count, 6);
  EXPECT_EQ(written.wholeRecords, 6u);
  EXPECT_EQ(written.tailBytes, 0u);
  expectedPaths.insert(music.path("new/one.mp3"));
  expectedPaths.insert(music.path("new/two.mp3"));
  std::set<std::string> paths;
  for (const WrittenRecord& r : written.records) {
    paths.insert(r.path);
    EXPECT_EQ(r.words, (std::vector<std::int32_t>{0, 0, 0, 0})) << r.path;
    EXPECT_GE(r.cue, 0) << r.path;
    EXPECT_LE(r.cue, kLongestCue) << r.path;
    if (r.path == "/lib/a.mp3" || r.path == "/lib/d.mp3") {
      EXPECT_EQ(r.cue, 500);
    } else if (r.path == "/lib/b.mp3") {
      // An impossible cue must become 0, not be clamped to the limit.
      EXPECT_EQ(r.cue, row.wildWords ? 0 : 500);
    }
  }
  // A set hides duplicates, but six records with six distinct paths leave no room for one.
  EXPECT_EQ(paths, expectedPaths);
}

// Four whole records are on file in every row, whatever count the header claims.
INSTANTIATE_TEST_SUITE_P(Rows, DamagedLibrary,
                         ::testing::Values(DamageRow{"negative_count", -3, false, false, false},
                                           DamageRow{"zero_count", 0, false, false, false},
                                           DamageRow{"count_too_large", 1000000, false, false, false},
                                           DamageRow{"count_too_small", 1, false, false, false},
                                           DamageRow{"torn_last_record", 5, true, false, false},
                                           DamageRow{"random_bytes_over_one_record", 4, false, true, false},
                                           DamageRow{"wild_reserved_words_and_cue", 4, false, false, true},
                                           DamageRow{"everything_at_once", INT32_MIN, true, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
