// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The readers and writers of the mxl.ini sections that several parts of the program use
// ([Devices] and [present Devices], [MainWnd], [Playlist], [Player] and the decks' own
// sections, [SongList]), against real files in a temporary folder: defaults, bounds, strange values,
// and writes that leave the file's bytes exactly as the plain IniFile calls of the same
// keys in the same order do.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "settings/DeckSettings.h"
#include "settings/DeviceSettings.h"
#include "settings/IniFile.h"
#include "settings/LanguageSetting.h"
#include "settings/ScanFolderSettings.h"

#include "settings/SongColumnSettings.h"
#include "settings/WindowSettings.h"

namespace fs = std::filesystem;

namespace {

class SettingsSectionsTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name = "mxl.ini") const { return folder_ + "/" + name; }
  static void put(const std::string& file, const std::string& content) { TempFolder::writeFile(file, content); }
  static std::string contents(const std::string& file) { return TempFolder::readFile(file); }

  TempFolder temp_{"sections"};
  std::string folder_ = temp_.path();
};

void expectPlace(const WindowPlace& place, int left, int top, int width, int height) {
  EXPECT_EQ(place.left, left);
  EXPECT_EQ(place.top, top);
  EXPECT_EQ(place.width, width);
  EXPECT_EQ(place.height, height);
}

// A file of other sections only, as a program that never saved these windows leaves it.
const char* const kOtherSections = "[MainWnd]\nLanguage=lger.dll\n\n[Mixer]\nVisible=8\nLeft=4\n";

TEST_F(SettingsSectionsTest, MissingFileOrKeysGiveTheDefaults) {
  for (const std::optional<std::string>& start : {std::optional<std::string>(), std::optional<std::string>(kOtherSections)}) {
    SCOPED_TRACE(start ? "other sections only" : "no file");
    if (start) put(path(), *start);
    IniFile ini(path());

    const DeviceSettings devices(ini);
    EXPECT_EQ(devices.mode(), 0);
    EXPECT_EQ(devices.count(), 0);
    EXPECT_EQ(devices.countUpTo(5), 0);
    EXPECT_EQ(devices.card(0), "");
    EXPECT_EQ(devices.cardIdentity(0), "");

    expectPlace(MainWindowSettings(ini).place(), 0, 300, 500, 155);
    const WindowPlace playlist = PlaylistSettings(ini).place();
    expectPlace(playlist, INT_MIN, INT_MIN, 500, 300);
    EXPECT_FALSE(PlaylistSettings::hasPosition(playlist));

    const DeckSettings decks(ini);
    EXPECT_EQ(decks.count(), 2);
    const DeckSettings::Deck deck = decks.deck("Player 03", 30, 40);
    expectPlace(deck.place, 30, 40, 250, 300);
    EXPECT_EQ(deck.elapse, 1);
    EXPECT_EQ(deck.autoCue, 0);
    EXPECT_EQ(deck.keyLock, 0);
  }
  IniFile missing(path("none.ini"));
  EXPECT_EQ(LanguageSetting(missing).read(), "leng.dll");
}

