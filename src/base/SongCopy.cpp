// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "base/SongCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>

namespace {

// Fills, flushes and checks a new file through one descriptor, then renames it over the target.
// The string `named` carries the state between the steps: empty means the copy has no name yet and
// must be linked before the rename, otherwise it is the hidden path that fail unlinks. When a
// journal is kept, a hidden name is written there before a file gets it, so removeRecordedCopies
// can find what a crash left behind.
constexpr std::string_view kJournalTemp = ".new";
constexpr std::size_t kUniqueLength = 6;

std::string uniqueName(const std::string& folder) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string name = folder + "/" + std::string(kSongCopyPrefix);
  // sizeof counts the closing NUL, so the minus one keeps the index within the 62 letters and
  // digits.
  for (std::size_t i = 0; i < kUniqueLength; ++i) name += kLetters[device() % (sizeof kLetters - 1)];
  return name;
}

// The journal names `copy` (empty: names nothing); written atomically.
int writeJournal(const std::string& journal, const std::string& copy) {
  if (journal.empty()) return 0;
  // A journal that is already gone counts as cleared, so ENOENT gives 0.
  if (copy.empty()) return ::unlink(journal.c_str()) == 0 || errno == ENOENT ? 0 : errno;
  const std::string temp = journal + std::string(kJournalTemp);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const FileStatus filled = fillAndClose(fd, temp, [&](int out) { return writeAll(out, copy + "\n"); });
  if (!filled.ok() || ::rename(temp.c_str(), journal.c_str()) != 0) {
    // errno belongs to the rename only when filling succeeded; it is saved here because the unlink
    // may overwrite it.
    const int error = filled.ok() ? errno : filled.error;
    ::unlink(temp.c_str());
    return error;
  }
  flushFolder(containingFolder(journal));
  return 0;
}

// The new file: unnamed when the folder allows it, else a recorded hidden name.
int createCopy(const std::string& folder, const SongCopyOptions& options, std::string& named) {
  if (options.allowUnnamed) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors lead on to the named way; any other, such as EACCES, goes back as -1 with
    // errno still set for the caller.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  }
  named = uniqueName(folder);
  if (const int error = writeJournal(options.journal, named); error != 0) {
    // The caller reads errno after a -1, so the journal's error code is put there.
    errno = error;
    return -1;
  }
  return ::open(named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// Gives the unnamed copy its hidden name (recorded first).
int nameCopy(int fd, const std::string& folder, const SongCopyOptions& options, std::string& named) {
  named = uniqueName(folder);
  if (const int error = writeJournal(options.journal, named); error != 0) return error;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // An unnamed file has no path to link from; its /proc entry is a symbolic link to the open file,
  // which AT_SYMLINK_FOLLOW resolves.
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  // With the name cleared, fail does not unlink a path this copy never received.
  named.clear();
  return error;
}

// Callers pass errno by value, so the close and unlink here cannot change the reported error. The
// copy is unlinked before its journal entry goes, so a crash between the two still leaves the
// record. An error of 0 is reported as EIO.
FileStatus fail(std::string_view step, const std::string& path, int error, int fd, const std::string& named,
                const SongCopyOptions& options) {
  if (fd >= 0) ::close(fd);
  if (!named.empty()) ::unlink(named.c_str());
  writeJournal(options.journal, "");
  return FileStatus::failed(step, path, error != 0 ? error : EIO);
}

}  // namespace

FileStatus replaceWithCheckedCopy(const std::string& path, const FillFunction& fill, const FillFunction& check,
                                  const SongCopyOptions& options) {
  const std::string folder = containingFolder(path);
  std::string named;
  const int fd = createCopy(folder, options, named);
  if (fd < 0) return fail("create", path, errno, -1, named, options);
  if (options.owner && ::fchown(fd, options.owner->first, options.owner->second) != 0 && errno != EPERM)
    return fail("create", path, errno, fd, named, options);
  // The copy was created with 0600 and gets its final bits after the owner, because fchown may
  // clear set-user-id bits.
  if (::fchmod(fd, options.mode) != 0 && errno != EPERM) return fail("create", path, errno, fd, named, options);
  if (const int error = fill(fd); error != 0) return fail("write", path, error, fd, named, options);
  // The data must be on disk before the rename, or a power cut could leave the target's name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail("flush", path, errno, fd, named, options);
  if (const int error = check(fd); error != 0) return fail("check", path, error, fd, named, options);
  if (named.empty()) {
    if (const int error = nameCopy(fd, folder, options, named); error != 0)
      return fail("link", path, error, fd, named, options);
  }
  if (::rename(named.c_str(), path.c_str()) != 0) return fail("replace", path, errno, fd, named, options);
  ::close(fd);
  flushFolder(folder);
  writeJournal(options.journal, "");
  return {};
}

// The prefix has 13 characters, so a match has exactly 19; the last six may be any characters.
bool isSongCopyName(std::string_view name) {
  return name.size() == kSongCopyPrefix.size() + kUniqueLength && name.substr(0, kSongCopyPrefix.size()) == kSongCopyPrefix;
}

std::vector<std::string> removeRecordedCopies(const std::string& journal) {
  std::vector<std::string> removed;
  std::ifstream in(journal);
  for (std::string line; std::getline(in, line);) {
    const std::size_t slash = line.rfind('/');
    const std::string_view name = slash == std::string::npos ? std::string_view(line) : std::string_view(line).substr(slash + 1);
    struct stat st {};
    // lstat does not follow symbolic links, so a link with a matching name is not a regular file
    // and stays.
    if (isSongCopyName(name) && ::lstat(line.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(line.c_str()) == 0)
      removed.push_back(line);
  }
  ::unlink(journal.c_str());
  ::unlink((journal + std::string(kJournalTemp)).c_str());
  return removed;
}
