// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Data.sdb opened for reading and in-place writing, held open from the database's
// construction to its destruction (reopened after each commit, whose rename replaces it).
// Owned by SongDatabase; same thread (UI). In-place writes are flushed to disk at once.
// The file stays open for the in-place writes; its records are mapped (mapRecords).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/FileArray.h"
#include "library/SongRecord.h"

class DatabaseFile {
 public:
  static constexpr std::size_t kHeaderSize = 8;

  struct Header {
    std::int32_t marker = 1;
    std::int32_t recordCount = 0;  // as stored; readRecords() does not rely on it
  };

  explicit DatabaseFile(std::string path);
  ~DatabaseFile();
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  const std::string& path() const { return path_; }
  // Opens the file for reading and writing, creating it empty when missing (nothing is
  // written to a new file). A file that may not be written (no permission, a read-only
  // file system) is opened for reading only: writable() is then false. False with error()
  // when the file can be neither opened nor created.
  bool open();
  void close();
  bool isOpen() const { return fd_ >= 0; }
  // Whether the open file takes writes (false also when it is not open).
  bool writable() const { return fd_ >= 0 && writable_; }

  // The header; marker 1 and count 0 for a file shorter than the header.
  Header readHeader() const;
  // Every whole record after the header, whatever count the header gives (a commit writes
  // the count of the records it writes, so a count that differs is damage and the records
  // present are the library); a trailing partial record is left out. The records are
  // mapped from the file (MappedFile), unchecked: LoadChecks.h checks them and the owner
  // repairs what the check names. Read into memory instead when the file cannot be mapped.
  FileArray<SongRecord> mapRecords() const;

  // Writes size bytes at offset and flushes them to disk; false with error() on failure.
  bool writeAt(off_t offset, const void* data, std::size_t size);

  const std::string& error() const { return error_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
  std::string error_;
};
