// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The temporaries of interrupted writes: which names count as one, and their removal,
// with a real write of the library killed between its staging and its renames.
#include "settings/Leftovers.h"
#include "library/AtomicFileSet.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct NameCase {
  const char* folder;
  const char* name;
  bool leftover;
};

constexpr NameCase kNameCases[] = {
    {".", "mxl.ini.partial-a1B2c3", true},  // IniFile's mkstemp name
    {".", "mxl.ini.backup", false},       // a user's copy, though "backup" has six letters
    {".", "mxl.ini.a1B2c3", false},
    {".", "mxl.ini", false},
    {".", "mxl.ini.bak", false},          // a user's copy: not six letters or digits
    {".", "mxl.ini.partial-a1b2c", false},
    {".", "mxl.ini.partial-a1-2c3", false},
    {".", "old.ini.partial-a1b2c3", false},
    {".", "Data.sdb.new", false},         // the library's temporaries live in Data/ only
    {"Playlist", "party.mxp.partial-Zz9Yy8", true},
    {"Playlist", "party.mxp.before", false},
    {"Playlist", "party.mxp", false},
    {"Playlist", "party.m3u.partial-Zz9Yy8", false},  // M3U files are never written
    {"Playlist", ".mxp.partial-Zz9Yy8", false},
    {"Data", "Data.sdb.new", true},
    {"Data", "y.sdx.new", true},
    {"Data", "Data.sdb", false},
    {"Data", ".new", false},
    {"Data", "Data.sdb.new.txt", false},
    {"Data/Backup", "a.sdx.new", true},
    {"Data/Backup", "a.sdx", false},
    {"Music", "song.mp3.new", false},
    {"Recordings", "2026-12-21 21-05-09.cue.new", true},
    {"Recordings", "2026-12-21 21-05-09.txt.new", true},
    {"Recordings", "2026-12-21 21-05-09.flac.new", false},  // the recorder writes the sound in place
    {"Recordings", "2026-12-21 21-05-09.cue", false},
    {"Playlist/History", "2026-12-21.m3u.new", true},
    {"Playlist/History", "2026-12-21.m3u", false},
    {"Playlist", "2026-12-21.m3u.new", false},
};

TEST(Leftovers, NamesOfInterruptedWrites) {
  for (const NameCase& c : kNameCases)
    EXPECT_EQ(isInterruptedWrite(c.folder, c.name), c.leftover) << c.folder << "/" << c.name;
}

class LeftoversFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"Data/Backup", "Playlist/History", "Recordings"}) fs::create_directories(fs::path(home_) / folder);
  }

  std::string path(const std::string& relative) const { return temp_.file(relative); }
  void put(const std::string& relative, const std::string& content) const { TempFolder::writeFile(path(relative), content); }
  std::string contents(const std::string& relative) const { return temp_.read(relative); }
  // A file made by mkstemp with the writers' own template (target + ".partial-XXXXXX").
  std::string putUnique(const std::string& target) const {
    std::string name = path(target) + ".partial-XXXXXX";
    const int fd = ::mkstemp(name.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "half", 4), 4);
    ::close(fd);
    return name;
  }

  TempFolder temp_{"leftovers"};
  std::string home_ = temp_.path();
};

