// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Playlist files: what a saved list holds, and which songs reading a file finds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "LibraryBuilder.h"
#include "TempFolder.h"
#include "library/SongDatabase.h"
#include "library/SongRecord.h"
#include "playlist/PlaylistFile.h"

namespace fs = std::filesystem;

namespace {

// 7 + 248 + 4 bytes make 259. SetUp stores this path in the library and the "longest library path"
// row reads it back, so both sides use the one constant.
const std::string kLongPath = "/music/" + std::string(248, 'x') + ".mp3";  // 259 bytes

// A temporary folder with a library of a few songs.
class PlaylistFileTest : public ::testing::Test {
 protected:
  // The folder comes first because the database keeps its files in dir_/Data. A failed ASSERT here
  // makes GoogleTest skip the test body, so no test runs on a half-built library.
  void SetUp() override {
    temp_ = std::make_unique<TempFolder>("playlist");
    dir_ = temp_->path();
    database_ = std::make_unique<SongDatabase>(dir_ + "/Data");
    database_->load();
    std::vector<SongRecord> songs;
    // substr(7, 5) skips "/music/", so "/music/A.mp3" gives the artist "Artist of A.mp3". A path
    // shorter than 7 bytes would make substr throw.
    for (const std::string& path : {std::string("/music/A.mp3"), std::string("/music/b.mp3"),
                                    std::string("/music/Sub/c.mp3"), kLongPath})
      songs.push_back(songRecord("Artist of " + path.substr(7, 5), "", "", "", path));
    ASSERT_TRUE(commitLibrary(*database_, songs));
  }
  // The database is released while its folder still exists.
  void TearDown() override {
    database_.reset();
    temp_.reset();
  }

  // Returns the full path so that the call can be nested in songPaths(). The name may carry a
  // subfolder, as "lists/relative.mxp" does.
  std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    TempFolder::writeFile(path, bytes);
    return path;
  }
  static std::string readFile(const std::string& path) { return TempFolder::readFile(path); }
  // Reduces the records to their paths in the order readSongs() gives them, so one vector
  // comparison checks order, duplicates and the library's own spelling together.
  std::vector<std::string> songPaths(const std::string& fileName) {
    std::vector<std::string> paths;
    for (const SongRecord& r : PlaylistFile::readSongs(fileName, *database_)) paths.emplace_back(r.pathText());
    return paths;
  }

  std::unique_ptr<TempFolder> temp_;
  std::string dir_;
  std::unique_ptr<SongDatabase> database_;
};

// The contents are a std::string and not a C string because the binary row holds zero bytes.
struct ReadCase {
  const char* what;
  const char* fileName;
  std::string contents;
  std::vector<std::string> songs;  // the paths of the entries, as the library stores them
};

// The explicit length of 24 keeps the bytes after the first zero; without it the string would be
// empty. The zero bytes around the path belong to its line, so that line does not match the stored
// song.
const std::string kBinary("\x00\xff\xfe#\x01\r\n\x00/music/A.mp3\x00\n\x80\x81", 24);

