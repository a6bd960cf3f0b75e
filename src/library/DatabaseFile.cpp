// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/DatabaseFile.h"

#include "base/FileWrite.h"
#include "library/PieceReader.h"
#include "library/MappedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Reads errno, so it has to be called before another system call can replace the value.
std::string describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

DatabaseFile::DatabaseFile(std::string path) : path_(std::move(path)) {}

DatabaseFile::~DatabaseFile() { close(); }

bool DatabaseFile::open() {
  // Lets open() be called again on an open object: the path is looked up anew, so a file renamed
  // over the old one is the one opened.
  close();
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  // Also reached when the file is missing from a folder that takes no new files; the read-only
  // attempt below then fails too and open() returns false.
  if (fd_ < 0 && errno == ENOENT) fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  writable_ = fd_ >= 0;
  if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // Composed before the next open can change errno. The text stays in error() even when the
    // read-only open succeeds and true is returned.
    error_ = describe("cannot write", path_);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // shown, never written
    return fd_ >= 0;
  }
  if (fd_ < 0) {
    error_ = describe("cannot open", path_);
    return false;
  }
  error_.clear();
  return true;
}

void DatabaseFile::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second close(), such as the destructor's, do nothing.
  fd_ = -1;
}

DatabaseFile::Header DatabaseFile::readHeader() const {
  Header header;
  std::int32_t raw[2] = {0, 0};
  // pread takes its own offset and leaves the descriptor's position alone. A short read counts as
  // no header, so the defaults are returned.
  if (fd_ < 0 || ::pread(fd_, raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) return header;
  header.marker = raw[0];
  header.recordCount = raw[1];
  return header;
}

FileArray<SongRecord> DatabaseFile::mapRecords() const {
  struct stat st {};
  // A file shorter than the header stops here, which keeps the subtraction below from going
  // negative.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < static_cast<off_t>(kHeaderSize)) return {};
  const auto present = static_cast<std::size_t>(st.st_size - static_cast<off_t>(kHeaderSize)) / sizeof(SongRecord);
  // The library can hold no more records than a count can name.
  const std::size_t count = std::min(present, static_cast<std::size_t>(INT32_MAX));
  if (count == 0) return {};
  // The size is compared again because the file may have shrunk since fstat; a mapping that is
  // missing or too short falls through to reading.
  if (std::shared_ptr<MappedFile> file = MappedFile::map(fd_); file && file->size() >= kHeaderSize + count * sizeof(SongRecord))
    return FileArray<SongRecord>(std::move(file), kHeaderSize, count);
  PlainArray<SongRecord> records(count);  // read below
  const std::size_t done = readInPieces(fd_, static_cast<off_t>(kHeaderSize), reinterpret_cast<char*>(records.data()),
                                        count * sizeof(SongRecord), [](std::size_t) { return true; });
  // done counts bytes, so the division drops a record that was only partly read.
  records.resize(done / sizeof(SongRecord));  // the file shrank meanwhile: whole records only
  return FileArray<SongRecord>(std::move(records));
}

bool DatabaseFile::writeAt(off_t offset, const void* data, std::size_t size) {
  if (fd_ < 0) {
    error_ = "the library file " + path_ + " is not open";
    return false;
  }
  // The error code comes back as the result, so the message is built from it and not from errno.
  if (const int error = writeAll(fd_, std::string_view(static_cast<const char*>(data), size), offset); error != 0) {
    error_ = FileStatus::failed("write", path_, error).message();
    return false;
  }
  // A failure here is reported although the bytes were already handed to the system, so false does
  // not mean that the file is unchanged.
  if (::fdatasync(fd_) != 0) {
    error_ = describe("cannot flush", path_);
    return false;
  }
  return true;
}
