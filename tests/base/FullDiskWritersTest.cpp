// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Every writer of the program on a full disk: it reports the failure, the file it would
// have replaced stays whole, and no temporary is left beside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FileTestKit.h"
#include "audio/record/TextFiles.h"
#include "library/AtomicFileSet.h"
#include "playlist/PlaylistFile.h"
#include "settings/IniFile.h"

namespace {

// Runs four writers in turn against a tmpfs too small for what they write. Each row of the table
// holds a lambda that returns true on success; the loop puts the old file on the disk, calls the
// lambda and then compares the file's bytes and the folder's names with those from before.
const std::string kOld = "old content\r\n";
const std::string kBig(256 * 1024, 'x');

struct Writer {
  const char* name;
  const char* file;
  std::function<bool(const std::string& folder, const std::string& path)> write;
};

TEST(FullDisk, EveryWriterFailsAndKeepsTheOldFile) {
  const std::vector<Writer> writers = {
      {"mxl.ini", "mxl.ini", [](const std::string&, const std::string& path) {
         return IniFile(path).writeText("Mixer", "Fade", kBig);
       }},
      {"a playlist", "set.mxp", [](const std::string&, const std::string& path) {
         // Each path has 7 + 200 + 4 = 211 characters, so 2000 of them need 422,000 bytes where
         // the disk holds 65,536.
         return PlaylistFile::write(path, std::vector<std::string>(2000, "/music/" + std::string(200, 'a') + ".mp3"));
       }},
      {"the library's set", "Data.sdb", [](const std::string& folder, const std::string&) {
         AtomicFileSet set(folder);
         const bool staged = set.stage("Data.sdb", {kBig});
         EXPECT_NE(set.error().find("cannot write " + folder + "/Data.sdb.new: No space left on device"),
                   std::string::npos)
             << set.error();
         return staged && set.publish("");
       }},
      {"a tracklist", "take.cue", [](const std::string&, const std::string& path) {
         return replaceTextFile(path, kBig);
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    // Each writer gets its own disk, so space used or files left by one cannot change the result
    // of the next.
    SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string path = disk.path() + "/" + w.file;
    putFile(path, kOld);
    EXPECT_FALSE(w.write(disk.path(), path));
    EXPECT_EQ(contentOf(path), kOld);
    // The list must match exactly, so a leftover under any name fails the test.
    EXPECT_EQ(namesIn(disk.path()), std::vector<std::string>{w.file});
  }
}

}  // namespace