TEST_F(SettingsSectionsTest, StoredValuesAreReadWithoutRegardToCase) {
  put(path(),
      "[mainwnd]\nleft=-20\nTOP=7\nWidth=640\nheight=480\nLanguage=lita.dll\n\n"
      "[PLAYLIST]\nLeft=0\nTop=0\nWidth=300\nHeight=200\n\n"
      "[player 01]\nLeft=260\nTop=10\nWidth=251\nHeight=301\nElapse=0\nautocue=1\nKEYLOCK=1\n\n"
      "[Player]\nCount=3\n\n"
      "[devices]\nmode=2\nCOUNT=2\ncard_0=Desk Speakers\nCard_1=Headphones\n\n"
      "[Present Devices]\ndesk speakers={0D1F8C2A-0000-5000-8000-000000000001}\n");
  IniFile ini(path());
  expectPlace(MainWindowSettings(ini).place(), -20, 7, 640, 480);
  EXPECT_EQ(LanguageSetting(ini).read(), "lita.dll");
  const WindowPlace playlist = PlaylistSettings(ini).place();
  expectPlace(playlist, 0, 0, 300, 200);
  EXPECT_TRUE(PlaylistSettings::hasPosition(playlist));
  const DeckSettings decks(ini);
  EXPECT_EQ(decks.count(), 3);
  const DeckSettings::Deck deck = decks.deck("Player 01", 250, 0);
  expectPlace(deck.place, 260, 10, 251, 301);
  EXPECT_EQ(deck.elapse, 0);
  EXPECT_EQ(deck.autoCue, 1);
  EXPECT_EQ(deck.keyLock, 1);
  const DeviceSettings devices(ini);
  EXPECT_EQ(devices.mode(), 2);
  EXPECT_EQ(devices.count(), 2);
  EXPECT_EQ(devices.card(1), "Headphones");
  EXPECT_EQ(devices.cardIdentity(0), "{0D1F8C2A-0000-5000-8000-000000000001}");
  EXPECT_EQ(devices.cardIdentity(1), "");   // a description without [present Devices] entry
  EXPECT_EQ(deviceGuidText(ini, "Card_0"), devices.cardIdentity(0));
}

// The counts are held in their bounds; the other values are handed on as stored, for the
// window kit and the device dialog decide what a strange one means.
TEST_F(SettingsSectionsTest, BoundsAndStrangeValues) {
  struct Case {
    const char* value;
    int deckCount;      // [Player] Count=value
    int devicesUpTo4;   // [Devices] Count=value, countUpTo(4)
    int mode;           // [Devices] Mode=value
    int left;           // [MainWnd] Left=value
  };
  const Case cases[] = {
      {"5", 5, 4, 5, 5},
      {"32", 32, 4, 32, 32},
      {"33", 32, 4, 33, 33},
      {"-3", 0, 0, -3, -3},
      {"  12px", 12, 4, 12, 12},
      {"abc", 2, 0, 0, 0},           // no digits: each key's default
      {"", 2, 0, 0, 0},
      {"99999999999", 32, 4, INT_MAX, INT_MAX},
      {"\"3\"", 3, 3, 3, 3},         // one pair of quotes is removed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    const std::string v = c.value;
    put(path(), "[Player]\nCount=" + v + "\n[Devices]\nCount=" + v + "\nMode=" + v + "\n[MainWnd]\nLeft=" + v + "\n");
    IniFile ini(path());
    EXPECT_EQ(DeckSettings(ini).count(), c.deckCount);
    EXPECT_EQ(DeviceSettings(ini).countUpTo(4), c.devicesUpTo4);
    EXPECT_EQ(DeviceSettings(ini).mode(), c.mode);
    EXPECT_EQ(MainWindowSettings(ini).place().left, c.left);
  }
}

TEST_F(SettingsSectionsTest, TextsAreCutToTheirBuffers) {
  IniFile ini(path());
  ASSERT_TRUE(ini.writeText("Devices", "Card_0", std::string(60, 'd')));
  ASSERT_TRUE(ini.writeText("present Devices", std::string(48, 'd'), "{id}"));
  ASSERT_TRUE(ini.writeText("MainWnd", "Language", std::string(300, 'l')));
  EXPECT_EQ(DeviceSettings(ini).card(0), std::string(48, 'd'));
  EXPECT_EQ(DeviceSettings(ini).cardIdentity(0), "{id}");   // found by the cut description
  EXPECT_EQ(LanguageSetting(ini).read(), std::string(259, 'l'));
}

