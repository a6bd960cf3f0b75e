// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The "Mixer" section of mxl.ini through its one reader and writer: the defaults of a
// missing file, the bounds of the seconds, the values it reads back and the order the
// save command writes the keys in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "TempFolder.h"
#include "settings/MixerSettings.h"

namespace {

// Takes MixerSettings through a real mxl.ini: a test writes raw text or sets fields, and read()
// turns the file back into a struct to compare. Saving is split over three calls, write() for the
// window and fade keys, writeLoudness() for the loudness keys and writeRecordFormat() for the
// recording format, and each reports failure by returning false. Out-of-range numbers are
// corrected while reading, so the file may hold values the struct never shows.
class MixerSettingsTest : public ::testing::Test {
 protected:
  std::string path() const { return folder_ + "/mxl.ini"; }
  void writeFile(const std::string& text) const { TempFolder::writeFile(path(), text); }
  std::string fileText() const { return TempFolder::readFile(path()); }

  // Must stay ahead of folder_, which is initialised from it.
  TempFolder temp_{"mixer-settings"};
  std::string folder_ = temp_.path();
};

TEST_F(MixerSettingsTest, MissingFileReadsTheDefaults) {
  const MixerSettings s = MixerSettings::read(IniFile(path()));
  EXPECT_EQ(s.playStartSeconds, 7);
  EXPECT_EQ(s.fadeTimeSeconds, 5);
  EXPECT_TRUE(s.skipSilence);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.top, 0);
  EXPECT_FALSE(s.visible);
  EXPECT_FALSE(s.recordWav);
}

TEST_F(MixerSettingsTest, ReadsTheStoredValuesWithTheSecondsKeptInRange) {
  struct Row {
    const char* stored;
    int playStart;
    int fadeTime;
    bool skipSilence;
    bool visible;
    bool wav;
  };
  // The second row is out of range: 250 seconds become 100 and -4 become 0. Skipsilence=2 still
  // counts as on, but only 1 of the two formats tried here selects WAV, so RecordFormat=2 reads as
  // false.
  const Row rows[] = {
      {"Playstart=12\nFadetime=3\nSkipsilence=0\nVisible=8\nRecordFormat=1\n", 12, 3, false, true, true},
      {"Playstart=250\nFadetime=-4\nSkipsilence=2\nVisible=0\nRecordFormat=2\n", 100, 0, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    // The position is not held to a range: the negative Top must come back as -20.
    writeFile(std::string("[Mixer]\nLeft=40\nTop=-20\n") + row.stored);
    const MixerSettings s = MixerSettings::read(IniFile(path()));
    EXPECT_EQ(s.playStartSeconds, row.playStart);
    EXPECT_EQ(s.fadeTimeSeconds, row.fadeTime);
    EXPECT_EQ(s.skipSilence, row.skipSilence);
    EXPECT_EQ(s.visible, row.visible);
    EXPECT_EQ(s.recordWav, row.wav);
    EXPECT_EQ(s.left, 40);
    EXPECT_EQ(s.top, -20);
  }
}

// Even loudness and the end at a fade-out: on by default, the target and the drop kept in
// their bounds, written as the mixer's controls change them.
TEST_F(MixerSettingsTest, LoudnessKeysReadWithDefaultsAndBoundsAndWriteBack) {
  struct Row {
    const char* stored;
    bool even;
    int target;
    bool fadeEnd;
    int drop;
  };
  // The first row has the section but no keys and so shows the defaults. The last two pass both
  // limits on either side: the target stays within -24 to -9 and the drop within 6 to 30.
  const Row rows[] = {
      {"", true, -18, true, 15},
      {"EvenLoudness=0\nTargetLufs=-23\nFadeEnd=0\nFadeDrop=20\n", false, -23, false, 20},
      {"TargetLufs=-40\nFadeDrop=2\n", true, -24, true, 6},
      {"TargetLufs=0\nFadeDrop=99\n", true, -9, true, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    writeFile(std::string("[Mixer]\n") + row.stored);
    const MixerSettings s = MixerSettings::read(IniFile(path()));
    EXPECT_EQ(s.evenLoudness, row.even);
    EXPECT_EQ(s.targetLufs, row.target);
    EXPECT_EQ(s.fadeEnd, row.fadeEnd);
    EXPECT_EQ(s.fadeDropLu, row.drop);
  }
  // Clears the last row's values, so that what is read back can only come from writeLoudness or
  // the defaults.
  writeFile("");
  MixerSettings s;
  s.evenLoudness = false;
  s.targetLufs = -14;
  s.fadeDropLu = 12;
  IniFile ini(path());
  ASSERT_TRUE(s.writeLoudness(ini));
  const MixerSettings back = MixerSettings::read(ini);
  EXPECT_FALSE(back.evenLoudness);
  EXPECT_EQ(back.targetLufs, -14);
  EXPECT_TRUE(back.fadeEnd);
  EXPECT_EQ(back.fadeDropLu, 12);
}

TEST_F(MixerSettingsTest, WriteGoesInTheSaveCommandsOrderAndReadsBack) {
  MixerSettings s;
  s.left = 30;
  s.top = 60;
  s.visible = true;
  s.fadeTimeSeconds = 9;
  s.playStartSeconds = 11;
  s.skipSilence = false;
  s.matchBeats = false;
  s.tempoChangePercent = 12;
  IniFile ini(path());
  ASSERT_TRUE(s.write(ini));
  ASSERT_TRUE(MixerSettings::writeRecordFormat(ini, true));
  std::string text = fileText();
  // Carriage returns are removed so that the comparison is about keys and order, not line ends.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  // Visible is stored as 8, not 1. RecordFormat comes last because its own call ran after write(),
  // and the loudness keys are absent because write() leaves them alone.
  EXPECT_EQ(text,
            "[Mixer]\nLeft=30\nTop=60\nVisible=8\nFadetime=9\nPlaystart=11\nSkipsilence=0\nMatchbeats=0\n"
            "Tempochange=12\nRecordFormat=1\n");
  const MixerSettings back = MixerSettings::read(ini);
  EXPECT_EQ(back.playStartSeconds, 11);
  EXPECT_EQ(back.fadeTimeSeconds, 9);
  EXPECT_FALSE(back.skipSilence);
  EXPECT_FALSE(back.matchBeats);
  EXPECT_EQ(back.tempoChangePercent, 12);
  EXPECT_TRUE(back.visible);
  EXPECT_TRUE(back.recordWav);
}

TEST_F(MixerSettingsTest, WriteReportsAFileThatCannotBeReplaced) {
  // The folder does not exist, so the very first key already fails.
  IniFile ini(folder_ + "/missing/mxl.ini");
  EXPECT_FALSE(MixerSettings().write(ini));
}

}  // namespace
