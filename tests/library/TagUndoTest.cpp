// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Every song of the tag fixtures (tests/library/tag_fixtures.py), each field edited and the
// write undone: the file is byte for byte what it was (the tag editor's way back when the
// record cannot be written after its tag was).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "library/Tags.h"

namespace {

namespace fs = std::filesystem;

// Makes one shell word of any text. A quote cannot be escaped inside single quotes, so the word is
// closed, an escaped quote added and the word reopened: a'b becomes 'a'\''b'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Gives what the script prints, or an empty string when it cannot be started or exits with an
// error; partial output is dropped, so the caller needs to test only for empty.
std::string fixtures(const std::string& arguments) {
  const std::string command = quoted(MIXTREL_PEER_PYTHON) + " " + quoted(MIXTREL_FIXTURE_SCRIPT) + " " + arguments;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? out : std::string();
}

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(TagUndo, AnUndoneWriteGivesBackEverySongByteForByte) {
  TempFolder temp("undo");
  const std::string listing = fixtures("make " + quoted(temp.path()));
  if (listing.empty()) GTEST_SKIP() << "no Python with mutagen";
  struct Field {
    unsigned bit;
    const char* text;
  };
  const Field fields[] = {{kTagArtist, "Undone Artist With A Long Name"}, {kTagSongname, ""}, {kTagGenre, "Pop"},
                          {kTagYear, "1977"}};
  std::istringstream lines(listing);
  int songs = 0;
  for (std::string line; std::getline(lines, line); ++songs) {
    // The name is the text before the first tab, or the whole line if it has none.
    const std::string name = line.substr(0, line.find('\t'));
    const fs::path path = fs::path(temp.path()) / (name + ".mp3");
    for (const Field& field : fields) {
      SCOPED_TRACE(name + " field " + std::to_string(field.bit));
      // Read again for each field, so a failed undo is reported once and does not make the
      // following fields fail too.
      const std::string before = bytesOf(path);
      SongRecord record{};
      SongRecord::setField(record.path, path.string());
      if (field.bit == kTagArtist) SongRecord::setField(record.artist, field.text);
      if (field.bit == kTagSongname) SongRecord::setField(record.songname, field.text);
      if (field.bit == kTagGenre) SongRecord::setField(record.genre, field.text);
      if (field.bit == kTagYear) SongRecord::setField(record.year, field.text);
      TagWriteOptions options;
      // The record holds only the path and one text; the other fields are blank, so the mask must
      // name just the field under test.
      options.fields = field.bit;
      const TagWriteResult written = writeTag(record, options);
      ASSERT_TRUE(written);
      ASSERT_TRUE(undoTagWrite(path.string(), written.undo, options));
      EXPECT_EQ(bytesOf(path), before);
    }
  }
  // Without this, a listing of few songs would let the test pass with little checked.
  EXPECT_GT(songs, 20);
  // rfind() from position 0 can match only at the start of the name, so this fails for any
  // temporary copy left beside the songs.
  for (const fs::directory_entry& entry : fs::directory_iterator(temp.path()))
    EXPECT_NE(entry.path().filename().string().rfind(".mixtrel-tag-", 0), 0u) << entry.path();
}
