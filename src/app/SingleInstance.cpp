// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A folder that only this user can enter and that is not a symbolic link.
bool isPrivateFolder(const std::string& folder) {
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails S_ISDIR. Mode 0700 & 077 is 0; 0750
  // leaves 050 and is refused.
  if (::lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string SingleInstance::defaultLockPath(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && isPrivateFolder(runtime)) return std::string(runtime) + "/" + std::string(name) + ".lock";
  const std::string folder = "/tmp/mixtrel-" + std::to_string(::getuid());
  // A folder from an earlier run gives EEXIST; the check below decides whether it is used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!isPrivateFolder(folder)) return {};
  return folder + "/" + std::string(name) + ".lock";
}

SingleInstance::SingleInstance(std::string lockPath) : lockPath_(std::move(lockPath)) {}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
}

bool SingleInstance::claim() {
  // Opening the file again would make a second lock holder, whose flock would conflict with this
  // object's own.
  if (fd_ >= 0) return true;
  // Without O_CLOEXEC a program started from here could inherit the descriptor and keep the lock
  // after this process ends.
  const int fd = lockPath_.empty() ? -1 : ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "mixtrel: no single-instance lock (%s); running without it\n",
                 lockPath_.empty() ? "no private runtime folder" : lockPath_.c_str());
    return true;
  }
  int rc;
  // LOCK_NB makes flock fail at once when the lock is held; only an interrupted call is repeated.
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}
