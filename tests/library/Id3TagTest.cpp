// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Reading and writing the ID3v1 tag at the end of an MP3 file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "LibraryFixture.h"
#include "library/Tags.h"
#include "library/SongDatabase.h"

namespace libtest {
namespace {

// A tag from its fields; each is placed at its offset and filled up with fill bytes.
struct TagFields {
  std::string id = "TAG";
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string comment;
  char genre = 0;
  char fill = ' ';
};

// Longer text is cut to width first, so the subtraction can't wrap below zero; the result is
// exactly width bytes.
std::string field(const std::string& text, std::size_t width, char fill) {
  std::string f = text.substr(0, width);
  return f + std::string(width - f.size(), fill);
}

// The widths add up to the 128 bytes of an ID3v1 tag: 3 + 30 + 30 + 30 + 4 + 30 + 1. The title is
// thus at 3, the artist at 33, the album at 63, the year at 93, the comment at 97 and the genre
// number at 127.
std::string tagBytes(const TagFields& t) {
  return field(t.id, 3, ' ') + field(t.title, 30, t.fill) + field(t.artist, 30, t.fill) +
         field(t.album, 30, t.fill) + field(t.year, 4, t.fill) + field(t.comment, 30, t.fill) + std::string(1, t.genre);
}

const std::string kAudio(400, '\xFF');  // stands in for the frames before the tag

// One file and what readTag must make of it; tagged is the expected return value, and the texts
// are checked in both cases.
struct ReadRow {
  std::string name;
  std::string fileName;
  std::string contents;
  bool tagged;
  std::string artist, songname, genre, year;
};

class ReadTagTable : public LibraryTest, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(ReadTagTable, FillsTheTextsOfTheRecord) {
  const ReadRow& row = GetParam();
  const std::filesystem::path path = root_ / row.fileName;
  writeFile(path, row.contents);
  SongRecord r{};
  // Both numbers are set beforehand, so the checks below can tell a value that readTag clears from
  // one that it leaves alone.
  r.cuePosition = 42;
  r.reserved1 = 9;
  EXPECT_EQ(readTag(path.string(), r), row.tagged);
  EXPECT_EQ(r.artistText(), row.artist);
  EXPECT_EQ(r.songnameText(), row.songname);
  EXPECT_EQ(r.genreText(), row.genre);
  EXPECT_EQ(r.yearText(), row.year);
  EXPECT_EQ(r.reserved1, 0);
  EXPECT_EQ(r.cuePosition, 42);  // left as it was
}

// With NUL as the fill, the blank after "ABBA" is no longer at the end of its field, so it must
// survive the trimming. The genre number stays 0, which reads as "Blues" because the comment is
// empty.
TagFields withArtistField(std::string artistField) {
  TagFields t;
  t.artist = std::move(artistField);
  t.fill = '\0';
  return t;
}

// The genre comes from the comment when that has text, else from the genre number. The record
// holds 10 characters of it: "Electronica!" becomes "Electronic", and "Rock" before a track number
// keeps six of its blanks, as the trimming from the end stops at the track byte. Without a valid
// tag the file name goes into the artist, cut to 30 characters: 36 n's and ".mp3" leave 30 n's.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadTagTable,
    ::testing::Values(
        ReadRow{"trailing_blanks", "a.mp3",
                kAudio + tagBytes({"TAG", "Waterloo", "ABBA", "Gold", "1974", "Pop"}), true, "ABBA", "Waterloo", "Pop",
                "1974"},
        ReadRow{"nul_bytes_stop_the_trimming", "a.mp3",
                kAudio + tagBytes(withArtistField("ABBA ")), true, "ABBA ", "", "Blues", ""},  // genre number 0
        ReadRow{"blanks_only", "a.mp3", kAudio + tagBytes({"TAG", "", "", "", "", ""}), true, "", "", "Blues", ""},
        ReadRow{"twelve_letter_comment", "a.mp3",
                kAudio + tagBytes({"TAG", "T", "A", "", "99", "Electronica!"}), true, "A", "T", "Electronic", "99"},
        ReadRow{"comment_with_track_number", "a.mp3",
                kAudio + tagBytes({"TAG", "T", "A", "", "", std::string("Rock") + std::string(24, ' ') + '\0' + '\x05'}),
                true, "A", "T", "Rock      ", ""},
        ReadRow{"whole_fields", "a.mp3",
                kAudio + tagBytes({"TAG", std::string(30, 't'), std::string(30, 'a'), "", "2000", ""}), true,
                std::string(30, 'a'), std::string(30, 't'), "Blues", "2000"},
        ReadRow{"lowercase_identifier", "Song Name.mp3", kAudio + tagBytes({"tag", "T", "A"}), false, "Song Name.mp3",
                "", "", ""},
        ReadRow{"no_tag", "b.mp3", kAudio, false, "b.mp3", "", "", ""},
        ReadRow{"shorter_than_a_tag", "c.mp3", "TAG", false, "c.mp3", "", "", ""},
        ReadRow{"forty_character_name", std::string(36, 'n') + ".mp3", kAudio, false, std::string(30, 'n'), "", "",
                ""}),
    [](const auto& row) { return row.param.name; });

// The folder "gone" doesn't exist either, so the name has to come from the text of the path.
TEST_F(LibraryTest, ReadTagOfAMissingFileFallsBackToItsName) {
  SongRecord r{};
  EXPECT_FALSE(readTag((root_ / "gone" / "x.mp3").string(), r));
  EXPECT_EQ(r.artistText(), "x.mp3");
}

class WriteTagTest : public LibraryTest {
 protected:
  // The name is the same on each call, so a second call in one test replaces the song of the
  // first.
  std::filesystem::path song(const std::string& contents) {
    const std::filesystem::path path = root_ / "song.mp3";
    writeFile(path, contents);
    return path;
  }
  // writeTag finds its file through the record's path, so the path is filled in here and the
  // callers leave theirs empty.
  static SongRecord recordFor(const std::filesystem::path& path, const Song& texts) {
    Song s = texts;
    s.path = path.string();
    return makeRecord(s);
  }
};

TEST_F(WriteTagTest, OverwritesTheOldTagInPlace) {
  // The comment is 28 letters, a zero and the byte 7: the ID3v1.1 layout, where a zero before the
  // last byte marks that byte as the track number.
  TagFields old{"TAG", "Old", "Someone", "An Album", "1990", std::string(28, 'c') + '\0' + '\x07'};
  old.genre = 17;
  const auto path = song(kAudio + tagBytes(old));
  ASSERT_TRUE(writeTag(recordFor(path, {"", "ABBA", "", "Pop", "1974"})));
  // "Pop" and 26 zeros fill the comment up to its last byte, where track 7 stays: 3 + 26 + 1 = 30.
  TagFields expected{"TAG", "", "ABBA", "An Album", "1974", "Pop" + std::string(26, '\0') + '\x07'};
  expected.genre = 13;  // the standard genre "Pop"
  std::string tag = tagBytes(expected);  // the album and the ID3v1.1 track kept
  SongRecord back{};
  ASSERT_TRUE(readTag(path.string(), back));
  EXPECT_EQ(back.genreText(), "Pop");
  // Comparing the whole file shows that the audio is untouched and that the new tag replaced the
  // old one instead of following it.
  EXPECT_EQ(readFile(path), kAudio + tag);
  EXPECT_EQ(tag.substr(3, 30), std::string(30, ' '));  // an empty title is 30 blanks
  // A tag without a track number keeps a comment of blanks to its end.
  old.comment = "no track";
  writeFile(path, kAudio + tagBytes(old));
  ASSERT_TRUE(writeTag(recordFor(path, {"", "ABBA", "", "Pop", "1974"})));
  // The comment starts at byte 97 of the tag (3 + 3 * 30 + 4); from there come 30 bytes of comment
  // and the genre number 13.
  EXPECT_EQ(readFile(path).substr(kAudio.size() + 97), field("Pop", 30, ' ') + '\x0D');
}

TEST_F(WriteTagTest, AppendsATagToAFileWithout) {
  // "ID3" is shorter than a tag, so looking for an old one 128 bytes before the end would land
  // before the start of the file.
  for (const std::string& contents : {kAudio, std::string("ID3")}) {
    const auto path = song(contents);
    ASSERT_TRUE(writeTag(recordFor(path, {"", "Blur", "Song 2", "Britpop", "97"})));
    const std::string bytes = readFile(path);
    ASSERT_EQ(bytes.size(), contents.size() + 128);
    EXPECT_EQ(bytes.substr(0, contents.size()), contents);
    SongRecord back{};
    ASSERT_TRUE(readTag(path.string(), back));
    EXPECT_EQ(back.artistText(), "Blur");
    EXPECT_EQ(back.songnameText(), "Song 2");
    EXPECT_EQ(back.genreText(), "Britpop");
    EXPECT_EQ(back.yearText(), "97");
  }
}

TEST_F(WriteTagTest, ReadOnlyFileIsWrittenAndReadOnlyAgain) {
  const auto path = song(kAudio);
  // Mode 0444 has no write permission, so writeTag has to change the mode for its write and then
  // put it back.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_TRUE(writeTag(recordFor(path, {"", "Cream"})));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission bits with the set-id and
  // sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(readFile(path).size(), kAudio.size() + 128);
}

// The folder root_ exists, so an open that creates files would succeed here and leave a new file
// behind.
TEST_F(WriteTagTest, MissingFileIsNotCreated) {
  const std::filesystem::path path = root_ / "missing.mp3";
  EXPECT_FALSE(writeTag(recordFor(path, {"", "X"})));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace libtest
