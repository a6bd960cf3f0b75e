// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A whole library file mapped into memory for reading, instead of copied: its pages come
// from the page cache as they are touched, so opening a large library costs neither a copy
// nor fresh memory. The mapping is private (MAP_PRIVATE): a write into the memory copies
// only the page it touches (copy-on-write) and never reaches the file; the program writes
// the file itself (pwrite) and the memory next to it, so that both hold the new value.
//
// A file replaced by a rename while mapped stays mapped as it was (the mapping holds the
// old file). A file truncated from outside while mapped is not guarded: touching a page
// past its new end raises SIGBUS (SongDatabase.h says why this is accepted).
//
// Immutable after construction; the memory may be read from any thread; writes into it
// follow the owner's thread rules. Shared (std::shared_ptr) by the arrays that point into
// it and the checks that read it; unmapped with the last of them.

#include <cstddef>
#include <memory>
#include <string>

class MappedFile {
 public:
  // Maps the regular file at path; nullptr when it is missing, not a regular file, empty
  // or cannot be mapped.
  static std::shared_ptr<MappedFile> open(const std::string& path);
  // The same for an open file (the descriptor stays the caller's).
  static std::shared_ptr<MappedFile> map(int fd);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  MappedFile(char* data, std::size_t size) : data_(data), size_(size) {}
  char* data_;
  std::size_t size_;
};
