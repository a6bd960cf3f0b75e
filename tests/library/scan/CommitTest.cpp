// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The scan commit as the scan dialog makes it (ScanSession): the five files it writes are
// byte for byte those of the plain serial commit of the same list (a copy of the list in
// list order, stably sorted by path, each index filled and sorted, the files written one
// after the other), and a failure at any one of the five files keeps the old five byte for byte
// and leaves no temporary.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FileTestKit.h"
#include "LibraryBuilder.h"
#include "library/AtomicFileSet.h"
#include "library/SongDatabase.h"
#include "library/SongIndex.h"
#include "library/TextKeySort.h"
#include "library/TextOrder.h"
#include "library/scan/ScanSession.h"

namespace {

namespace fs = std::filesystem;
const char* const kFiles[] = {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"};

// Songs first..first+count-1 of a made-up collection: long shared folder names (paths
// that agree far past sixteen bytes), artists and titles that repeat, and each path four
// times: twice as it is, twice in capitals, so the orders have ties everywhere.
std::vector<SongRecord> songs(int first, int count) {
  std::vector<SongRecord> made;
  for (int i = first; i < first + count; ++i) {
    const std::string artist = "Artist " + std::to_string(i / 4 % 37);
    std::string path = "/home/dj/Music/Collection/" + artist + "/Album " + std::to_string(i / 4 % 5) + "/Track " +
                       std::to_string(i / 4) + ".mp3";
    if (i % 4 >= 2) std::transform(path.begin(), path.end(), path.begin(), ::toupper);
    made.push_back(songRecord(i % 3 == 0 ? "artist " + std::to_string(i % 37) : artist, "Song " + std::to_string(i % 11),
                              i % 2 ? "Pop" : "pop", std::to_string(1990 + i % 7), path));
    made.back().cuePosition = i;
  }
  std::mt19937 random(static_cast<unsigned>(first * 31 + count));
  std::shuffle(made.begin(), made.end(), random);
  return made;
}

template <class Array>
std::string bytesOf(const Array& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(typename Array::value_type));
}

template <class Entry>
std::string sortedIndexBytes(const PlainArray<SongRecord>& records, typename SongIndex<Entry>::Field field) {
  SongIndex<Entry> index;
  index.fill(records, field);
  index.sort();
  return bytesOf(index.entries());
}

// The five files of the plain serial commit of `list` (in list order), by name: the
// records sorted by path, paths equal in the text order in list order.
std::vector<std::string> serialCommit(const std::vector<SongRecord>& list, std::int32_t marker) {
  PlainArray<SongRecord> sorted(list.begin(), list.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SongRecord& a, const SongRecord& b) { return textLess(fieldView(a.path), fieldView(b.path)); });
  const std::int32_t count = static_cast<std::int32_t>(sorted.size());
  return {le32(marker) + le32(count) + bytesOf(sorted), sortedIndexBytes<TextIndexEntry>(sorted, &SongRecord::artist),
          sortedIndexBytes<TextIndexEntry>(sorted, &SongRecord::songname),
          sortedIndexBytes<GenreIndexEntry>(sorted, &SongRecord::genre),
          sortedIndexBytes<YearIndexEntry>(sorted, &SongRecord::year)};
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> bytes;
  for (const char* name : kFiles) bytes.push_back(TempFolder::readFile(folder + "/" + name));
  return bytes;
}

bool holdsTemporary(const std::string& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string().ends_with(AtomicFileSet::kTempSuffix)) return true;
  return false;
}

struct CommitRow {
  const char* name;
  int committed;                      // songs in the library before the scan
  int added;                          // new songs the scan found
  std::vector<std::size_t> removed;   // list positions the removal test found gone
};

class ScanCommit : public ::testing::TestWithParam<CommitRow> {};