// Each writer against the plain IniFile calls that the program made before it had the
// section writers: on a missing file, on a file of other sections and on a file that
// holds the section already (with CRLF line ends and a comment), the bytes are the same.
TEST_F(SettingsSectionsTest, WritesGiveTheSameBytesAsThePlainCalls) {
  using Write = std::function<bool(IniFile&)>;
  struct Case {
    const char* name;
    Write writer;
    Write plain;
  };
  const WindowPlace place{-5, 20, 640, 480};
  const std::vector<Case> cases = {
      {"main window place", [&](IniFile& ini) { return MainWindowSettings(ini).writePlace(place); },
       [](IniFile& ini) {
         return ini.writeInt("MainWnd", "Left", -5) && ini.writeInt("MainWnd", "Top", 20) &&
                ini.writeInt("MainWnd", "Width", 640) && ini.writeInt("MainWnd", "Height", 480);
       }},
      {"playlist place", [&](IniFile& ini) { return PlaylistSettings(ini).writePlace(place); },
       [](IniFile& ini) {
         return ini.writeInt("Playlist", "Left", -5) && ini.writeInt("Playlist", "Top", 20) &&
                ini.writeInt("Playlist", "Width", 640) && ini.writeInt("Playlist", "Height", 480);
       }},
      {"deck", [&](IniFile& ini) { return DeckSettings(ini).writeDeck("Player 01", {place, 0, 1}); },
       [](IniFile& ini) {
         return ini.writeInt("Player 01", "Left", -5) && ini.writeInt("Player 01", "Top", 20) &&
                ini.writeInt("Player 01", "Width", 640) && ini.writeInt("Player 01", "Height", 480) &&
                ini.writeInt("Player 01", "elapse", 0) && ini.writeInt("Player 01", "AutoCue", 1) &&
                ini.writeInt("Player 01", "Keylock", 0);
       }},
      {"deck count", [](IniFile& ini) { return DeckSettings(ini).writeCount(3); },
       [](IniFile& ini) { return ini.writeInt("Player", "Count", 3); }},
      {"language", [](IniFile& ini) { return LanguageSetting(ini).write("lfra.dll"); },
       [](IniFile& ini) { return ini.writeText("MainWnd", "Language", "lfra.dll"); }},
      {"device enumeration",
       [](IniFile& ini) {
         DeviceSettings devices(ini);
         return devices.writePresent("Desk Speakers", "{0D1F8C2A-0000-5000-8000-000000000001}") &&
                devices.writeCard(0, "Desk Speakers");
       },
       [](IniFile& ini) {
         return ini.writeText("present Devices", "Desk Speakers", "{0D1F8C2A-0000-5000-8000-000000000001}") &&
                ini.writeText("Devices", "Card_0", "Desk Speakers");
       }},
      {"device choice",
       [](IniFile& ini) {
         DeviceSettings devices(ini);
         return devices.writeMode(1) && devices.writeCount(2) && devices.writeCard(0, "Headphones") &&
                devices.writeCard(1, "Desk Speakers");
       },
       [](IniFile& ini) {
         return ini.writeInt("Devices", "Mode", 1) && ini.writeInt("Devices", "Count", 2) &&
                ini.writeText("Devices", "Card_0", "Headphones") && ini.writeText("Devices", "Card_1", "Desk Speakers");
       }},
  };
  const std::optional<std::string> starts[] = {
      std::nullopt,
      std::string(kOtherSections),
      std::string("; settings\r\n[MainWnd]\r\nLeft=1\r\nLanguage=leng.dll\r\n\r\n[Playlist]\r\nHeight=9\r\n\r\n"
                  "[Player 01]\r\nAutoCue=0\r\n[Player]\r\nCount=7\r\n[Devices]\r\nCard_1=Old\r\nMode=0\r\n"
                  "[present Devices]\r\nDesk Speakers={old}\r\n"),
  };
  for (const Case& c : cases) {
    for (const std::optional<std::string>& start : starts) {
      SCOPED_TRACE(std::string(c.name) + (start ? " on " + start->substr(0, 12) : " on no file"));
      if (start) {
        put(path("section.ini"), *start);
        put(path("plain.ini"), *start);
      } else {
        fs::remove(path("section.ini"));
        fs::remove(path("plain.ini"));
      }
      IniFile section(path("section.ini"));
      IniFile plain(path("plain.ini"));
      EXPECT_TRUE(c.writer(section));
      ASSERT_TRUE(c.plain(plain));
      EXPECT_EQ(contents(path("section.ini")), contents(path("plain.ini")));
    }
  }
}

