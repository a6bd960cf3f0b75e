// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// replaceFile: the new content whole under the old name with the old mode, or, on any
// failure (a short write, a write of nothing, a full disk, a failed rename, a read-only
// folder), the old file whole, no temporary left, and the failed step with its errno.
#include "base/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "FileTestKit.h"

namespace {

// Drives replaceFile through success and through failures at its "create", "write" and "replace"
// steps. The write callback is where a test steps in: it sends the bytes through a WriteScript or
// lists the folder while the temporary exists. Real failures come from a small or read-only tmpfs,
// a missing folder and a directory in the target's place. After a failure the tests look at the
// returned step and errno and, where there was an old file, at its content and its neighbours.
const std::string kOld = "[Mixer]\r\nFade=5\r\n";
const std::string kNew = "[Mixer]\r\nFade=12\r\n[Deck1]\r\nPitch=-3\r\n";

// Whether name is target + ".partial-" + six letters or digits.
bool isPartialOf(const std::string& name, const std::string& target) {
  const std::string infix(kPartialInfix);
  // The exact length is checked first, so the loop below sees six characters and no more: for
  // "set.mxp" the whole name has 7 + 9 + 6 = 22.
  if (name.size() != target.size() + infix.size() + 6 || name.rfind(target + infix, 0) != 0) return false;
  // The cast to unsigned char is needed because isalnum is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (std::size_t i = target.size() + infix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

struct FailCase {
  const char* name;
  std::vector<WriteStep> steps;
  int error;
};

TEST(ReplaceFile, AFailedWriteKeepsTheOldFileWholeAndLeavesNoTemporary) {
  // kNew has 37 bytes and no script lets them all through: the first passes 3, the second 4 + 4 =
  // 8, the third none. A write of nothing sets no errno, so the ENOSPC of the first case has to
  // come from writeAll.
  const std::vector<FailCase> cases = {
      {"a write of nothing after a short write", {pass(3), nothing()}, ENOSPC},
      {"the disk full after interrupted short writes", {pass(4), interrupt(), pass(4), fail(ENOSPC)}, ENOSPC},
      {"an I/O error", {fail(EIO)}, EIO},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    const std::string target = folder / "mxl.ini";
    // 0640 is not the 0644 a new file gets, so the mode check below would notice a file created
    // afresh.
    putFile(target, kOld, 0640);
    WriteScript script(c.steps);
    const FileStatus status =
        replaceFile(target, [](int fd) { return writeAll(fd, kNew, kAtFilePosition, scriptedWrite); });
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.error, c.error);
    EXPECT_EQ(status.step, "write");
    EXPECT_LT(script.calls(), WriteScript::kCallLimit);
    EXPECT_EQ(contentOf(target), kOld);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"mxl.ini"});
  }
}

TEST(ReplaceFile, ShortAndInterruptedWritesGiveTheWholeNewFileWithTheOldMode) {
  TestFolder folder;
  const std::string target = folder / "set.mxp";
  putFile(target, kOld, 0600);
  // The two steps alternate, so the 37 bytes take seven writes of 5 and one of 2, with an EINTR
  // between each pair: 15 calls.
  WriteScript script({pass(5), interrupt()});
  std::vector<std::string> during;
  const FileStatus status = replaceFile(target, [&](int fd) {
    // Listed before the first byte is written, when the old file and the temporary lie side by
    // side.
    during = namesIn(folder.path());
    return writeAll(fd, kNew, kAtFilePosition, scriptedWrite);
  });
  EXPECT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(contentOf(target), kNew);
  EXPECT_EQ(modeOf(target), 0600u);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"set.mxp"});
  // While it is written, the new content lies in the temporary the next start removes.
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(isPartialOf(during[0], "set.mxp") || isPartialOf(during[1], "set.mxp"));
}

TEST(ReplaceFile, ANewFileGetsMode0644AndACallerCanNameTemporaryModeAndOwner) {
  TestFolder folder;
  const std::string fresh = folder / "mxl.ini";
  ASSERT_TRUE(replaceFile(fresh, kNew).ok());
  EXPECT_EQ(contentOf(fresh), kNew);
  EXPECT_EQ(modeOf(fresh), 0644u);

  const std::string song = folder / "song.mp3";
  putFile(song, kOld, 0644);
  ReplaceOptions options;
  options.temporary = folder / ".mixtrel-tag-XXXXXX";
  // Differs from the song's own 0644, so this mode can only have come from the options.
  options.mode = 0604;
  // Only root may give a file to another user. As root the test names a foreign uid, otherwise its
  // own, which needs no privilege.
  options.owner = std::pair(::getuid() == 0 ? uid_t{4321} : ::getuid(), ::getgid());
  std::vector<std::string> during;
  const FileStatus status = replaceFile(
      song,
      [&](int fd) {
        during = namesIn(folder.path());
        return writeAll(fd, kNew);
      },
      options);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(contentOf(song), kNew);
  EXPECT_EQ(modeOf(song), 0604u);
  struct stat st {};
  ASSERT_EQ(::stat(song.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, options.owner->first);
  // The three names are mxl.ini from the first half, song.mp3 and the temporary; the dot sorts
  // before the letters, so the temporary comes first.
  ASSERT_EQ(during.size(), 3u);
  EXPECT_EQ(during[0].rfind(".mixtrel-tag-", 0), 0u);
}

TEST(ReplaceFile, AFullDiskKeepsTheOldFileWhole) {
  SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string target = disk.path() + "/party.mxp";
  putFile(target, kOld);
  const std::string big(256 * 1024, 'x');
  const FileStatus status = replaceFile(target, big);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.error, ENOSPC);
  EXPECT_EQ(status.step, "write");
  EXPECT_NE(status.message().find("No space left on device"), std::string::npos) << status.message();
  EXPECT_EQ(contentOf(target), kOld);
  EXPECT_EQ(namesIn(disk.path()), std::vector<std::string>{"party.mxp"});
  // The space the temporary took is free again: a small write goes through.
  EXPECT_TRUE(replaceFile(target, kNew).ok());
  EXPECT_EQ(contentOf(target), kNew);
}

TEST(ReplaceFile, AFailedRenameKeepsTheTargetAndRemovesTheTemporary) {
  TestFolder folder;
  const std::string target = folder / "mxl.ini";
  // rename(2) does not put a file over a directory, so the write succeeds and only the last step
  // fails.
  std::filesystem::create_directory(target);
  putFile(target + "/keep", kOld);
  const FileStatus status = replaceFile(target, kNew);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.step, "replace");
  EXPECT_EQ(status.path, target);
  EXPECT_NE(status.error, 0);
  EXPECT_EQ(contentOf(target + "/keep"), kOld);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"mxl.ini"});
}

TEST(ReplaceFile, AReadOnlyOrMissingFolderIsReportedAtTheTemporary) {
  const FileStatus missing = replaceFile("/nonexistent-mixtrel-folder/mxl.ini", kNew);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(missing.step, "create");

  // Root may write into a folder without write bits: only a read-only mount stops it.
  SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string target = disk.path() + "/mxl.ini";
  // The old file has to be there before the remount, since nothing can be written afterwards.
  putFile(target, kOld);
  ASSERT_TRUE(disk.makeReadOnly());
  const FileStatus status = replaceFile(target, kNew);
  EXPECT_EQ(status.error, EROFS);
  EXPECT_EQ(status.step, "create");
  EXPECT_EQ(contentOf(target), kOld);
  EXPECT_EQ(namesIn(disk.path()), std::vector<std::string>{"mxl.ini"});
}

}  // namespace
