// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Plain file reads and writes for a benchmark's baselines: the whole file in one string,
// and a write of a whole file followed by fsync (what a program that does no more than
// write its files would pay).
//
//   std::string bytes = bench::fileBytes(path);
//   bench::writeAndFlush(copyPath, bytes);
//
// Any thread; header-only. A file that cannot be opened reads as empty and is not written.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace bench {

// Creates or truncates `path`, writes `bytes` and flushes them to the disk.
inline void writeAndFlush(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  ::fsync(fd);
  ::close(fd);
}

// The whole content of `path`.
inline std::string fileBytes(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

}  // namespace bench
