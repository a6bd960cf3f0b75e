// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A song whose compressed title frame inflates to 2 GB (1.9 MB on disk): reading its tag
// takes no more memory than a normal song's, within a few MB, and still gives the rest
// of its texts. Each reading runs in a child process of its own, whose peak memory the
// system reports.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TempFolder.h"
#include "library/Tags.h"

namespace {

constexpr long kFewMegabytes = 8 * 1024;  // ru_maxrss counts KiB

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool runFixtures(const std::string& arguments) {
  const std::string command = quoted(MIXTREL_PEER_PYTHON) + " " + quoted(MIXTREL_FIXTURE_SCRIPT) + " " + arguments;
  return std::system(command.c_str()) == 0;
}

// The peak memory (KiB) of a child that reads the tag of path; -1 when the child failed.
long peakWhileReading(const std::string& path, const std::string& artist) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    SongRecord record{};
    readTag(path, record);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long peak = record.artistText() == artist ? usage.ru_maxrss : -1;
    const bool sent = ::write(pipeFds[1], &peak, sizeof peak) == static_cast<ssize_t>(sizeof peak);
    _exit(sent ? 0 : 1);
  }
  ::close(pipeFds[1]);
  long peak = -1;
  if (::read(pipeFds[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

}  // namespace

TEST(TagMemory, AFrameThatInflatesTo2GbIsSkippedWithinAFewMegabytes) {
  if (!runFixtures("expect /dev/null")) GTEST_SKIP() << "no Python with mutagen";
  TempFolder temp("huge");
  const std::string huge = temp.path() + "/huge.mp3";
  ASSERT_TRUE(runFixtures("huge " + quoted(huge)));
  ASSERT_TRUE(runFixtures("make " + quoted(temp.path()) + " > /dev/null"));
  const long normalPeak = peakWhileReading(temp.path() + "/mutagen_v23.mp3", "Mutagen Artist");
  const long hugePeak = peakWhileReading(huge, "Huge Artist");
  ASSERT_GT(normalPeak, 0);
  ASSERT_GT(hugePeak, 0);
  EXPECT_LT(hugePeak, normalPeak + kFewMegabytes) << hugePeak << " KiB against " << normalPeak << " KiB";
}
