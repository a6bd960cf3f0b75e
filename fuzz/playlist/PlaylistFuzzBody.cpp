// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "PlaylistFuzzBody.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "../common/FuzzSupport.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/SongRecord.h"
#include "library/TextOrder.h"
#include "playlist/PlaylistFile.h"

namespace {

void check(bool ok, int line = __builtin_LINE()) { fuzz::check(ok, "playlist promise", "PlaylistFuzzBody.cpp", line); }

// Two paths that differ only in letter case, a UTF-8 name, a blank and the longest path
// a record holds.
const std::string kLibraryPaths[] = {
    "/music/A.mp3",
    "/music/a.MP3",
    "/music/Sub/c d.mp3",
    "/music/\xC3\x9C" "ber.mp3",
    "/music/" + std::string(248, 'x') + ".mp3",
};

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool isLibraryPath(const std::string& p) {
  // The length 2 is needed because the set starts with a NUL, which would otherwise end it at
  // once. A carriage return passes here, so checkSaved has to deal with it.
  return !p.empty() && p.front() == '/' && p.size() <= PlaylistFile::kMaxPathLength &&
         p.find_first_of(std::string_view("\0\n", 2)) == std::string::npos;
}

bool inLibrary(const SongDatabase& database, std::string_view path) {
  // Compares record by record instead of asking containsPath, which gives checkSongs a separate
  // answer to hold the lookup against.
  for (int n = 0; n < database.count(); ++n)
    if (textCompare(database.record(n).pathText(), path) == 0) return true;
  return false;
}

// The songs are the paths the library holds (letter case aside), in file order, each a
// record of the library.
void checkSongs(const std::vector<SongRecord>& songs, const std::vector<std::string>& paths,
                const SongDatabase& database) {
  std::size_t s = 0;
  for (const std::string& p : paths) {
    if (!inLibrary(database, p)) continue;
    check(s < songs.size() && textCompare(songs[s].pathText(), p) == 0);
    check(database.containsPath(songs[s].pathText()));
    ++s;
  }
  check(s == songs.size());
  // The main list's lookups of the same lines, as opening the playlist makes them.
  LibraryView view(database);
  for (const std::string& p : paths) view.selectByPath(p);
  check(view.current() >= 0 && view.current() < database.count());
}

// A saved list reads back as the paths it was given, less those a line cannot hold.
void checkSaved(const std::vector<std::string>& paths, const std::string& folder) {
  const std::string saved = folder + "/saved.mxp";
  check(PlaylistFile::write(saved, paths));
  std::vector<std::string> kept;
  // A path such as "/a\rb" is written without an error but must be absent when the list is read
  // again.
  for (const std::string& p : paths)
    if (p.find('\r') == std::string::npos) kept.push_back(p);
  check(PlaylistFile::readPaths(saved) == kept);
  check(PlaylistFile::parse(PlaylistFile::format(paths), PlaylistFile::Type::Own) == kept);
}

void checkFile(std::string_view input, const std::string& fileName, PlaylistFile::Type type,
               SongDatabase& database, const std::string& folder) {
  writeFile(fileName, input);
  check(PlaylistFile::typeOf(fileName) == type);
  const std::vector<std::string> paths = PlaylistFile::readPaths(fileName);
  // The folder is made absolute because the caller's may be relative, while each path read must
  // start with '/'.
  check(paths == PlaylistFile::parse(input, type, std::filesystem::absolute(fileName).parent_path().string()));
  for (const std::string& p : paths) check(isLibraryPath(p));
  checkSongs(PlaylistFile::readSongs(fileName, database), paths, database);
  checkSaved(paths, folder);
}

}  // namespace

void fillPlaylistFuzzLibrary(SongDatabase& database) {
  for (const std::string& path : kLibraryPaths) {
    SongRecord r{};
    // The longest path has 7 + 248 + 4 = 259 characters and must fit uncut, or lookups of it would
    // fail.
    SongRecord::setField(r.path, path);
    SongRecord::setField(r.artist, "Artist");
    database.addToWorkingList(r);
  }
  database.commitWorkingList();
  database.sortIndexes();
  check(database.rewriteFiles());
  // All five must be there: "A.mp3" and "a.MP3" may not be merged into one record.
  check(database.count() == static_cast<int>(std::size(kLibraryPaths)));
}

void fuzzPlaylistFile(const std::uint8_t* data, std::size_t size, SongDatabase& database, const std::string& folder) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkFile(input, folder + "/list.mxp", PlaylistFile::Type::Own, database, folder);
  checkFile(input, folder + "/list.m3u", PlaylistFile::Type::M3u, database, folder);
  (void)PlaylistFile::typeOf(input);
  check(PlaylistFile::parse(input, PlaylistFile::Type::None).empty());
}