TEST_P(ScanCommit, WritesTheFilesOfTheSerialCommitOfTheSameList) {
  const CommitRow& row = GetParam();
  TempFolder folder("commit");
  const std::string data = folder.file("Data");
  ASSERT_EQ(writeLibrary(data, songs(0, row.committed)), "");
  SongDatabase db(data);
  db.load();
  // The list as the dialog makes it, and the same list copied the plain way.
  std::vector<SongRecord> list;
  for (int n = 0; n < db.count(); ++n) list.push_back(db.record(n));
  ScanSession session(db);
  session.removeEntries(row.removed);
  for (auto it = row.removed.rbegin(); it != row.removed.rend(); ++it)
    if (*it < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
  std::vector<SongRecord> added = songs(row.committed, row.added);
  list.insert(list.end(), added.begin(), added.end());
  session.addNewSongs(std::move(added));
  std::vector<ScanSession::CommitStep> steps;
  ASSERT_EQ(session.commit([&steps](ScanSession::CommitStep step) { steps.push_back(step); }),
            ScanSession::CommitResult::Written);
  EXPECT_EQ(steps, (std::vector<ScanSession::CommitStep>{ScanSession::CommitStep::BuildIndexes,
                                                         ScanSession::CommitStep::Sort,
                                                         ScanSession::CommitStep::WriteFiles}));
  EXPECT_EQ(filesIn(data), serialCommit(list, 1));
  // Read back: every index usable as it is, the paths in the text order.
  SongDatabase reread(data);
  ASSERT_EQ(reread.load(), SongDatabase::LoadResult::Loaded);
  ASSERT_EQ(reread.count(), static_cast<int>(list.size()));
  for (int n = 1; n < reread.count(); ++n)
    EXPECT_FALSE(textLess(reread.record(n).pathText(), reread.record(n - 1).pathText()));
  EXPECT_FALSE(holdsTemporary(data));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScanCommit,
    ::testing::Values(CommitRow{"first_scan_into_an_empty_library", 0, 300, {}},
                      CommitRow{"rescan_with_new_songs_among_the_kept_ones", 120, 80, {}},
                      CommitRow{"removals_at_the_start_middle_and_end", 40, 0, {0, 17, 39, 400}},
                      CommitRow{"removals_and_new_songs", 40, 40, {1, 2, 3, 30}},
                      CommitRow{"all_but_one_removed", 6, 0, {0, 1, 2, 4, 5}},
                      CommitRow{"twenty_thousand_songs_with_ties", 12000, 8000, {0, 5, 11999, 12000}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ScanCommitTest, TheSamePathTwiceAndInOtherLetterCaseAreAllKept) {
  TempFolder folder("commit");
  const std::string data = folder.file("Data");
  const std::vector<SongRecord> committed = {songRecord("A", "", "", "", "/m/a.mp3")};
  ASSERT_EQ(writeLibrary(data, committed), "");
  SongDatabase db(data);
  db.load();
  ScanSession session(db);
  const std::vector<SongRecord> found = {songRecord("B", "", "", "", "/M/A.mp3"), songRecord("C", "", "", "", "/m/A.mp3"),
                                         songRecord("D", "", "", "", "/m/a.mp3")};
  session.addNewSongs(found);
  ASSERT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::Written);
  std::vector<SongRecord> list = committed;
  list.insert(list.end(), found.begin(), found.end());
  EXPECT_EQ(filesIn(data), serialCommit(list, 1));
  EXPECT_EQ(db.count(), 4);
}

TEST(ScanCommitTest, ACuePointSetWhileTheScanRunsIsWrittenByTheCommit) {
  TempFolder folder("commit");
  const std::string data = folder.file("Data");
  ASSERT_EQ(writeLibrary(data, songs(0, 3)), "");
  SongDatabase db(data);
  db.load();
  ScanSession session(db);
  const std::string path(db.record(1).pathText());
  ASSERT_TRUE(db.setCuePositionOfPath(path, 4242));  // a deck, while the dialog is open
  session.addNewSongs(songs(3, 2));
  ASSERT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::Written);
  SongDatabase reread(data);
  reread.load();
  ASSERT_GE(reread.findPath(path), 0);
  EXPECT_EQ(reread.record(reread.findPath(path)).cuePosition, 4242);
}

// How one row breaks the write; false when this machine cannot (the row is skipped).
using Breaker = std::function<bool(const std::string& data, SmallDisk* disk)>;

struct FailureRow {
  const char* name;
  std::size_t diskBytes;  // 0: an ordinary folder; else the library lies on a tmpfs this big
  Breaker breakIt;        // after the load, before the commit
  int error;              // the errno the database reports
};

Breaker blocker(const std::string& name) {
  return [name](const std::string& data, SmallDisk*) {
    return fs::create_directory(data + "/" + name + std::string(AtomicFileSet::kTempSuffix));
  };
}

class FailedScanCommit : public ::testing::TestWithParam<FailureRow> {};

TEST_P(FailedScanCommit, KeepsTheOldFilesByteForByteAndNoTemporary) {
  const FailureRow& row = GetParam();
  std::unique_ptr<SmallDisk> disk;
  std::unique_ptr<TempFolder> folder;
  std::string data;
  if (row.diskBytes > 0) {
    disk = std::make_unique<SmallDisk>(row.diskBytes);
    if (!disk->mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    data = disk->path() + "/Data";
  } else {
    folder = std::make_unique<TempFolder>("commit");
    data = folder->file("Data");
  }
  ASSERT_EQ(writeLibrary(data, songs(0, 30)), "");
  const std::vector<std::string> old = filesIn(data);
  SongDatabase db(data);
  ASSERT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  std::vector<std::string> oldRecords;
  for (int n = 0; n < db.count(); ++n) oldRecords.emplace_back(reinterpret_cast<const char*>(&db.record(n)), sizeof(SongRecord));
  ScanSession session(db);
  session.addNewSongs(songs(30, 400));
  if (!row.breakIt(data, disk.get())) GTEST_SKIP() << "this machine cannot break the write so";
  EXPECT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::WriteFailed);
  EXPECT_EQ(db.lastFailure().error, row.error);
  EXPECT_EQ(filesIn(data), old);
  EXPECT_FALSE(holdsTemporary(data));
  // The library in memory is the one last committed.
  ASSERT_EQ(db.count(), 30);
  for (int n = 0; n < db.count(); ++n)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&db.record(n)), sizeof(SongRecord)),
              oldRecords[static_cast<std::size_t>(n)]);
  // The mounts of the read-only and failed-rename rows.
  ::umount2(data.c_str(), MNT_DETACH);
  ::umount2((data + "/a.sdx").c_str(), MNT_DETACH);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FailedScanCommit,
    ::testing::Values(
        FailureRow{"artist_index_cannot_be_created", 0, blocker("a.sdx"), EISDIR},
        FailureRow{"songname_index_cannot_be_created", 0, blocker("s.sdx"), EISDIR},
        FailureRow{"genre_index_cannot_be_created", 0, blocker("g.sdx"), EISDIR},
        FailureRow{"year_index_cannot_be_created", 0, blocker("y.sdx"), EISDIR},
        FailureRow{"records_cannot_be_created", 0, blocker("Data.sdb"), EISDIR},
        // Room for the old library (about 20 kB) and a little more, not for the new one.
        FailureRow{"disk_full", 48 * 1024, [](const std::string&, SmallDisk*) { return true; }, ENOSPC},
        // The data folder turns read-only after the load (a read-only mount of itself).
        FailureRow{"folder_turned_read_only", 0,
                   [](const std::string& data, SmallDisk*) {
                     return ::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                            ::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
                   },
                   EROFS},
        // The first rename fails: a.sdx is a mount point (of itself), which cannot be replaced.
        FailureRow{"first_rename_fails", 0,
                   [](const std::string& data, SmallDisk*) {
                     const std::string target = data + "/a.sdx";
                     return ::mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
                   },
                   EBUSY}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
