// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What every fuzz target of the project shares: a private working folder per fuzzing
// process (the tests' TempFolder), the check that aborts when a promise breaks, and the
// cutting of an input into pieces. A fuzzing process is single-threaded.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TempFolder.h"

namespace fuzz {

// One folder per fuzzing process, in memory when /dev/shm exists (the code under test
// flushes its writes to disk), removed when the process ends normally.
class Workspace {
 public:
  explicit Workspace(std::string_view name)
      : folder_("fuzz-" + std::string(name), access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") {}

  const std::string& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
};

// Aborts, naming what broke and where, when `ok` is false.
inline void check(bool ok, const char* what, const char* file, int line) {
  if (ok) return;
  std::fprintf(stderr, "%s broken at %s:%d\n", what, file, line);
  std::abort();
}

// The input taken piece by piece from the front.
struct Pieces {
  std::string_view rest;
  std::string_view take(std::size_t n) {
    n = n < rest.size() ? n : rest.size();
    const std::string_view piece = rest.substr(0, n);
    rest.remove_prefix(n);
    return piece;
  }
  // The next `bytes` bytes as a big-endian number (fewer when the input ends).
  std::uint32_t number(std::size_t bytes) {
    std::uint32_t n = 0;
    for (const char c : take(bytes)) n = n * 256 + static_cast<unsigned char>(c);
    return n;
  }
};

}  // namespace fuzz
