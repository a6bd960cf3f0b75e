// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The start-up's load (loadInBackground: the files mapped and shown at once, the checks on
// other threads) against the waiting load (load(), then rebuildIndexes() when it reports
// the indexes missing): once the checks are applied, what the library gives and what the
// next write puts into the files are the same, for sound and for damaged files.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LibraryFixture.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

const char* const kFiles[] = {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"};

std::string recordBytes(const SongRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

// The five files of a library folder (a missing one reads as "").
std::vector<std::string> filesOf(const std::filesystem::path& folder) {
  std::vector<std::string> bytes;
  for (const char* name : kFiles)
    bytes.push_back(std::filesystem::exists(folder / name) ? readFile(folder / name) : std::string("<missing>"));
  return bytes;
}

// Everything a view or a search box reads from a library.
struct Shown {
  int count = 0;
  std::vector<std::string> records;              // every record, all 360 bytes
  std::vector<std::vector<int>> recordsAt;       // per sort key, recordNumberAt(-1 .. count)
  std::vector<std::vector<int>> finds;           // per find: {position, current}
  int current = 0;
  bool operator==(const Shown&) const = default;
};

Shown shown(LibraryView& view) {
  const SongDatabase& db = view.store();
  Shown s;
  s.count = db.count();
  for (int n = 0; n < db.count(); ++n) s.records.push_back(recordBytes(db.record(n)));
  for (const char* key : {"Artist", "Songname", "Genre", "Year", "Path"}) {
    view.setSortKey(key);
    std::vector<int> at;
    for (int p = -1; p <= db.count(); ++p) at.push_back(view.recordNumberAt(p));
    s.recordsAt.push_back(at);
  }
  for (const char* key : {"", "B", "m", "Zz"}) {
    s.finds.push_back({view.findArtist(key), view.current()});
    s.finds.push_back({view.findSongname(key), view.current()});
    s.finds.push_back({view.findGenre(key), view.current()});
    s.finds.push_back({view.findYear(key), view.current()});
  }
  s.current = view.current();
  return s;
}

// What every reader may do before the checks are applied: each record number from an
// index names a record, and no text runs past its field.
void expectSafeUnchecked(LibraryView& view) {
  const SongDatabase& db = view.store();
  for (const char* key : {"Artist", "Songname", "Genre", "Year", "Path"}) {
    view.setSortKey(key);
    for (int p = -1; p <= db.count(); ++p) {
      const int n = view.recordNumberAt(p);
      EXPECT_TRUE(n == 0 || (n > 0 && n < db.count())) << key << " " << p;
      const SongRecord& r = db.record(n);
      EXPECT_LE(r.artistText().size(), sizeof r.artist);
      EXPECT_LE(r.pathText().size(), sizeof r.path);
    }
  }
  view.findArtist("M");
  EXPECT_TRUE(view.current() >= 0 && (view.current() < db.count() || view.current() == 0));
  const SongRecord copy = view.copyCurrent();  // what a deck or the playlist takes: sound
  EXPECT_EQ(copy.path[sizeof copy.path - 1], '\0');
  EXPECT_EQ(copy.reserved1 | copy.reserved2 | copy.reserved3 | copy.reserved4, 0);
}

struct StartRow {
  std::string name;
  // Changes the five files of a sound library of kSongs (Data.sdb first).
  void (*damage)(std::vector<std::string>& files);
};

const std::vector<Song> kSongs = {{"/m/a.mp3", "Moe", "Blue", "Pop", "1995", 500},
                                  {"/m/b.mp3", "Ann", "Mint", "Ska", "2001"},
                                  {"/m/c.mp3", "Zed", "Apple", "Dub", "1990", 7},
                                  {"/m/d.mp3", "Bob", "Zeta", "Pop", ""}};

void setNumber(std::string& bytes, std::size_t at, std::int32_t n) { bytes.replace(at, 4, le32(n)); }
constexpr std::size_t kRecord = 8;   // offset of record 0 in Data.sdb
constexpr std::size_t kSize = 360;   // of a record

class BackgroundLoadTable : public LibraryTest, public ::testing::WithParamInterface<StartRow> {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    writeLibrary(kSongs);
    std::vector<std::string> files = libraryFiles();
    GetParam().damage(files);
    for (const char* side : {"waiting", "background"}) {
      const std::filesystem::path folder = root_ / side;
      std::filesystem::create_directory(folder);
      for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] != "<missing>") writeFile(folder / kFiles[i], files[i]);
    }
  }
  std::string folder(const char* side) const { return (root_ / side).string(); }
};

