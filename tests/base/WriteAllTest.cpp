// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// writeAll against a write(2) that writes less than asked, is interrupted, writes nothing
// or fails: every byte lands once and in order, or the failure comes back with its errno
// after a bounded number of calls.
#include "base/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "FileTestKit.h"

namespace {

const std::string kText = "Artist - Song\r\n/music/one.mp3\r\n";

struct WriteCase {
  const char* name;
  std::vector<WriteStep> steps;
  int error;            // what writeAll returns
  std::size_t written;  // bytes of kText in the file afterwards
  std::size_t calls;    // calls of write(2) it took; 0: not checked
};

const std::vector<WriteCase>& writeCases() {
  static const std::vector<WriteCase> cases = {
      {"one call", {pass()}, 0, kText.size(), 1},
      {"one byte per call", {pass(1)}, 0, kText.size(), kText.size()},
      {"short writes of 5 bytes", {pass(5)}, 0, kText.size(), (kText.size() + 4) / 5},
      {"interrupted before each short write", {interrupt(), pass(7)}, 0, kText.size(), 0},
      {"interrupted twice, then whole", {interrupt(), interrupt(), pass()}, 0, kText.size(), 3},
      {"a write of nothing after 4 bytes", {pass(4), nothing()}, ENOSPC, 4, 2},
      {"a write of nothing at once", {nothing()}, ENOSPC, 0, 1},
      {"the disk full after 6 bytes", {pass(6), fail(ENOSPC)}, ENOSPC, 6, 2},
      {"an interrupted call, then an I/O error", {interrupt(), fail(EIO)}, EIO, 0, 2},
      {"quota exceeded", {fail(EDQUOT)}, EDQUOT, 0, 1},
  };
  return cases;
}

TEST(WriteAll, ReportsEveryOutcomeOfWriteAndNeverSpins) {
  for (const WriteCase& c : writeCases()) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    const std::string path = folder / "file";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    WriteScript script(c.steps);
    EXPECT_EQ(writeAll(fd, kText, kAtFilePosition, scriptedWrite), c.error);
    ::close(fd);
    EXPECT_LT(script.calls(), WriteScript::kCallLimit);
    if (c.calls != 0) {
      EXPECT_EQ(script.calls(), c.calls);
    }
    EXPECT_EQ(contentOf(path), kText.substr(0, c.written));
  }
}

// Positional writes (the in-place tag write): a short write continues at the byte after
// the last one written, and the bytes around the range stay.
TEST(WriteAll, ShortPositionalWritesLandAtTheirOffsets) {
  TestFolder folder;
  const std::string path = folder / "song.mp3";
  putFile(path, std::string(20, '.'));
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  WriteScript script({pass(2), interrupt()});
  EXPECT_EQ(writeAll(fd, "TAGabc", 7, scriptedWrite), 0);
  ::close(fd);
  EXPECT_EQ(contentOf(path), ".......TAGabc.......");
}

TEST(WriteAll, ABadDescriptorIsReported) {
  EXPECT_EQ(writeAll(-1, kText), EBADF);
}

TEST(ContainingFolder, NamesTheFolderOfEveryKindOfPath) {
  EXPECT_EQ(containingFolder("mxl.ini"), ".");
  EXPECT_EQ(containingFolder("/mxl.ini"), "/");
  EXPECT_EQ(containingFolder("Playlist/set.mxp"), "Playlist");
  EXPECT_EQ(containingFolder("/home/dj/Data/a.sdx"), "/home/dj/Data");
}

}  // namespace
