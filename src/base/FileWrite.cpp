// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "base/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Carries bytes to disk in steps that report an errno or a FileStatus. writeAll() repeats a
// WriteCall, by default this one, until nothing is left; fillAndClose() wraps a fill function with
// flush and close. The folder is flushed separately, by flushFolder().
ssize_t systemWrite(int fd, const void* data, std::size_t size, off_t offset) {
  return offset == kAtFilePosition ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
}

int writeAll(int fd, std::string_view bytes, off_t offset, WriteCall call) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // After 30 of 100 bytes at offset 4096 the next call goes to 4126; at the file's position the
    // system advances by itself.
    const off_t at = offset == kAtFilePosition ? kAtFilePosition : offset + static_cast<off_t>(done);
    // Cleared so that a call failing without setting errno yields EIO, not a stale value.
    errno = 0;
    const ssize_t put = call(fd, bytes.data() + done, bytes.size() - done, at);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno != 0 ? errno : EIO;
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

FileStatus fillAndClose(int fd, const std::string& path, const FillFunction& fill) {
  FileStatus status;
  if (const int error = fill(fd); error != 0) {
    status = FileStatus::failed("write", path, error);
  } else if (::fsync(fd) != 0) {
    status = FileStatus::failed("flush", path, errno);
  }
  // A close error is reported only when nothing failed earlier, so the first cause survives.
  if (::close(fd) != 0 && status.ok()) status = FileStatus::failed("close", path, errno);
  return status;
}

std::string containingFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void flushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
