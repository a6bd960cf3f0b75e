// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A library that cannot be written: the data folder or Data.sdb on a read-only file system
// (a read-only bind mount in a private mount namespace when the test runs as root, which
// ignores permission bits) or without write bits (any other user). It is shown whole and
// refuses every write before touching a file.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

// Makes a folder or file read-only for this process until the object goes; ok() is false
// where the system allows neither way.
class ReadOnlyPlace {
 public:
  explicit ReadOnlyPlace(const std::filesystem::path& path) : path_(path.string()) {
    if (::geteuid() != 0) {
      const auto perms = std::filesystem::is_directory(path) ? std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_exec
                                                             : std::filesystem::perms::owner_read;
      std::filesystem::permissions(path, perms);
      ok_ = chmodded_ = true;
      return;
    }
    if (!privateMounts()) return;
    if (::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    ok_ = ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyPlace() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (chmodded_) std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  bool ok() const { return ok_; }

 private:
  // This process's own mount table, so that no mount is seen outside the test.
  static bool privateMounts() {
    static const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
  }

  std::string path_;
  bool ok_ = false;
  bool mounted_ = false;
  bool chmodded_ = false;
};

class ReadOnlyLibrary : public LibraryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadOnlyLibrary, IsShownWholeAndRefusesEveryWrite) {
  const std::vector<Song> songs = {{"/m/1.mp3", "Abba"}, {"/m/2.mp3", "Blur"}, {"/m/3.mp3", "Cake"}};
  writeLibrary(songs);
  {
    SongDatabase writable(data_.string());
    EXPECT_FALSE(writable.isReadOnly());
  }
  const std::vector<std::string> before = libraryFiles();
  const std::string target = GetParam();
  ReadOnlyPlace place(target == "folder" ? data_ : file("Data.sdb"));
  if (!place.ok()) GTEST_SKIP() << "no read-only bind mount or write bit to take away here";

  SongDatabase db(data_.string());
  EXPECT_TRUE(db.isReadOnly());
  EXPECT_EQ(db.load(), SongDatabase::LoadResult::Loaded);
  ASSERT_EQ(db.count(), 3);  // the title counts the songs
  LibraryView view(db);
  view.setSortKey("Artist");
  EXPECT_EQ(db.record(view.recordNumberAt(2)).artistText(), "Cake");

  SongRecord edited = db.record(1);
  SongRecord::setField(edited.artist, "Edited");
  EXPECT_FALSE(db.updateRecord(1, edited));
  EXPECT_FALSE(db.setCuePosition(0, 500));
  EXPECT_FALSE(db.retireIndexFiles());
  EXPECT_FALSE(db.rebuildIndexes());
  EXPECT_FALSE(commit(db, {{"/m/1.mp3", "Abba"}, {"/m/4.mp3", "Dido"}}));
  EXPECT_NE(db.lastError(), "");

  EXPECT_EQ(db.count(), 3);
  EXPECT_EQ(db.record(1).artistText(), "Blur");
  EXPECT_EQ(db.record(0).cuePosition, 0);
  EXPECT_EQ(libraryFiles(), before);
  EXPECT_FALSE(std::filesystem::exists(data_ / "Backup" / "Data.sdb.new"));
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyLibrary, ::testing::Values("folder", "database_file"),
                         [](const auto& place) { return std::string(place.param); });

}  // namespace
}  // namespace libtest
