// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/scan/LibraryScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "library/SongDatabase.h"
#include "library/scan/Mp3Name.h"
#include "library/scan/TagReaders.h"

namespace {

// Songs the walk makes room for before the first one (about 47 MB of address space).
constexpr std::size_t kReservedSongs = std::size_t{1} << 17;

std::string withoutTrailingSlash(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The entry's type as the listing gives it, asking the file system only when it does not.
unsigned char entryType(int folderFd, const dirent* entry) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type;
  struct stat info {};
  if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  if (S_ISDIR(info.st_mode)) return DT_DIR;
  if (S_ISREG(info.st_mode)) return DT_REG;
  if (S_ISLNK(info.st_mode)) return DT_LNK;
  return DT_UNKNOWN;
}

bool isLinkToRegularFile(int folderFd, const char* name) {
  struct stat info {};
  return ::fstatat(folderFd, name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

bool opensAsRegularFile(const std::string& path) {
  // O_NONBLOCK: a FIFO that took a song's place must not stop the test.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

}  // namespace

LibraryScanner::LibraryScanner(const SongDatabase& database, std::vector<std::string> excludedMounts)
    : database_(database),
      excludedMounts_(excludedMounts.begin(), excludedMounts.end()),
      readerThreads_(TagReaders::defaultThreads()) {}

// The tag readers are started (on the first new song), fed and joined here, on the worker
// thread: none outlives the call (TagReaders.h says what each touches).
std::vector<SongRecord> LibraryScanner::scan(const std::vector<std::string>& roots) {
  TagReaders readers(found_, cancelled_, readerThreads_);
  readers_ = &readers;
  for (const std::string& root : roots) {
    if (isCancelled()) break;
    if (root.empty()) continue;
    const std::string folder = root.back() == '/' ? root : root + '/';
    walkFolder(AT_FDCWD, folder.c_str(), folder);
  }
  // After cancel the readers leave songs unread: the result keeps the songs before the
  // first of them, every one read, as the serial walk would have stopped there.
  const std::size_t read = readers.finish();
  readers_ = nullptr;
  found_.resize(read);
  return std::move(found_);
}

void LibraryScanner::walkFolder(int parentFd, const char* name, const std::string& folder) {
  if (isCancelled() || !fitsRecordPath(folder)) return;
  if (excludedMounts_.count(withoutTrailingSlash(folder)) != 0) return;
  // Roots may be symbolic links (a home folder often is); entries never are followed.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parentFd == AT_FDCWD ? 0 : O_NOFOLLOW);
  const int fd = ::openat(parentFd, name, flags);
  if (fd < 0) return;
  if (!enterOnce(fd)) {
    ::close(fd);
    return;
  }
  countFolder();
  showCurrent(folder);
  listFolder(fd, folder);  // closes fd
}

void LibraryScanner::listFolder(int folderFd, const std::string& folder) {
  DIR* listing = ::fdopendir(folderFd);
  if (listing == nullptr) {
    ::close(folderFd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (isCancelled()) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const unsigned char type = entryType(folderFd, entry);
    if (type == DT_DIR) {
      readers_->flush();  // a batch holds the songs of one folder
      walkFolder(folderFd, entry->d_name, folder + entry->d_name + '/');
      showCurrent(folder);
    } else if (hasMp3Extension(name)) {
      takeFile(folderFd, entry->d_name, type, folder);
    }
  }
  readers_->flush();
  ::closedir(listing);
}

void LibraryScanner::takeFile(int folderFd, const char* name, unsigned char type, const std::string& folder) {
  if (type == DT_LNK) {
    if (!isLinkToRegularFile(folderFd, name)) return;  // links to folders are not entered
  } else if (type != DT_REG) {
    return;
  }
  std::string path = folder + name;
  if (!fitsRecordPath(path)) return;
  countSong();
  if (database_.containsPath(path)) return;
  // Room for many songs at once: only the pages written become memory, and the found
  // songs are not copied again and again as the list grows. The list moves in memory only
  // when no reader holds a batch of it.
  if (found_.size() == found_.capacity()) {
    readers_->drain();
    if (found_.capacity() == 0) found_.reserve(kReservedSongs);
  }
  SongRecord& record = found_.emplace_back();
  // The path fits (checked above) and the field is zero: the bytes as setField would
  // store them, without its byte-by-byte pass over the whole field.
  std::memcpy(record.path, path.data(), path.size());
  if (!readers_->add(folderFd, folder.size(), found_.size() - 1)) readTagAt(folderFd, name, path, record);
}

bool LibraryScanner::enterOnce(int folderFd) {
  struct stat info {};
  if (::fstat(folderFd, &info) != 0) return false;
  return enteredFolders_.emplace(static_cast<unsigned long>(info.st_dev), static_cast<unsigned long>(info.st_ino))
      .second;
}

std::vector<std::size_t> LibraryScanner::findMissing(const std::vector<std::string>& paths) {
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < paths.size() && !isCancelled(); ++i) {
    {
      const std::lock_guard lock(progressMutex_);
      progress_.current = paths[i];
      progress_.tested = i + 1;
    }
    if (!opensAsRegularFile(paths[i])) missing.push_back(i);
  }
  return missing;
}

LibraryScanner::Progress LibraryScanner::progress() const {
  const std::lock_guard lock(progressMutex_);
  return progress_;
}

void LibraryScanner::showCurrent(const std::string& text) {
  const std::lock_guard lock(progressMutex_);
  progress_.current = text;
}

void LibraryScanner::countFolder() {
  const std::lock_guard lock(progressMutex_);
  ++progress_.folders;
}

void LibraryScanner::countSong() {
  const std::lock_guard lock(progressMutex_);
  ++progress_.songs;
}
