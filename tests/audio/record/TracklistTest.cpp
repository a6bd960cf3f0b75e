// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Which songs count as played, the tracklists beside a recording and the daily history.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "audio/record/PlayHistory.h"
#include "audio/record/PlayTracker.h"
#include "audio/record/TextFiles.h"
#include "audio/record/Tracklist.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {
const int kDeckA = 1, kDeckB = 2;

PlayTracker::Look look(const int* deck, bool audible, std::string path) {
  PlayTracker::Look l;
  l.deck = deck;
  l.audible = audible;
  l.path = path;
  l.artist = "Artist of " + path;
  l.title = "Title of " + path;
  l.lengthSeconds = 200;
  return l;
}

std::string read(const std::string& path) { return readTextFile(path).value_or("<missing>"); }

class FolderTest : public ::testing::Test {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) n.push_back(fs::relative(e.path(), dir_).string());
    std::sort(n.begin(), n.end());
    return n;
  }
  TempFolder temp_{"tracklist"};
  fs::path dir_ = temp_.path();
};
}  // namespace

// A timeline of looks (a look every second): what counts as played, when, and with which
// start. Deck A's song is audible 4 s, silenced (fader), audible again 6 s: played from
// its second start. Deck B's song starts at 3 s and plays through.
TEST(PlayTrackerTest, SongCountsOnceAfterFiveAudibleSecondsFromWhenItBecameAudible) {
  PlayTracker tracker;
  struct Step { double t; bool aAudible; bool bAudible; std::vector<std::string> played; };
  const std::vector<Step> steps = {
      {0, true, false, {}},   {3, true, true, {}},    {4, false, true, {}},  {7, false, true, {}},
      {8, true, true, {"b"}}, {12, true, true, {}},   {14, true, true, {"a"}}, {30, true, true, {}},
  };
  for (const Step& s : steps) {
    const auto played = tracker.observe(s.t, static_cast<std::int64_t>(s.t * 44100),
                                        {look(&kDeckA, s.aAudible, "a"), look(&kDeckB, s.bAudible, "b")});
    std::vector<std::string> paths;
    for (const auto& p : played) paths.push_back(p.path);
    EXPECT_EQ(paths, s.played) << "at " << s.t;
    for (const auto& p : played) {
      EXPECT_EQ(p.audibleSince, p.path == "a" ? 8.0 : 3.0);
      EXPECT_EQ(p.markSince, p.path == "a" ? 8 * 44100 : 3 * 44100);
      EXPECT_EQ(p.title, "Title of " + p.path);
    }
  }
  EXPECT_EQ(tracker.audibleNow().size(), 2u);
  // A new song on deck A counts anew; a deck that goes away is forgotten.
  EXPECT_TRUE(tracker.observe(31, 0, {look(&kDeckA, true, "c")}).empty());
  const auto played = tracker.observe(36, 0, {look(&kDeckA, true, "c")});
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].path, "c");
  // A deck without a song is never audible.
  EXPECT_TRUE(tracker.observe(40, 0, {look(&kDeckB, true, "")}).empty());
  EXPECT_TRUE(tracker.observe(50, 0, {look(&kDeckB, true, "")}).empty());
}

TEST(TracklistTextTest, CueSheetAndListHoldOneEntryPerSong) {
  const std::vector<Tracklist::Track> tracks = {
      {"Daft \"Punk\"", "One More Time", 0},
      {"Björk", "Army of Me", 44100ull * (12 * 60 + 31) + 44100 / 2},   // 12:31 and a half
      {"X", "Long", 44100ull * 3600 * 2},
  };
  EXPECT_EQ(Tracklist::cueText("2026-12-21 21-05-09.flac", tracks),
            "FILE \"2026-12-21 21-05-09.flac\" WAVE\r\n"
            "  TRACK 01 AUDIO\r\n    TITLE \"One More Time\"\r\n    PERFORMER \"Daft 'Punk'\"\r\n"
            "    INDEX 01 00:00:00\r\n"
            "  TRACK 02 AUDIO\r\n    TITLE \"Army of Me\"\r\n    PERFORMER \"Björk\"\r\n"
            "    INDEX 01 12:31:37\r\n"
            "  TRACK 03 AUDIO\r\n    TITLE \"Long\"\r\n    PERFORMER \"X\"\r\n"
            "    INDEX 01 120:00:00\r\n");
  EXPECT_EQ(Tracklist::listText(tracks),
            "00:00:00  Daft \"Punk\" - One More Time\n00:12:31  Björk - Army of Me\n02:00:00  X - Long\n");
}

