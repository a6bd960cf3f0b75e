// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The scanner core: which entries the walk takes, what it leaves alone, the removal test,
// the commit and cancelling a walk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SongTree.h"
#include "library/SongDatabase.h"
#include "library/scan/LibraryScanner.h"
#include "library/scan/Mp3Name.h"
#include "library/scan/ScanSession.h"
#include "library/scan/VolumeRoots.h"

namespace {

// Copies each path out and sorts the copies by byte value, so a comparison does not depend on the
// order in which the file system lists a folder.
std::vector<std::string> foundPaths(const std::vector<SongRecord>& records) {
  std::vector<std::string> paths;
  for (const SongRecord& r : records) paths.emplace_back(r.pathText());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Each call builds a scanner of its own, so no cancel or progress count carries over from an
// earlier walk. The excluded paths are full paths, not names relative to the tree.
std::vector<std::string> scanTree(const SongDatabase& db, const SongTree& tree,
                                  std::vector<std::string> excluded = {}) {
  LibraryScanner scanner(db, std::move(excluded));
  return foundPaths(scanner.scan({tree.root()}));
}

// Music and library files live in two separate trees, so the scanned root never contains the
// library's own files. dataFolder is initialised from data and must stay declared after it.
struct LibraryFixture : ::testing::Test {
  SongTree music;
  SongTree data;
  std::string dataFolder = data.path("Data");

  // Commits one scan of the music tree into the library in dataFolder.
  void scanAndCommit() {
    // The library is read from disk afresh on each call, so a second call sees what the first one
    // committed, and a test that then loads its own SongDatabase checks what reached the files.
    SongDatabase db(dataFolder);
    db.load();
    ScanSession session(db);
    LibraryScanner scanner(db, {});
    session.addNewSongs(scanner.scan({music.root()}));
    // Written is expected even when the scan brought nothing new, as long as the library holds
    // songs. A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::Written);
  }
};

}  // namespace

TEST(Mp3Name, TheExactExtensionRule) {
  struct Row {
    const char* name;
    bool taken;
  };
  // Only the last four characters decide, the dot included: ".mp3" needs nothing before the dot,
  // "mp3" lacks the dot, and "song.mp3.bak" ends in something else.
  const Row rows[] = {
      {"a.mp3", true},   {"a.Mp3", true},  {"a.mP3", true},        {"a.MP3", true},
      {"a.mp3x", false}, {"a.mp", false},  {"a.mp4", false},       {"song.mp3.bak", false},
      {"mp3", false},    {".mp3", true},   {"a.m p3", false},      {"x.tar.mp3", true},
  };
  for (const Row& row : rows) EXPECT_EQ(hasMp3Extension(row.name), row.taken) << row.name;
}

TEST(LibraryScanner, WalkRules) {
  SongTree tree;
  struct Row {
    const char* file;
    bool found;
  };
  // The relative part alone has 120 + 1 + 120 + 1 + 23 = 265 bytes, so it is over the limit
  // wherever the tree lies, while each single name stays short enough to be created. The string
  // must outlive rows, which keeps only a pointer to its characters.
  const std::string tooLong = std::string(120, 'd') + "/" + std::string(120, 'e') + "/far-too-long-a-path.mp3";
  const Row rows[] = {
      {"top.mp3", true},
      {"Album/Song.MP3", true},
      {"Album/song.mp3.bak", false},
      {"Album/cover.mp4", false},
      {".hidden/inside.mp3", true},            // hidden folders are entered
      {"a/b/c/d/deep.mP3", true},              // depth first, no limit
      {"pseudo/never.mp3", false},             // a pseudo file system's mount point
      {tooLong.c_str(), false},                // longer than 259 bytes
  };
  for (const Row& row : rows) tree.writeSong(row.file, {"A", "T", "G", "1999"});
  tree.link("Album", "Album/loop");          // a symbolic-link loop
  tree.link("a", "linked-folder");           // a link to a folder is not entered
  std::filesystem::create_symlink(tree.path("top.mp3"), tree.path("alias.mp3"));  // link to a file: a song
  ASSERT_EQ(::mkfifo(tree.path("pipe.mp3").c_str(), 0600), 0);                  // never opened

  // Nothing was ever committed to this folder, so no song is known and every file the walk takes
  // is reported as new.
  SongDatabase db(tree.path("Data"));
  db.load();
  std::vector<std::string> expected;
  for (const Row& row : rows)
    if (row.found) expected.push_back(tree.path(row.file));
  // The link is expected under its own path, beside top.mp3 to which it points: the walk neither
  // resolves the path nor merges the two.
  expected.push_back(tree.path("alias.mp3"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(scanTree(db, tree, {tree.path("pseudo")}), expected);
}

TEST(LibraryScanner, NewSongGetsItsTagOrItsFileName) {
  SongTree tree;
  tree.writeSong("tagged.mp3", {"Abba", "Waterloo", "Pop", "1974"});
  tree.writeUntagged("untagged.mp3");
  SongDatabase db(tree.path("Data"));
  db.load();
  LibraryScanner scanner(db, {});
  std::vector<SongRecord> found = scanner.scan({tree.root()});
  ASSERT_EQ(found.size(), 2u);
  // After sorting by path, "tagged.mp3" is at 0 and "untagged.mp3" at 1, which the checks below
  // rely on.
  std::sort(found.begin(), found.end(),
            [](const SongRecord& a, const SongRecord& b) { return a.pathText() < b.pathText(); });
  EXPECT_EQ(found[0].artistText(), "Abba");
  EXPECT_EQ(found[0].songnameText(), "Waterloo");
  EXPECT_EQ(found[0].genreText(), "Pop");
  EXPECT_EQ(found[0].yearText(), "1974");
  // Without a tag the artist text is the bare file name with its extension, not the whole path.
  EXPECT_EQ(found[1].artistText(), "untagged.mp3");
  EXPECT_EQ(found[1].pathText(), tree.path("untagged.mp3"));
  EXPECT_EQ(scanner.progress().songs, 2u);
}

TEST_F(LibraryFixture, TwoNewFilesEndInPathOrder) {
  music.writeSong("b.mp3", {"B", "", "", ""});
  music.writeSong("A.mp3", {"A", "", "", ""});
  scanAndCommit();
  SongDatabase db(dataFolder);
  db.load();
  ASSERT_EQ(db.count(), 2);
  EXPECT_EQ(db.record(0).pathText(), music.path("A.mp3"));
  EXPECT_EQ(db.record(1).pathText(), music.path("b.mp3"));
}

TEST_F(LibraryFixture, KnownFileKeepsItsStoredTexts) {
  music.writeSong("song.mp3", {"Old Artist", "Old Title", "Rock", "1980"});
  scanAndCommit();
  // The file's tag changes but its path does not, and the path is what makes it a known song.
  // other.mp3 gives the second commit a new record to merge in beside the old one.
  music.writeSong("song.mp3", {"New Artist", "New Title", "Jazz", "2001"});
  music.writeSong("other.mp3", {"Other", "", "", ""});
  scanAndCommit();
  SongDatabase db(dataFolder);
  db.load();
  ASSERT_EQ(db.count(), 2);
  const int n = db.findPath(music.path("song.mp3"));
  // A negative number would not be a valid record index, so the test must stop here before using
  // it.
  ASSERT_GE(n, 0);
  EXPECT_EQ(db.record(n).artistText(), "Old Artist");
  EXPECT_EQ(db.record(n).songnameText(), "Old Title");
  EXPECT_EQ(db.record(n).genreText(), "Rock");
  EXPECT_EQ(db.record(n).yearText(), "1980");
}

// This needs a file system that tells upper from lower case; elsewhere the second write would
// replace the first file. The second scan shows that both paths are recognised as known and
// neither is added again.
TEST_F(LibraryFixture, NamesDifferingOnlyInCaseAreTwoSongsAndStayTwo) {
  music.writeSong("x.mp3", {"lower", "", "", ""});
  music.writeSong("X.mp3", {"upper", "", "", ""});
  scanAndCommit();
  scanAndCommit();
  SongDatabase db(dataFolder);
  db.load();
  EXPECT_EQ(db.count(), 2);
}

TEST_F(LibraryFixture, RemovalDropsMissingSongs) {
  music.writeSong("keep.mp3", {"K", "", "", ""});
  music.writeSong("gone.mp3", {"G", "", "", ""});
  scanAndCommit();
  std::filesystem::remove(music.path("gone.mp3"));
  SongDatabase db(dataFolder);
  db.load();
  ScanSession session(db);
  LibraryScanner scanner(db, {});
  // findMissing answers with positions in the list it was given, and removeEntries takes them as
  // positions in the working list, so that list must not change between the two calls.
  session.removeEntries(scanner.findMissing(session.workingPaths()));
  ASSERT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::Written);
  ASSERT_EQ(db.count(), 1);
  EXPECT_EQ(db.record(0).pathText(), music.path("keep.mp3"));
}

TEST_F(LibraryFixture, RemovalWithEveryFileMissingWritesNothing) {
  music.writeSong("one.mp3", {"1", "", "", ""});
  music.writeSong("two.mp3", {"2", "", "", ""});
  scanAndCommit();
  const std::string before = SongTree::readAll(dataFolder + "/Data.sdb");
  std::filesystem::remove(music.path("one.mp3"));
  std::filesystem::remove(music.path("two.mp3"));
  SongDatabase db(dataFolder);
  db.load();
  ScanSession session(db);
  LibraryScanner scanner(db, {});
  // Both songs are gone, so the positions are 0 and 1, the whole working list.
  const std::vector<std::size_t> missing = scanner.findMissing(session.workingPaths());
  EXPECT_EQ(missing, (std::vector<std::size_t>{0, 1}));
  session.removeEntries(missing);
  // Removal empties only the working list. The commit refuses an empty list, so the loaded records
  // and the file on disk both stay as they were.
  EXPECT_EQ(db.workingListSize(), 0u);
  EXPECT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::NothingToCommit);
  EXPECT_EQ(db.count(), 2);
  EXPECT_EQ(SongTree::readAll(dataFolder + "/Data.sdb"), before);
}

TEST_F(LibraryFixture, CommitShowsItsThreeStepsInOrder) {
  music.writeSong("a.mp3", {"A", "", "", ""});
  SongDatabase db(dataFolder);
  db.load();
  ScanSession session(db);
  LibraryScanner scanner(db, {});
  session.addNewSongs(scanner.scan({music.root()}));
  using Step = ScanSession::CommitStep;
  std::vector<Step> shown;
  session.commit([&](Step step) { shown.push_back(step); });
  EXPECT_EQ(shown, (std::vector<Step>{Step::BuildIndexes, Step::Sort, Step::WriteFiles}));
}

TEST_F(LibraryFixture, EmptyLibraryAndNoSongFoundWritesNothing) {
  // The content is that of an untagged song; only the extension keeps it out of the scan.
  music.writeUntagged("readme.txt");
  SongDatabase db(dataFolder);
  db.load();
  ScanSession session(db);
  LibraryScanner scanner(db, {});
  session.addNewSongs(scanner.scan({music.root()}));
  std::vector<ScanSession::CommitStep> shown;
  EXPECT_EQ(session.commit([&](ScanSession::CommitStep step) { shown.push_back(step); }),
            ScanSession::CommitResult::NothingToCommit);
  // The callback was not called at all: that there is nothing to commit is settled before the
  // first step is announced.
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(SongTree::readAll(dataFolder + "/Data.sdb"), "");
}

TEST(LibraryScanner, CancelDuringALargeWalkStopsIt) {
  SongTree tree;
  // The tree must be large enough that the walk is still running when the cancel arrives; with few
  // folders it could finish first and the checks at the end would fail.
  constexpr std::size_t kFolders = 3000;
  for (std::size_t i = 0; i < kFolders; ++i) tree.writeUntagged("f" + std::to_string(i) + "/s.mp3");
  SongDatabase db(tree.path("Data"));
  db.load();
  LibraryScanner scanner(db, {});
  // The worker writes this list and the test reads it only after join, so it needs no lock.
  // Progress and cancel are what both threads use during the walk.
  std::vector<SongRecord> found;
  std::thread worker([&] { found = scanner.scan({tree.root()}); });
  while (scanner.progress().folders < 2) std::this_thread::yield();
  scanner.cancel();
  worker.join();
  EXPECT_TRUE(scanner.isCancelled());
  // A full walk would enter at least 3000 folders and find 3000 songs, one in each, so smaller
  // counts show that it stopped early.
  EXPECT_LT(scanner.progress().folders, kFolders);
  EXPECT_LT(found.size(), kFolders);
}

TEST(VolumeRoots, RealFileSystemsHomeAndMusicInOrder) {
  // The doubled backslash puts the four characters \040 into the table, the octal escape for a
  // space in a mount point. The last row has too few fields to be an entry.
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "server:/music /mnt/nas nfs4 rw 0 0\n"
      "/dev/sda1 /etc/hosts ext4 rw 0 0\n"
      "garbage\n";
  const auto entries = parseMountTable(table);
  // Stands in for the file system: /etc/hosts is a mount point that is a file, so it must not
  // become a root. The lambda captures nothing, which lets the plus sign below turn it into a
  // plain function pointer.
  auto isFolder = [](const std::string& path) { return path != "/etc/hosts"; };
  const auto roots = volumeRoots(entries, "/home/dj", "/home/dj/Music/", +isFolder);
  // The roots come in path order, not table order, and the music folder has lost its trailing
  // slash. /run is in neither list: tmpfs gives no root here, yet is not counted as a pseudo mount
  // point.
  EXPECT_EQ(roots, (std::vector<std::string>{"/", "/home/dj", "/home/dj/Music", "/media/usb stick", "/mnt/nas"}));
  EXPECT_EQ(pseudoMountPoints(entries), (std::vector<std::string>{"/proc", "/sys"}));
}

TEST(VolumeRoots, RemovableAndNetworkVolumesCarryTheirLabels) {
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sdb1 /media/dj/USB\\040STICK vfat rw 0 0\n"
      "server:/music /mnt/nas nfs4 rw 0 0\n"
      "//nas/share /srv/share cifs rw 0 0\n"
      "dj@host:/tunes /mnt/ssh fuse.sshfs rw 0 0\n"
      "/dev/sdc1 /data ext4 rw 0 0\n";
  auto isFolder = [](const std::string&) { return true; };
  // Only /dev/sdb1 has a label here, so the labels expected for the network volumes can come only
  // from the device field of their table rows.
  auto labelOf = [](const std::string& device) { return device == "/dev/sdb1" ? std::string("USB STICK") : std::string(); };
  // The empty music folder adds no root.
  const auto roots = labelledVolumeRoots(parseMountTable(table), "/home/dj", "", +isFolder, +labelOf);
  std::vector<std::pair<std::string, std::string>> shown;
  for (const VolumeRoot& root : roots) shown.emplace_back(root.path, root.label);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"/", ""},
                                                                      {"/data", ""},
                                                                      {"/home/dj", ""},
                                                                      {"/media/dj/USB STICK", "USB STICK"},
                                                                      {"/mnt/nas", "server:/music"},
                                                                      {"/mnt/ssh", "dj@host:/tunes"},
                                                                      {"/srv/share", "//nas/share"}}));
  EXPECT_EQ(decodeLabelName("USB\\x20STICK"), "USB STICK");
  // Exactly two hex digits are read after \x: 2f becomes a slash and the b after it stays a
  // letter. zz is not hexadecimal, so that sequence is kept as it stands.
  EXPECT_EQ(decodeLabelName("a\\x2fb\\xzz"), "a/b\\xzz");
}
