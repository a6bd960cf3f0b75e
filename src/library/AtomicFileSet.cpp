#include "library/AtomicFileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

std::string describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Flushes a folder's entries (the renames in it) to disk; a failure here loses nothing
// that is already written, so it is not reported.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFileSet::AtomicFileSet(std::string folder) : folder_(std::move(folder)) {}

AtomicFileSet::~AtomicFileSet() { discard(); }

bool AtomicFileSet::remove(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (::unlink(pathOf(name).c_str()) != 0 && errno != ENOENT) {
      error_ = "cannot remove " + pathOf(name) + ": " + std::strerror(errno);
      return false;
    }
  }
  syncFolder(folder_);
  return true;
}

bool AtomicFileSet::stage(const std::string& name, const std::vector<std::string_view>& parts) {
  const std::string temp = pathOf(name) + std::string(kTempSuffix);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = describe("cannot create", temp);
    return false;
  }
  staged_.push_back(name);
  bool ok = true;
  for (const std::string_view part : parts) {
    if (!writeAll(fd, part)) {
      error_ = describe("cannot write", temp);
      ok = false;
      break;
    }
  }
  if (ok && ::fsync(fd) != 0) {
    error_ = describe("cannot flush", temp);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error_ = describe("cannot close", temp);
    ok = false;
  }
  return ok;
}

void AtomicFileSet::keepBackup(const std::string& backupFolder, const std::string& name) {
  const std::string kept = backupFolder + "/" + name;
  const std::string next = kept + std::string(kTempSuffix);
  ::unlink(next.c_str());
  if (::link(pathOf(name).c_str(), next.c_str()) == 0) {
    if (::rename(next.c_str(), kept.c_str()) != 0) ::unlink(next.c_str());
  } else {
    ::unlink(kept.c_str());  // no file of that name now (first commit): none in the backup
  }
}

bool AtomicFileSet::publish(const std::string& backupFolder) {
  if (!backupFolder.empty()) {
    ::mkdir(backupFolder.c_str(), 0755);
    // Not flushed on its own: the flush of the data folder below carries these entries
    // on journalling file systems, and a lost backup never costs the library itself.
    for (const std::string& name : staged_) keepBackup(backupFolder, name);
  }
  bool ok = true;
  std::size_t renamed = 0;
  for (; renamed < staged_.size(); ++renamed) {
    const std::string target = pathOf(staged_[renamed]);
    if (::rename((target + std::string(kTempSuffix)).c_str(), target.c_str()) != 0) {
      error_ = describe("cannot replace", target);
      ok = false;
      break;
    }
  }
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(renamed));
  syncFolder(folder_);
  return ok;
}

void AtomicFileSet::discard() {
  for (const std::string& name : staged_) ::unlink((pathOf(name) + std::string(kTempSuffix)).c_str());
  staged_.clear();
}