// Texts from tags hold anything: no quote, line break or control character of a song's
// texts breaks a line of the CUE sheet, the tracklist or the history.
TEST_F(FolderTest, SongTextsNeverBreakTheLinesOfTheTextFiles) {
  struct Row {
    std::string text;
    std::string cue;   // inside the quotes of TITLE
    std::string line;  // in the tracklist and the history
  };
  const Row rows[] = {
      {"Line\nBreak", "Line Break", "Line Break"},
      {"Carriage\r\nReturn", "Carriage  Return", "Carriage  Return"},
      {"Tab\tand \x1b[31mescape", "Tab and  [31mescape", "Tab and  [31mescape"},
      {"A \"quoted\" title", "A 'quoted' title", "A \"quoted\" title"},
      {"Delete\x7f", "Delete ", "Delete "},
  };
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::vector<Tracklist::Track> tracks = {{row.text, row.text, 0}};
    EXPECT_EQ(Tracklist::cueText("mix.flac", tracks),
              "FILE \"mix.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"" + row.cue + "\"\r\n    PERFORMER \"" + row.cue +
                  "\"\r\n    INDEX 01 00:00:00\r\n");
    EXPECT_EQ(Tracklist::listText(tracks), "00:00:00  " + row.line + " - " + row.line + "\n");
    std::filesystem::remove_all(dir_ / "History");
    PlayHistory history((dir_ / "History").string());
    ASSERT_TRUE(history.add({"/music/a.mp3", row.text, row.text, 5, 0, 0}, 1798156800));
    EXPECT_EQ(read((dir_ / "History/2026-12-25.m3u").string()),
              "#EXTM3U\n#EXTINF:5," + row.line + " - " + row.line + "\n/music/a.mp3\n");
  }
  // A path with a line break cannot be a line: the song is left out of the history.
  std::filesystem::remove_all(dir_ / "History");
  PlayHistory history((dir_ / "History").string());
  ASSERT_TRUE(history.add({"/music/a\nb.mp3", "A", "B", 5, 0, 0}, 1798156800));
  ASSERT_TRUE(history.add({"/music/c.mp3", "C", "D", 6, 0, 0}, 1798156800));
  EXPECT_EQ(read((dir_ / "History/2026-12-25.m3u").string()), "#EXTM3U\n#EXTINF:6,C - D\n/music/c.mp3\n");
}

// Each song rewrites both files whole; no temporary file stays behind.
TEST_F(FolderTest, TracklistFilesAreRewrittenAsEachSongStarts) {
  Tracklist list((dir_ / "2026-12-21 21-05-09.flac").string());
  ASSERT_TRUE(list.add({"A", "First", 0}));
  EXPECT_EQ(read(list.listPath()), "00:00:00  A - First\n");
  ASSERT_TRUE(list.add({"B", "Second", 44100 * 61}));
  EXPECT_EQ(read(list.listPath()), "00:00:00  A - First\n00:01:01  B - Second\n");
  EXPECT_EQ(read(list.cuePath()), Tracklist::cueText("2026-12-21 21-05-09.flac", list.tracks()));
  EXPECT_EQ(names(), (std::vector<std::string>{"2026-12-21 21-05-09.cue", "2026-12-21 21-05-09.txt"}));
}

TEST_F(FolderTest, HistoryKeepsOneM3uPerDay) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  PlayHistory history((dir_ / "History").string());
  PlayedSong a{"/music/a.mp3", "Artist", "Song", 245, 0, 0};
  PlayedSong b{"/music/b.mp3", "Other", "Line\nBreak", 61, 0, 0};
  const long long day = 1798156800;   // 2026-12-25 00:00 UTC
  ASSERT_TRUE(history.add(a, day + 10));
  ASSERT_TRUE(history.add(b, day + 86399));
  ASSERT_TRUE(history.add(a, day + 86400));
  EXPECT_EQ(read((dir_ / "History/2026-12-25.m3u").string()),
            "#EXTM3U\n#EXTINF:245,Artist - Song\n/music/a.mp3\n#EXTINF:61,Other - Line Break\n/music/b.mp3\n");
  EXPECT_EQ(read((dir_ / "History/2026-12-26.m3u").string()), "#EXTM3U\n#EXTINF:245,Artist - Song\n/music/a.mp3\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"History", "History/2026-12-25.m3u", "History/2026-12-26.m3u"}));
}
