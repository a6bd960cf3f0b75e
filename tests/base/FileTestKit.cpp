// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "FileTestKit.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/FileWrite.h"

namespace fs = std::filesystem;

// Gives the write tests a disk that fills up and a write call that fails on cue. SmallDisk mounts
// a tmpfs over its own temporary folder and only records whether that worked, so a test asks
// mounted() first and skips if it did not. A WriteScript registers itself in one global pointer,
// through which scriptedWrite, a plain function without a context argument, finds its steps; a
// script must therefore be alive whenever scriptedWrite is called.
SmallDisk::SmallDisk(std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = ::mount("tmpfs", path().c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // The destructor body runs before folder_ is destroyed, so the unmount comes before the folder's
  // removal; a mount point cannot be removed.
  if (mounted_) ::umount(path().c_str());
}

bool SmallDisk::makeReadOnly() {
  return ::mount("tmpfs", path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

WriteStep pass(std::size_t most) { return {WriteStep::Kind::Pass, most, 0}; }
WriteStep interrupt() { return {WriteStep::Kind::Interrupt, 0, 0}; }
WriteStep nothing() { return {WriteStep::Kind::Nothing, 0, 0}; }
WriteStep fail(int error) { return {WriteStep::Kind::Fail, 0, error}; }

namespace {
WriteScript* installed = nullptr;
}

WriteScript::WriteScript(std::vector<WriteStep> steps) : steps_(std::move(steps)) { installed = this; }

WriteScript::~WriteScript() { installed = nullptr; }

ssize_t WriteScript::call(int fd, const void* data, std::size_t size, off_t offset) {
  if (++calls_ > kCallLimit) {
    errno = E2BIG;
    return -1;
  }
  // calls_ is already counted up, so call 1 plays step 0, and with two steps call 3 plays step 0
  // again. The list must not be empty.
  const WriteStep& step = steps_[(calls_ - 1) % steps_.size()];
  switch (step.kind) {
    case WriteStep::Kind::Pass: return systemWrite(fd, data, std::min(size, step.most), offset);
    case WriteStep::Kind::Interrupt: errno = EINTR; return -1;
    case WriteStep::Kind::Nothing: return 0;
    case WriteStep::Kind::Fail: errno = step.error; return -1;
  }
  return -1;
}

ssize_t scriptedWrite(int fd, const void* data, std::size_t size, off_t offset) {
  return installed->call(fd, data, size, offset);
}

std::string contentOf(const std::string& path) { return TempFolder::readFile(path); }

unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void putFile(const std::string& path, const std::string& content, unsigned mode) {
  TempFolder::writeFile(path, content);
  fs::permissions(path, static_cast<fs::perms>(mode));
}
