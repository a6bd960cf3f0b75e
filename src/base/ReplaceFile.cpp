// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "base/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Both replaceFile overloads end in one sequence: pick the mode, create the temporary, set owner
// and mode, fill it, rename it, flush the folder. One FileStatus carries the first failure past
// the later steps to the unlink. The mode is read from the old file before the rename takes that
// file away.
mode_t modeFor(const std::string& path, const ReplaceOptions& options) {
  if (options.mode) return *options.mode;
  struct stat old {};
  // The mask drops the file type and keeps the set-id and sticky bits: 0100640 gives 0640.
  return ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
}

// Owner first: a change of owner may clear the set-user-id bits that the mode then sets.
FileStatus setOwnerAndMode(int fd, const std::string& temp, mode_t mode, const ReplaceOptions& options) {
  if (options.owner && ::fchown(fd, options.owner->first, options.owner->second) != 0 && errno != EPERM)
    return FileStatus::failed("set the owner of", temp, errno);
  if (::fchmod(fd, mode) != 0) return FileStatus::failed("set the mode of", temp, errno);
  return {};
}

}  // namespace

FileStatus replaceFile(const std::string& path, const FillFunction& fill, const ReplaceOptions& options) {
  std::string temp = options.temporary.empty() ? path + std::string(kPartialInfix) + "XXXXXX" : options.temporary;
  const mode_t mode = modeFor(path, options);
  // mkstemp writes the name it chose into temp, so the rename and unlink below act on the real
  // file.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return FileStatus::failed("create", temp, errno);
  FileStatus status = setOwnerAndMode(fd, temp, mode, options);
  if (status.ok()) {
    status = fillAndClose(fd, temp, fill);
  } else {
    ::close(fd);
  }
  if (status.ok() && ::rename(temp.c_str(), path.c_str()) != 0) status = FileStatus::failed("replace", path, errno);
  if (!status.ok()) {
    ::unlink(temp.c_str());
    return status;
  }
  // The rename has already taken effect, so this step does not change the status.
  flushFolder(containingFolder(path));
  return status;
}

FileStatus replaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options) {
  return replaceFile(path, [content](int fd) { return writeAll(fd, content); }, options);
}