TEST_P(BackgroundLoadTable, ShowsAndWritesWhatTheWaitingLoadDoes) {
  SongDatabase waiting(folder("waiting"));
  LibraryView waitingView(waiting);
  if (waiting.load() == SongDatabase::LoadResult::IndexesMissing) waiting.rebuildIndexes();

  std::atomic<int> calls{0};
  SongDatabase background(folder("background"));
  LibraryView backgroundView(background);
  if (background.loadInBackground([&calls] { ++calls; }) == SongDatabase::LoadResult::IndexesMissing) background.rebuildIndexes();
  EXPECT_EQ(background.count(), waiting.count());
  expectSafeUnchecked(backgroundView);
  backgroundView.setCurrent(0);
  waitingView.setCurrent(0);
  backgroundView.setSortKey("None");
  waitingView.setSortKey("None");
  while (calls.load() == 0) std::this_thread::yield();  // the checks end by themselves
  background.finishChecks();
  EXPECT_FALSE(background.checksPending());
  EXPECT_FALSE(background.finishChecks());  // once
  EXPECT_EQ(calls.load(), 1);

  EXPECT_EQ(shown(backgroundView), shown(waitingView));
  EXPECT_EQ(filesOf(folder("background")), filesOf(folder("waiting")));
  // The next writes: a cue point in place, then a scan's commit of every record.
  const bool written = waiting.setCuePosition(1, 4321);
  EXPECT_EQ(written, waiting.count() > 1);
  EXPECT_EQ(background.setCuePosition(1, 4321), written);
  EXPECT_EQ(background.record(1).cuePosition, written ? 4321 : 0);
  EXPECT_EQ(filesOf(folder("background")), filesOf(folder("waiting")));
  for (SongDatabase* db : {&waiting, &background}) {
    db->clearWorkingList();
    for (int n = 0; n < db->count(); ++n) db->addToWorkingList(db->record(n));
    db->commitWorkingList();
    db->sortIndexes();
    ASSERT_TRUE(db->rewriteFiles());
  }
  EXPECT_EQ(filesOf(folder("background")), filesOf(folder("waiting")));
  EXPECT_EQ(shown(backgroundView), shown(waitingView));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BackgroundLoadTable,
    ::testing::Values(
        StartRow{"sound", [](std::vector<std::string>&) {}},
        StartRow{"short_file", [](std::vector<std::string>& f) { f[0].resize(f[0].size() - 100); }},
        StartRow{"header_only", [](std::vector<std::string>& f) { f[0].resize(8); }},
        StartRow{"wrong_count", [](std::vector<std::string>& f) { setNumber(f[0], 4, 77); }},
        StartRow{"unterminated_texts",
                 [](std::vector<std::string>& f) {
                   f[0].replace(kRecord + kSize, 84, std::string(84, 'x'));         // artist .. year of record 1
                   f[0].replace(kRecord + 2 * kSize + 84, 260, std::string(260, 'q'));  // path of record 2
                 }},
        StartRow{"reserved_words_and_wild_cue",
                 [](std::vector<std::string>& f) {
                   setNumber(f[0], kRecord + 64, 9);                 // reserved1 of record 0
                   setNumber(f[0], kRecord + 3 * kSize + 356, -4);   // reserved4 of record 3
                   setNumber(f[0], kRecord + 2 * kSize + 348, -20);  // a cue below 0
                 }},
        StartRow{"records_out_of_path_order",
                 [](std::vector<std::string>& f) {
                   const std::string first = f[0].substr(kRecord, kSize);
                   f[0].replace(kRecord, kSize, f[0].substr(kRecord + 2 * kSize, kSize));
                   f[0].replace(kRecord + 2 * kSize, kSize, first);
                 }},
        StartRow{"index_number_out_of_range", [](std::vector<std::string>& f) { setNumber(f[1], 36, 4); }},
        StartRow{"index_number_negative", [](std::vector<std::string>& f) { setNumber(f[3], 16, -1); }},
        StartRow{"index_number_twice",
                 [](std::vector<std::string>& f) { f[2].replace(36, 4, f[2].substr(0, 4)); }},
        StartRow{"index_out_of_text_order", [](std::vector<std::string>& f) { f[1].replace(4, 3, "Zzz"); }},
        StartRow{"index_text_unterminated",
                 [](std::vector<std::string>& f) { f[4].replace(3 * 12 + 4, 5, std::string(5, '9')); }},
        StartRow{"index_of_the_wrong_size", [](std::vector<std::string>& f) { f[4].resize(f[4].size() - 12); }},
        StartRow{"index_missing", [](std::vector<std::string>& f) { f[2] = "<missing>"; }}),
    [](const auto& row) { return row.param.name; });

using BackgroundLoadTest = LibraryTest;