// The expected songs follow the file's line order. In the over-long row the first line has 7 + 300
// = 307 bytes and is dropped, yet the line after it is still read. The table uses kLongPath and
// kBinary, so it has to stay below them: globals in one source file are initialised from top to
// bottom.
const ReadCase kReadCases[] = {
    {"own format with CR LF", "list.mxp", "/music/A.mp3\r\n/music/b.mp3\r\n/music/Sub/c.mp3\r\n",
     {"/music/A.mp3", "/music/b.mp3", "/music/Sub/c.mp3"}},
    {"line feeds alone", "list.mxp", "/music/b.mp3\n/music/A.mp3\n", {"/music/b.mp3", "/music/A.mp3"}},
    {"last line without line end", "list.mxp", "/music/A.mp3\r\n/music/b.mp3", {"/music/A.mp3", "/music/b.mp3"}},
    {"the same song twice", "list.mxp", "/music/b.mp3\r\n/music/b.mp3\r\n", {"/music/b.mp3", "/music/b.mp3"}},
    {"extended M3U", "list.m3u",
     "#EXTM3U\r\n#EXTINF:123,Artist - Song\r\n/music/b.mp3\r\n#EXTINF:5,x\r\n/music/A.mp3\r\n",
     {"/music/b.mp3", "/music/A.mp3"}},
    {"M3U line from the root", "list.m3u", "\\music\\Sub\\c.mp3\r\n", {"/music/Sub/c.mp3"}},
    {"songs not in the library", "list.m3u", "/music/zzz.mp3\r\n/music/\r\n\r\n", {}},
    {"a path in other letter case", "list.mxp", "/MUSIC/a.MP3\r\n", {"/music/A.mp3"}},
    {"capital extension reads nothing", "list.M3U", "/music/A.mp3\r\n", {}},
    {"other extension reads nothing", "list.txt", "/music/A.mp3\r\n", {}},
    {"longest library path", "list.mxp", kLongPath + "\r\n", {kLongPath}},
    {"over-long line gives nothing", "list.mxp", "/music/" + std::string(300, 'x') + "\r\n/music/b.mp3\r\n",
     {"/music/b.mp3"}},
    {"byte order mark", "list.m3u", "\xEF\xBB\xBF/music/A.mp3\r\n", {"/music/A.mp3"}},
    {"binary file", "list.mxp", kBinary, {}},
    {"empty file", "list.m3u", "", {}},
};

// Several rows reuse the same file name, so a row depends on its write replacing what the row
// before left. EXPECT lets the remaining rows run after a mismatch, and the trace names the
// failing one.
TEST_F(PlaylistFileTest, ReadsTheSongsTheLibraryHolds) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(songPaths(writeFile(c.fileName, c.contents)), c.songs);
  }
}

// Relative M3U lines name songs from the playlist file's folder; the library here holds
// (only) songs under dir_/music and dir_/lists, the playlist lies in dir_/lists.
TEST_F(PlaylistFileTest, RelativeM3uLinesAreTakenFromThePlaylistsFolder) {
  const std::string lists = dir_ + "/lists";
  fs::create_directories(lists);
  std::vector<SongRecord> songs;
  for (const std::string& path : {dir_ + "/music/song3.mp3", lists + "/music/song2.mp3", lists + "/song1.mp3"})
    songs.push_back(songRecord("", "", "", "", path));
  ASSERT_TRUE(commitLibrary(*database_, songs));
  // Seven lines give five songs: the #EXTM3U line and the absent song drop out, and song1 and
  // song3 are each reached twice. The last line climbs eight folders, and steps beyond the root
  // stay at the root before dir_ is appended. Line ends are mixed on purpose of the case.
  const std::string m3u =
      "#EXTM3U\r\nsong1.mp3\r\nmusic/song2.mp3\n../music/song3.mp3\r\n./music/../song1.mp3\r\n"
      "music/absent.mp3\r\n../../../../../../../.." + dir_ + "/music/song3.mp3\r\n";  // above the root
  const std::vector<std::string> expected = {lists + "/song1.mp3", lists + "/music/song2.mp3",
                                             dir_ + "/music/song3.mp3", lists + "/song1.mp3", dir_ + "/music/song3.mp3"};
  const std::string file = lists + "/relative.m3u";
  TempFolder::writeFile(file, m3u);
  EXPECT_EQ(songPaths(file), expected);
  // Named relative to the working folder, the playlist still gives its own folder.
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process, so it is put back before anything else runs.
  // An ASSERT between the two calls could return early and leave later tests in a deleted folder.
  fs::current_path(dir_);
  EXPECT_EQ(songPaths("lists/relative.m3u"), expected);
  fs::current_path(before);
  // The own format holds absolute paths only.
  EXPECT_TRUE(songPaths(writeFile("lists/relative.mxp", m3u)).empty());
}

TEST_F(PlaylistFileTest, MissingFileReadsNothing) {
  // A file that cannot be read shows as an empty list, the same result as a playlist without known
  // songs.
  EXPECT_TRUE(songPaths(dir_ + "/absent.mxp").empty());
  EXPECT_TRUE(songPaths(dir_).empty());  // a folder
}

