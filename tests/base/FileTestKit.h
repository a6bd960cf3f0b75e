// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What the write layer's tests share: a fresh folder per test, a tiny RAM file system that
// fills up or turns read-only, a scripted write(2) that misbehaves on purpose, and the
// look of a folder and a file afterwards.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "TempFolder.h"

// A new empty folder under the system's temporary folder (a TempFolder), removed with all
// it holds; folder / "name" is the path of a file in it.
class TestFolder : public TempFolder {
 public:
  TestFolder() : TempFolder("base") {}
  std::string operator/(const std::string& name) const { return file(name); }
};

// A tmpfs of `bytes` mounted on a new folder (needs root; mounted() is false otherwise),
// unmounted and removed at the end.
class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return folder_.path(); }
  // Makes the file system read-only; false when the remount fails.
  bool makeReadOnly();

 private:
  TestFolder folder_;
  bool mounted_ = false;
};

// What the scripted write call does on one call; the steps repeat from the first.
struct WriteStep {
  enum class Kind { Pass, Interrupt, Nothing, Fail };
  Kind kind = Kind::Pass;
  std::size_t most = static_cast<std::size_t>(-1);  // Pass: at most this many bytes
  int error = 0;                                     // Fail: the errno
};
WriteStep pass(std::size_t most = static_cast<std::size_t>(-1));
WriteStep interrupt();
WriteStep nothing();
WriteStep fail(int error);

// Installs a script for scriptedWrite for its lifetime (one at a time, test thread only).
class WriteScript {
 public:
  // After this many calls scriptedWrite fails with E2BIG, so that a loop that would
  // never end ends, and the test sees the count.
  static constexpr std::size_t kCallLimit = 10000;

  explicit WriteScript(std::vector<WriteStep> steps);
  ~WriteScript();
  std::size_t calls() const { return calls_; }

  ssize_t call(int fd, const void* data, std::size_t size, off_t offset);

 private:
  std::vector<WriteStep> steps_;
  std::size_t calls_ = 0;
};

// A WriteCall that plays the installed WriteScript against the real write(2)/pwrite(2).
ssize_t scriptedWrite(int fd, const void* data, std::size_t size, off_t offset);

// The whole file ("" when it cannot be read), the file's permission bits, and the
// sorted names in a folder.
std::string contentOf(const std::string& path);
unsigned modeOf(const std::string& path);
std::vector<std::string> namesIn(const std::string& folder);
void putFile(const std::string& path, const std::string& content, unsigned mode = 0644);
