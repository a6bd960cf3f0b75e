// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// mxl.ini as the program reads and writes it: round trips, the profile-file rules and
// damaged files.
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Drives IniFile against a real file in a temporary folder that each test gets anew. A test either
// puts raw bytes on disk or starts with no file, calls the reads and writes, and then compares the
// values or the file's exact bytes. The parameterised fixtures further down inherit this one, so
// their rows run on the same path. Reads fall back to the caller's default, while a refused or
// failed write returns false and must leave what was there.
class IniFileTest : public ::testing::Test {
 protected:
  void put(const std::string& content) const { TempFolder::writeFile(path_, content); }
  std::string contents() const { return TempFolder::readFile(path_); }

  // Declaration order matters: folder_ is initialised from temp_, and path_ from folder_.
  TempFolder temp_{"ini"};
  std::string folder_ = temp_.path();
  std::string path_ = folder_ + "/mxl.ini";
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotPresent) {
  IniFile ini(path_);
  EXPECT_FALSE(ini.isPresent());
  EXPECT_EQ(ini.readInt("MainWnd", "Top", 300), 300);
  EXPECT_EQ(ini.readText("MainWnd", "Language", "leng.dll", 260), "leng.dll");
}

TEST_F(IniFileTest, FirstWriteCreatesFileAndSection) {
  IniFile ini(path_);
  ASSERT_TRUE(ini.writeText("MainWnd", "Language", "lger.dll"));
  // The same object reports the file its own write has just created, so presence is not fixed at
  // construction.
  EXPECT_TRUE(ini.isPresent());
  EXPECT_EQ(contents(), "[MainWnd]\nLanguage=lger.dll\n");
}

TEST_F(IniFileTest, RoundTripsAcrossSectionsWithoutCase) {
  IniFile writer(path_);
  ASSERT_TRUE(writer.writeText("MainWnd", "Language", "lfra.dll"));
  ASSERT_TRUE(writer.writeInt("MainWnd", "Left", -12));
  ASSERT_TRUE(writer.writeInt("Player 00", "elapse", 0));
  ASSERT_TRUE(writer.writeText("present Devices", "Null Output 1", "{0D1F8C2A-0000-5000-8000-000000000001}"));
  // The line keeps the spelling it was first written with: the file below still says "Left", now
  // with 40.
  ASSERT_TRUE(writer.writeInt("mainwnd", "LEFT", 40));  // replaces, does not add

  IniFile reader(path_);  // a second object on the same file sees every write at once
  EXPECT_EQ(reader.readText("MAINWND", "language", "", 260), "lfra.dll");
  EXPECT_EQ(reader.readInt("MainWnd", "Left", 0), 40);
  EXPECT_EQ(reader.readInt("player 00", "Elapse", 1), 0);
  EXPECT_EQ(reader.readText("Present devices", "null output 1", "", 49), "{0D1F8C2A-0000-5000-8000-000000000001}");
  // A section added to a file with content gets a blank line before it; the first section of a new
  // file gets none.
  EXPECT_EQ(contents(),
            "[MainWnd]\nLanguage=lfra.dll\nLeft=40\n\n[Player 00]\nelapse=0\n\n"
            "[present Devices]\nNull Output 1={0D1F8C2A-0000-5000-8000-000000000001}\n");
}

TEST_F(IniFileTest, BlanksAroundTheCallersNamesDoNotHideAWrite) {
  IniFile ini(path_);
  ASSERT_TRUE(ini.writeInt("Mixer", "Left", 1));
  ASSERT_TRUE(ini.writeInt("Mixer", "Left ", 5));  // the same key: replaced, not added
  ASSERT_TRUE(ini.writeInt(" Mixer", "Top", 7));
  ASSERT_TRUE(ini.writeInt(" Mixer", "Top", 8));   // found again: no second section
  EXPECT_EQ(ini.readInt("Mixer", "Left", 0), 5);
  EXPECT_EQ(ini.readInt("Mixer", "Left ", 0), 5);
  EXPECT_EQ(ini.readInt(" Mixer", "Top", 0), 8);
  // Names are stored without their outer blanks, and the reads above strip them the same way, so
  // "Left " and "Left" reach one line.
  EXPECT_EQ(contents(), "[Mixer]\nLeft=5\nTop=8\n");
}

TEST_F(IniFileTest, WriteKeepsEverythingElseByteForByte) {
  put("; Mixtrel settings\r\n[MainWnd]\r\nLanguage=leng.dll\r\nTop=5\r\n\r\n[Mixer]\r\nVisible=8\r\n");
  IniFile ini(path_);
  ASSERT_TRUE(ini.writeInt("MainWnd", "Top", 77));
  ASSERT_TRUE(ini.writeInt("MainWnd", "Height", 200));
  // The replaced line keeps its CRLF. The new key goes after the section's last key and before the
  // blank line, and ends in a bare LF, hence "Height=200\n\r\n".
  EXPECT_EQ(contents(),
            "; Mixtrel settings\r\n[MainWnd]\r\nLanguage=leng.dll\r\nTop=77\r\nHeight=200\n\r\n[Mixer]\r\nVisible=8\r\n");
  EXPECT_EQ(ini.readInt("Mixer", "Visible", 0), 8);
}