// A write right after the start-up's load waits for the checks and acts on their outcome:
// the files then hold what the waiting load and the same write give.
TEST_F(BackgroundLoadTest, AWriteRightAfterTheLoadWaitsForTheChecks) {
  writeLibrary(kSongs);
  std::vector<std::string> files = libraryFiles();
  // Out of path order (records 0 and 3 swapped) and a record to repair.
  const std::string first = files[0].substr(kRecord, kSize);
  files[0].replace(kRecord, kSize, files[0].substr(kRecord + 3 * kSize, kSize));
  files[0].replace(kRecord + 3 * kSize, kSize, first);
  setNumber(files[0], kRecord + kSize + 352, 5);  // reserved3 of the file's record 1
  for (const char* side : {"waiting", "background"}) {
    std::filesystem::create_directory(root_ / side);
    for (std::size_t i = 0; i < files.size(); ++i) writeFile(root_ / side / kFiles[i], files[i]);
  }
  SongDatabase waiting((root_ / "waiting").string());
  LibraryView waitingView(waiting);
  ASSERT_EQ(waiting.load(), SongDatabase::LoadResult::Loaded);
  ASSERT_TRUE(waiting.setCuePositionOfPath("/m/a.mp3", 999));
  ASSERT_TRUE(waiting.setCuePosition(2, 1234));

  SongDatabase background((root_ / "background").string());
  LibraryView backgroundView(background);
  ASSERT_EQ(background.loadInBackground(nullptr), SongDatabase::LoadResult::Loaded);
  backgroundView.setCurrent(3);  // the file's record 3: /m/a.mp3, number 0 once sorted
  EXPECT_EQ(backgroundView.copyCurrent().pathText(), "/m/a.mp3");
  ASSERT_TRUE(background.setCuePositionOfPath("/m/a.mp3", 999));
  EXPECT_FALSE(background.checksPending());
  ASSERT_TRUE(background.setCuePosition(2, 1234));
  EXPECT_EQ(backgroundView.copyCurrent().pathText(), "/m/a.mp3");  // the current song stayed
  EXPECT_EQ(backgroundView.current(), 0);
  EXPECT_EQ(filesOf(root_ / "background"), filesOf(root_ / "waiting"));
  EXPECT_EQ(background.record(0).cuePosition, 999);
  EXPECT_EQ(background.record(2).cuePosition, 1234);
  EXPECT_TRUE(background.finishChecks());  // the rows are renumbered: the view must follow
  EXPECT_EQ(shown(backgroundView), shown(waitingView));
}

// A given order (the song list's analysis columns) set before the checks sorted the
// records keeps each of its songs in its place under the songs' new numbers.
TEST_F(BackgroundLoadTest, AGivenOrderFollowsTheChecksRenumbering) {
  writeLibrary(kSongs);
  std::vector<std::string> files = libraryFiles();
  const std::string first = files[0].substr(kRecord, kSize);  // records 0 and 3 swapped
  files[0].replace(kRecord, kSize, files[0].substr(kRecord + 3 * kSize, kSize));
  files[0].replace(kRecord + 3 * kSize, kSize, first);
  for (std::size_t i = 0; i < files.size(); ++i) writeFile(file(kFiles[i]), files[i]);
  SongDatabase db(data_.string());
  LibraryView view(db);
  ASSERT_EQ(db.loadInBackground(nullptr), SongDatabase::LoadResult::Loaded);
  view.setGivenOrder("Loudness", {3, 1, 2, 0});
  std::vector<std::string> before;
  for (int p = 0; p < 4; ++p) before.emplace_back(db.record(view.recordNumberAt(p)).pathText());
  EXPECT_EQ(before.front(), "/m/a.mp3");  // the file's record 3
  db.finishChecks();
  for (int p = 0; p < 4; ++p) EXPECT_EQ(db.record(view.recordNumberAt(p)).pathText(), before[static_cast<std::size_t>(p)]) << p;
  EXPECT_EQ(view.recordNumberAt(0), 0);  // /m/a.mp3 is record 0 once sorted
  EXPECT_EQ(view.givenPosition(0), 0);
}

// The library stays as loaded when its files are replaced by a rename meanwhile.
TEST_F(BackgroundLoadTest, FilesReplacedWhileMappedLeaveTheLibraryAsLoaded) {
  writeLibrary(kSongs);
  SongDatabase db(data_.string());
  LibraryView view(db);
  ASSERT_EQ(db.loadInBackground(nullptr), SongDatabase::LoadResult::Loaded);
  const std::filesystem::path other = root_ / "other";
  std::filesystem::create_directory(other);
  {
    SongDatabase writer(other.string());
    writer.load();
    ASSERT_TRUE(commit(writer, {{"/x/only.mp3", "Only"}}));
  }
  for (const char* name : kFiles) std::filesystem::rename(other / name, file(name));
  db.finishChecks();
  ASSERT_EQ(db.count(), 4);
  view.setSortKey("Artist");
  EXPECT_EQ(db.record(view.recordNumberAt(0)).artistText(), "Ann");
  EXPECT_EQ(db.record(3).pathText(), "/m/d.mp3");
}

}  // namespace
}  // namespace libtest
