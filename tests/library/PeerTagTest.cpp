// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Tags as other players see them: files tagged by mutagen (ID3v1.1, ID3v2.3/2.4 with a
// picture and frames the library does not know), written by the tag editor's write and
// read back by mutagen; files with only an ID3v2 tag scanned into the library.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "library/Tags.h"
#include "library/SongDatabase.h"
#include "library/scan/LibraryScanner.h"

namespace {

namespace fs = std::filesystem;

using Peer = std::map<std::string, std::string>;

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs peer_tags.py; its output.
std::string runPeer(const std::string& arguments) {
  const std::string command = quoted(MIXTREL_PEER_PYTHON) + " " + quoted(MIXTREL_PEER_SCRIPT) + " " + arguments;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? out : std::string();
}

Peer readPeer(const fs::path& path) {
  Peer values;
  const std::string out = runPeer("read " + quoted(path.string()));
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return values;
}

struct Tagged {
  std::string v2 = "3";       // ID3v2 version, or "null" for none
  std::string padding = "null";  // bytes after the frames ("null": mutagen's choice)
  bool v1 = true;
  std::string title = "Old title", artist = "Old artist", year = "1990", comment = "Jazz";
};

void makeSong(const fs::path& path, const Tagged& t) {
  const std::string spec = "{\"v2\": " + t.v2 + ", \"padding\": " + t.padding + ", \"v1\": " + (t.v1 ? "true" : "false") +
                           ", \"title\": \"" + t.title + "\", \"artist\": \"" + t.artist + "\", \"year\": \"" + t.year +
                           "\", \"comment\": \"" + t.comment + "\", \"genre\": \"Jazz\", \"album\": \"Alb\", \"track\": 5}";
  ASSERT_EQ(runPeer("make " + quoted(path.string()) + " " + quoted(spec)), "");
  ASSERT_TRUE(fs::exists(path));
}

class PeerTags : public ::testing::Test {
 protected:
  void SetUp() override {
    if (runPeer("read /dev/null").empty()) GTEST_SKIP() << "no Python with mutagen";
    temp_ = std::make_unique<TempFolder>("peer");
    dir_ = temp_->path();
  }
  void TearDown() override { temp_.reset(); }
  std::unique_ptr<TempFolder> temp_;
  fs::path dir_;
};

struct EditRow {
  const char* what;
  Tagged before;
  std::string artist, songname, genre, year;  // the edited record's texts
  bool inPlace;                               // the same file, or a new one in its place
  std::string genreNumber;                    // the ID3v1 genre number written
};

// Shorter texts leave the new tag in the old one's bytes (written in place); without
// padding, longer texts need a new file.
const EditRow kEdits[] = {
    {"ID3v1.1 and ID3v2.3 with room", {"3", "100"}, "ABBA", "Waterloo", "Pop", "1974", true, "13"},
    {"ID3v2.4 without padding, longer texts", {"4", "0"}, "Electric Light Orchestra", "Mr. Blue Sky (Full Length)",
     "Rock", "1977", false, "17"},
    {"only an ID3v2 tag", {"3", "100", false}, "Blur", "Song 2", "Britpop", "1997", true, "132"},
    {"emptied texts", {"4", "100"}, "Nobody", "", "", "", true, "255"},
    {"texts beyond Windows-1252", {"3", "0"}, "\xCE\xA9mega \xCE\xA9", "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F",
     "\xCE\xA9", "2001", true, "255"},
};

TEST_F(PeerTags, TheTagEditorsWriteReachesBothTagsAndKeepsTheRest) {
  for (const EditRow& row : kEdits) {
    SCOPED_TRACE(row.what);
    const fs::path song = dir_ / "song.mp3";
    makeSong(song, row.before);
    struct stat old {};
    ASSERT_EQ(::stat(song.c_str(), &old), 0);
    const Peer before = readPeer(song);

    SongRecord r{};
    SongRecord::setField(r.path, song.string());
    SongRecord::setField(r.artist, row.artist);
    SongRecord::setField(r.songname, row.songname);
    SongRecord::setField(r.genre, row.genre);
    SongRecord::setField(r.year, row.year);
    ASSERT_TRUE(writeTag(r));

    Peer after = readPeer(song);
    const auto orNone = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
    EXPECT_EQ(after["v2.artist"], row.artist);
    EXPECT_EQ(after["v2.title"], orNone(row.songname));
    EXPECT_EQ(after["v2.year"], orNone(row.year));
    EXPECT_EQ(after["v2.genre"], orNone(row.genre));  // the genre frame, not the comment
    EXPECT_EQ(after["v2.version"], before.at("v2.version"));
    // Everything else stays: comments, frames the library does not know, the picture, the audio.
    for (const char* key : {"v2.album", "v2.comment", "v2.comments", "v2.track", "v2.mood", "v2.picture"})
      EXPECT_EQ(after[key], before.at(key)) << key;
    EXPECT_EQ(after["v2.picture"], after["pictureExpected"]);
    EXPECT_EQ(after["audio"], after["audioExpected"]);
    // The ID3v1 tag: the same texts, the genre number of a standard name, a track kept.
    EXPECT_EQ(after["v1.genreNumber"], row.genreNumber);
    EXPECT_EQ(after["v1.genre"], row.genreNumber == "255" ? "-" : row.genreNumber);
    EXPECT_EQ(after["v1.track"], row.before.v1 ? "5" : "-");
    SongRecord back{};
    ASSERT_TRUE(readTag(song.string(), back));
    EXPECT_EQ(back.artistText(), row.artist);
    EXPECT_EQ(back.songnameText(), row.songname);
    EXPECT_EQ(back.genreText(), row.genre);
    if (row.artist.find('\xCE') == std::string::npos) {  // mutagen reads ID3v1 bytes as Latin-1
      EXPECT_EQ(after["v1.artist"], row.artist);
      EXPECT_EQ(after["v1.title"], orNone(row.songname));
      EXPECT_EQ(after["v1.year"], orNone(row.year));
    }
    struct stat now {};
    ASSERT_EQ(::stat(song.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino == old.st_ino, row.inPlace);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no file left beside it
    fs::remove(song);
  }
}

TEST_F(PeerTags, ASongWithOnlyAnId3v2TagIsScannedWithItsTexts) {
  makeSong(dir_ / "shop.mp3", {"4", "null", false, "Paranoid Android", "Radiohead", "1997", "Alternative"});
  makeSong(dir_ / "ripped.mp3", {"3", "null", false, "\xCE\xA9 Song", "\xD0\x9F\xD0\xB5", "2010", ""});
  makeSong(dir_ / "both.mp3", {"3", "null", true, "Tail title", "Tail artist", "1980", "Funk"});
  SongDatabase db((dir_ / "Data").string());
  db.load();
  LibraryScanner scanner(db, {});
  std::vector<SongRecord> found = scanner.scan({dir_.string()});
  ASSERT_EQ(found.size(), 3u);
  std::map<std::string, SongRecord> byName;
  for (const SongRecord& r : found) byName[fs::path(std::string(r.pathText())).filename().string()] = r;
  struct Expected {
    const char* file;
    std::string artist, songname, genre, year;
  };
  const Expected rows[] = {
      {"shop.mp3", "Radiohead", "Paranoid Android", "Jazz", "1997"},  // the genre frame, not the comment
      {"ripped.mp3", "\xD0\x9F\xD0\xB5", "\xCE\xA9 Song", "Jazz", "2010"},
      {"both.mp3", "Tail artist", "Tail title", "Jazz", "1980"},  // ID3v2 over ID3v1
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.file);
    const SongRecord& r = byName[e.file];
    EXPECT_EQ(r.artistText(), e.artist);
    EXPECT_EQ(r.songnameText(), e.songname);
    EXPECT_EQ(r.genreText(), e.genre);
    EXPECT_EQ(r.yearText(), e.year);
  }
}

}  // namespace