// A commit killed after staging the library and one index: both temporaries are left, the
// library it would have replaced is whole. The next start's removal takes the temporaries
// (and those of a settings and a playlist write) and nothing else.
TEST_F(LeftoversFolder, KilledWriteLeavesTemporariesThatTheNextStartRemoves) {
  const std::string library(360 * 1000 + 8, 'L');
  put("Data/Data.sdb", library);
  put("Data/a.sdx", "index");
  put("Data/Backup/Data.sdb", "backup");
  put("mxl.ini", "[MainWnd]\nLanguage=leng.dll\n");
  put("Playlist/party.mxp", "/music/a.mp3\r\n");
  put("Playlist/notes.txt", "mine");
  fs::create_directory(path("Data/Folder.new"));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFileSet set(path("Data"));
    const std::string big(8 << 20, 'N');
    if (set.stage("Data.sdb", {big}) && set.stage("a.sdx", {big})) ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_TRUE(fs::exists(path("Data/Data.sdb.new")));
  put("Data/Backup/Data.sdb.new", "link");
  const std::string ini = putUnique("mxl.ini");
  const std::string playlist = putUnique("Playlist/party.mxp");
  // A recording's text files and the history playlist, staged as their writer names them.
  put("Recordings/2026-12-21 21-05-09.flac", "sound");
  put("Recordings/2026-12-21 21-05-09.cue.new", "half");
  put("Playlist/History/2026-12-21.m3u", "#EXTM3U\n");
  put("Playlist/History/2026-12-21.m3u.new", "half");

  const std::vector<std::string> removed = removeInterruptedWrites(home_);

  std::vector<std::string> expected = {path("./") + fs::path(ini).filename().string(), path("Data/Backup/Data.sdb.new"),
                                       path("Data/Data.sdb.new"), path("Data/a.sdx.new"), playlist,
                                       path("Recordings/2026-12-21 21-05-09.cue.new"),
                                       path("Playlist/History/2026-12-21.m3u.new")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  for (const std::string& gone : expected) EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_EQ(contents("Data/Data.sdb"), library);
  EXPECT_EQ(contents("Data/a.sdx"), "index");
  EXPECT_EQ(contents("Data/Backup/Data.sdb"), "backup");
  EXPECT_EQ(contents("mxl.ini"), "[MainWnd]\nLanguage=leng.dll\n");
  EXPECT_EQ(contents("Playlist/party.mxp"), "/music/a.mp3\r\n");
  EXPECT_EQ(contents("Playlist/notes.txt"), "mine");
  EXPECT_EQ(contents("Recordings/2026-12-21 21-05-09.flac"), "sound");
  EXPECT_EQ(contents("Playlist/History/2026-12-21.m3u"), "#EXTM3U\n");
  EXPECT_TRUE(fs::is_directory(path("Data/Folder.new")));
}

// The song copies a tag write named in the journal go, wherever the songs lie; what the
// journal names that is no such copy (a user's file, a folder) stays, and so does a copy
// of that pattern it does not name.
TEST_F(LeftoversFolder, SongCopiesTheJournalNamesAreRemovedAndNothingElse) {
  fs::create_directories(path("Music/a"));
  fs::create_directories(path("Music/b"));
  put("Music/a/song.mp3", "song");
  put("Music/a/.mixtrel-tag-Ab12Cd", "copy");
  put("Music/b/.mixtrel-tag-Zz99Yy", "other copy");
  put("Music/b/.mixtrel-tag-unnamed", "not a name a write gives");
  put("Music/b/.mixtrel-tag-Qq11Ww", "never named in the journal");
  fs::create_directories(path("Music/b/.mixtrel-tag-Dd44Ee"));
  put("Data/SongCopies.lst", path("Music/a/.mixtrel-tag-Ab12Cd") + "\n" + path("Music/b/.mixtrel-tag-Zz99Yy") + "\n" +
                                 path("Music/a/song.mp3") + "\n" + path("Music/b/.mixtrel-tag-unnamed") + "\n" +
                                 path("Music/b/.mixtrel-tag-Dd44Ee") + "\n");
  const std::vector<std::string> removed = removeInterruptedWrites(home_);
  EXPECT_EQ(removed, (std::vector<std::string>{path("Music/a/.mixtrel-tag-Ab12Cd"), path("Music/b/.mixtrel-tag-Zz99Yy")}));
  EXPECT_EQ(contents("Music/a/song.mp3"), "song");
  EXPECT_EQ(contents("Music/b/.mixtrel-tag-unnamed"), "not a name a write gives");
  EXPECT_EQ(contents("Music/b/.mixtrel-tag-Qq11Ww"), "never named in the journal");
  EXPECT_TRUE(fs::is_directory(path("Music/b/.mixtrel-tag-Dd44Ee")));
  EXPECT_FALSE(fs::exists(path("Data/SongCopies.lst")));
}

TEST_F(LeftoversFolder, MissingFoldersAreSkipped) {
  fs::remove_all(path("Data"));
  fs::remove_all(path("Playlist"));
  EXPECT_TRUE(removeInterruptedWrites(home_).empty());
  EXPECT_TRUE(removeInterruptedWrites(home_ + "/absent").empty());
}

}  // namespace