TEST_F(IniFileTest, TextReadsAreCutToTheBuffer) {
  IniFile ini(path_);
  ASSERT_TRUE(ini.writeText("Devices", "Card_0", std::string(60, 'x')));
  // The size counts a terminating zero as a C buffer would, so 49 leaves room for 48 characters.
  // The default is cut by the same rule: 5 gives "defa".
  EXPECT_EQ(ini.readText("Devices", "Card_0", "", 49), std::string(48, 'x'));
  EXPECT_EQ(ini.readText("Devices", "Card_1", "default text", 5), "defa");
  EXPECT_EQ(ini.readText("Devices", "Card_0", "", 1), "");
  EXPECT_EQ(ini.readText("Devices", "Card_0", "", 0), "");
  // A UTF-8 description is never cut inside a character ("ü" is two bytes).
  ASSERT_TRUE(ini.writeText("Devices", "Card_2", "Kopfh\xC3\xB6rer"));
  // Size 7 leaves six bytes. "Kopfh" takes five and the sixth would be only the first half of the
  // two-byte letter, so the whole letter is dropped.
  EXPECT_EQ(ini.readText("Devices", "Card_2", "", 7), "Kopfh");
}

struct IntCase {
  const char* value;
  int expected;  // with default 42
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base.
class IniIntTest : public IniFileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IniIntTest, ReadsLeadingDecimalDigits) {
  put(std::string("[S]\nk=") + GetParam().value + "\n");
  EXPECT_EQ(IniFile(path_).readInt("S", "k", 42), GetParam().expected) << GetParam().value;
}

// Leading blanks, a sign and one pair of quotes are accepted, and reading stops at the first other
// character: "0x10" gives 0 because the digit before the x counts. Without a digit the default 42
// is returned, and numbers too large for an int are held at its limits. The lowest int is written
// as a subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Values, IniIntTest,
                         ::testing::Values(IntCase{"8", 8}, IntCase{"-250", -250}, IntCase{"+7", 7},
                                           IntCase{"  12px", 12}, IntCase{"\"30\"", 30}, IntCase{"", 42},
                                           IntCase{"abc", 42}, IntCase{"-", 42}, IntCase{"0x10", 0},
                                           IntCase{"99999999999999999999", 2147483647},
                                           IntCase{"-99999999999999999999", -2147483647 - 1}));

struct DamageCase {
  // Becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // A std::string rather than a char pointer, so that content can hold NUL bytes.
  std::string content;
  const char* section;
  const char* key;
  std::string expected;  // readText with default "def", buffer 260
};

class IniDamageTest : public IniFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(IniDamageTest, ReadsWhatCanBeReadAndWritesSafely) {
  const DamageCase& c = GetParam();
  put(c.content);
  IniFile ini(path_);
  EXPECT_EQ(ini.readText(c.section, c.key, "def", 260), c.expected);
  // A write into the damaged file succeeds, reads back, and loses none of its bytes.
  ASSERT_TRUE(ini.writeText("MainWnd", "Language", "lita.dll"));
  EXPECT_EQ(ini.readText("MainWnd", "Language", "", 260), "lita.dll");
  const std::string after = contents();
  // Holds because no row has a Language key in its first [MainWnd], so the write adds a line
  // instead of replacing one. A new row must keep to that.
  EXPECT_GT(after.size(), c.content.size());
  // Looks for the last 16 bytes of the old content. Rows need at least that many, or the
  // subtraction wraps round and substr throws; "[Devices]\nMode=4" has exactly 16.
  EXPECT_NE(after.find(c.content.substr(c.content.size() - 16)), std::string::npos);
}

const std::string kLong(200000, 'A');