TEST_F(SettingsSectionsTest, AWholeSaveHoldsTheKeysInTheirOrder) {
  IniFile ini(path());
  ASSERT_TRUE(MainWindowSettings(ini).writePlace({0, 300, 500, 155}));
  ASSERT_TRUE(DeckSettings(ini).writeDeck("Player 00", {{0, 0, 250, 300}, 1, 0}));
  ASSERT_TRUE(DeckSettings(ini).writeCount(1));
  EXPECT_EQ(contents(path()),
            "[MainWnd]\nLeft=0\nTop=300\nWidth=500\nHeight=155\n\n"
            "[Player 00]\nLeft=0\nTop=0\nWidth=250\nHeight=300\nelapse=1\nAutoCue=0\nKeylock=0\n\n"
            "[Player]\nCount=1\n");
}

// [SongList]: every column hidden without the section; only "1" shows one; a save writes
// the three keys in their order and reads back as written.
TEST_F(SettingsSectionsTest, TheSongListsColumns) {
  put(path(), kOtherSections);
  {
    IniFile ini(path());
    EXPECT_EQ(SongColumnSettings::read(ini).shown, (std::array<bool, 3>{false, false, false}));
  }
  put(path(), "[SongList]\nLength=1\nloudness=2\nBPM=x\n");
  {
    IniFile ini(path());
    EXPECT_EQ(SongColumnSettings::read(ini).shown, (std::array<bool, 3>{true, false, false}));
  }
  put(path(), "");
  IniFile ini(path());
  SongColumnSettings columns;
  columns.shown = {false, true, true};
  ASSERT_TRUE(columns.write(ini));
  EXPECT_EQ(contents(path()), "[SongList]\nLength=0\nLoudness=1\nBPM=1\n");
  EXPECT_EQ(SongColumnSettings::read(ini).shown, columns.shown);
}

// A write that IniFile refuses (a name that would break the format, a read-only file)
// fails the writer and leaves the file as it was.
TEST_F(SettingsSectionsTest, ARefusedWriteFailsTheWriterAndChangesNothing) {
  put(path(), kOtherSections);
  IniFile ini(path());
  EXPECT_FALSE(DeckSettings(ini).writeDeck("Player ]1", {{1, 2, 3, 4}, 1, 1}));
  EXPECT_FALSE(writeWindowPlace(ini, "", {1, 2, 3, 4}));
  EXPECT_FALSE(DeviceSettings(ini).writePresent("Bad=Name", "{id}"));
  EXPECT_EQ(contents(path()), kOtherSections);

  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
  EXPECT_FALSE(MainWindowSettings(ini).writePlace({1, 2, 3, 4}));
  EXPECT_FALSE(LanguageSetting(ini).write("lfra.dll"));
  EXPECT_EQ(contents(path()), kOtherSections);
}

}  // namespace

namespace {

TEST_F(SettingsSectionsTest, ScanFoldersAreKeptInTheOrderAddedEachOnce) {
  put(path(), kOtherSections);
  IniFile ini(path());
  ScanFolderSettings folders(ini);
  EXPECT_TRUE(folders.read().empty());
  EXPECT_TRUE(folders.add("/srv/music/"));
  EXPECT_TRUE(folders.add("/media/dj/USB STICK"));
  EXPECT_TRUE(folders.add("/srv/music"));  // stored already
  EXPECT_FALSE(folders.add(""));
  EXPECT_FALSE(folders.add("/a\nb"));
  EXPECT_EQ(folders.read(), (std::vector<std::string>{"/srv/music", "/media/dj/USB STICK"}));
  EXPECT_EQ(contents(path()), std::string(kOtherSections) +
                                  "\n[Scan]\nFolder1=/srv/music\nFolders=2\nFolder2=/media/dj/USB STICK\n");
}

TEST_F(SettingsSectionsTest, DamagedScanFoldersReadAsWhatIsThere) {
  put(path(), "[Scan]\nFolders=99999\nFolder1=/x\nFolder3=/y\nFolder4=\nFolder5=/x\n");
  IniFile ini(path());
  EXPECT_EQ(ScanFolderSettings(ini).read(), (std::vector<std::string>{"/x", "/y"}));
  put(path(), "[Scan]\nFolders=-3\nFolder1=/x\n");
  EXPECT_TRUE(ScanFolderSettings(ini).read().empty());
}

}  // namespace