// A.mp3 appears twice and the list is unsorted, so a writer that sorted or merged entries would
// fail. The last line carries its CR LF too.
TEST_F(PlaylistFileTest, SavedListHasOneLinePerEntryAndReadsBack) {
  const std::vector<std::string> paths = {"/music/Sub/c.mp3", "/music/A.mp3", "/music/b.mp3", "/music/A.mp3"};
  const std::string file = dir_ + "/saved.mxp";
  ASSERT_TRUE(PlaylistFile::write(file, paths));
  EXPECT_EQ(readFile(file), "/music/Sub/c.mp3\r\n/music/A.mp3\r\n/music/b.mp3\r\n/music/A.mp3\r\n");
  EXPECT_EQ(songPaths(file), paths);
}

// The new list is shorter than the old one, so leftover bytes of the old file would show. An empty
// list still leaves a file, with zero bytes.
TEST_F(PlaylistFileTest, SavingReplacesAnExistingFile) {
  const std::string file = writeFile("old.mxp", "/music/A.mp3\r\n/music/b.mp3\r\n/music/Sub/c.mp3\r\n");
  ASSERT_TRUE(PlaylistFile::write(file, {"/music/b.mp3"}));
  EXPECT_EQ(readFile(file), "/music/b.mp3\r\n");
  ASSERT_TRUE(PlaylistFile::write(file, {}));
  EXPECT_EQ(readFile(file), "");
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // Data and old.mxp
}

// Written as it stands, the middle path would read back as two lines. It is skipped while write()
// still reports success.
TEST_F(PlaylistFileTest, PathsALineCannotHoldAreLeftOut) {
  const std::string file = dir_ + "/odd.mxp";
  ASSERT_TRUE(PlaylistFile::write(file, {"/music/A.mp3", "/music/two\nlines.mp3", "/music/b.mp3"}));
  EXPECT_EQ(readFile(file), "/music/A.mp3\r\n/music/b.mp3\r\n");
}

TEST_F(PlaylistFileTest, UnwritableFolderFailsAndKeepsTheOldFile) {
  EXPECT_FALSE(PlaylistFile::write(dir_ + "/no/such/folder/list.mxp", {"/music/A.mp3"}));
  const std::string file = writeFile("keep.mxp", "/music/A.mp3\r\n");
  // Only the folder loses its write permission; keep.mxp itself stays writable. The expected
  // failure therefore rests on write() needing to create something in the folder, not on opening
  // the old file.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // Root passes permission checks regardless of the mode bits, so the failure is expected only
  // where access() denies writing.
  const bool mayWriteAnyway = ::access(dir_.c_str(), W_OK) == 0;  // root
  if (!mayWriteAnyway) {
    EXPECT_FALSE(PlaylistFile::write(file, {"/music/b.mp3"}));
  }
  // Restored before the last check, because TearDown has to delete the folder's contents.
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(readFile(file), "/music/A.mp3\r\n");
}

// The part after the last dot decides, in lower case: "x.mp3.m3u" is M3u, while "m3u8" and a dot
// in a folder name, as in "/p.m3u/a", give None.
TEST(PlaylistFileType, ByTheExactEnding) {
  const std::pair<const char*, PlaylistFile::Type> rows[] = {
      {"/p/a.mxp", PlaylistFile::Type::Own},   {"/p/a.m3u", PlaylistFile::Type::M3u},
      {"/p/a.M3U", PlaylistFile::Type::None},  {"/p/a.MXP", PlaylistFile::Type::None},
      {"/p/a.m3u8", PlaylistFile::Type::None}, {"/p/a", PlaylistFile::Type::None},
      {"/p.m3u/a", PlaylistFile::Type::None},  {"/p/x.mp3.m3u", PlaylistFile::Type::M3u},
  };
  for (const auto& [name, type] : rows) EXPECT_EQ(PlaylistFile::typeOf(name), type) << name;
}

}  // namespace