// Texts with a NUL inside are given an explicit length, since the constructor from a plain literal
// would stop at the NUL. A header without its closing bracket does not end the section before it,
// so Mode=3 is still found in [Devices]. The 200000 byte value comes back as 259 characters from a
// buffer of 260, and as a line to pass over it must not hide Card_1.
INSTANTIATE_TEST_SUITE_P(
    Files, IniDamageTest,
    ::testing::Values(
        DamageCase{"KeyBeforeAnySection", "Language=lger.dll\n[MainWnd]\nTop=1\n", "MainWnd", "Language", "def"},
        DamageCase{"DuplicateSectionFirstWins", "[MainWnd]\nTop=1\n[Other]\n[mainwnd]\nTop=2\nLanguage=lger.dll\n",
                   "MainWnd", "Top", "1"},
        DamageCase{"KeyOnlyInDuplicateSectionIsUnseen", "[MainWnd]\nTop=1\n[MAINWND]\nLanguage=lger.dll\n",
                   "MainWnd", "Language", "def"},
        DamageCase{"DuplicateKeyFirstWins", "[Devices]\nMode=1\nmode=2\n", "Devices", "Mode", "1"},
        DamageCase{"BinaryBytes", std::string("\xFF\xFE\x01\x80[Devices]\x7F\nMode=\x90\x91\n[Devices]\nMode=2\n", 31),
                   "Devices", "Mode", "def"},
        DamageCase{"NulInsideValueCutsIt", std::string("[Devices]\nCard_0=Null\0Output\n", 29), "Devices", "Card_0",
                   "Null"},
        DamageCase{"NulInsideKeyName", std::string("[Devices]\nCa\0rd_0=x\nCard_0=y\n", 29), "Devices", "Card_0",
                   "y"},
        DamageCase{"VeryLongLine", "[Devices]\nCard_0=" + kLong + "\nCard_1=z\n", "Devices", "Card_1", "z"},
        DamageCase{"VeryLongValueIsCut", "[Devices]\nCard_0=" + kLong + "\n", "Devices", "Card_0",
                   std::string(259, 'A')},
        DamageCase{"UnclosedSectionHeader", "[Devices]\n[Broken\nMode=3\n", "Devices", "Mode", "3"},
        DamageCase{"NoFinalLineBreak", "[Devices]\nMode=4", "Devices", "Mode", "4"},
        DamageCase{"LinesWithoutEquals", "[Devices]\ngarbage line\n=novalue\nMode=5\n", "Devices", "Mode", "5"}),
    [](const auto& row) { return std::string(row.param.name); });

struct RefusedWrite {
  const char* name;
  std::string section;
  std::string key;
  std::string value;
};

class IniRefusedWriteTest : public IniFileTest, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(IniRefusedWriteTest, LeavesTheFileUnchanged) {
  put("[MainWnd]\nLanguage=leng.dll\n");
  const RefusedWrite& w = GetParam();
  EXPECT_FALSE(IniFile(path_).writeText(w.section, w.key, w.value));
  EXPECT_EQ(contents(), "[MainWnd]\nLanguage=leng.dll\n");
}

// Each of these would read back as something else: the line break would start a real [Devices]
// section, a NUL would cut the value to "a", "]" would close the header early, "Lang=uage" would
// become the key Lang, and a leading semicolon would turn the line into a comment.
INSTANTIATE_TEST_SUITE_P(
    Writes, IniRefusedWriteTest,
    ::testing::Values(RefusedWrite{"LineBreakInValue", "MainWnd", "Language", "x\n[Devices]\nMode=2"},
                      RefusedWrite{"NulInValue", "MainWnd", "Language", std::string("a\0b", 3)},
                      RefusedWrite{"BracketInSection", "Main]Wnd", "Language", "x"},
                      RefusedWrite{"EqualsInKey", "MainWnd", "Lang=uage", "x"},
                      RefusedWrite{"EmptyKey", "MainWnd", "", "x"},
                      RefusedWrite{"CommentKey", "MainWnd", ";Language", "x"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(IniFileTest, WriteReplacesTheFileAtomically) {
  put("[MainWnd]\nTop=1\n");
  ::chmod(path_.c_str(), 0640);
  // Taken before the write, since afterwards the path leads to the new file.
  struct stat before {};
  ::stat(path_.c_str(), &before);
  IniFile ini(path_);
  ASSERT_TRUE(ini.writeInt("MainWnd", "Top", 2));
  struct stat after {};
  ::stat(path_.c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file was renamed over the old one
  // The mask drops the file type bits. mkstemp creates files with mode 0600, so 0640 shows that
  // the old file's mode was carried over.
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails) {
  // A write may create the file but not the folder it belongs in.
  IniFile ini(folder_ + "/gone/mxl.ini");
  EXPECT_FALSE(ini.writeInt("MainWnd", "Top", 2));
  EXPECT_FALSE(ini.isPresent());
}

TEST_F(IniFileTest, FileThatCannotBeOpenedForWritingIsNotPresent) {
  fs::create_directory(path_);  // a folder of that name: readable, never writable as a file
  IniFile ini(path_);
  EXPECT_FALSE(ini.isPresent());
  EXPECT_EQ(ini.readInt("MainWnd", "Top", 300), 300);
  EXPECT_FALSE(ini.writeInt("MainWnd", "Top", 2));
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(IniFileTest, ReadOnlyFileIsPresentAndStaysAsItIs) {
  // Permission bits do not hold root back, so the refusal below could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  put("[MainWnd]\nLanguage=lger.dll\n");
  ::chmod(path_.c_str(), 0444);
  IniFile ini(path_);
  EXPECT_TRUE(ini.isPresent());  // the settings are there: no first start
  EXPECT_EQ(ini.readText("MainWnd", "Language", "leng.dll", 260), "lger.dll");
  // Renaming over a file needs write permission on the folder only, which is granted here, so
  // IniFile itself has to respect the file's read-only mode.
  EXPECT_FALSE(ini.writeText("MainWnd", "Language", "lfra.dll"));
  EXPECT_EQ(contents(), "[MainWnd]\nLanguage=lger.dll\n");
}

}  // namespace
