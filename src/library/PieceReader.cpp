// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/PieceReader.h"

#include <unistd.h>

#include <cerrno>

namespace {
constexpr std::size_t kPiece = std::size_t{1} << 20;
}

std::size_t readInPieces(int fd, off_t offset, char* out, std::size_t size,
                         const std::function<bool(std::size_t)>& onPiece) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t want = size - done < kPiece ? size - done : kPiece;
    const ssize_t got = ::pread(fd, out + done, want, offset + static_cast<off_t>(done));
    // A signal interrupted the read before any byte arrived; done is unchanged, so the same range
    // is asked for again.
    if (got < 0 && errno == EINTR) continue;
    // Zero means end of file: without this break done would stop growing and the loop would never
    // end.
    if (got <= 0) break;
    // A read may return less than want, so the next one starts right after the bytes received.
    done += static_cast<std::size_t>(got);
    if (!onPiece(done)) break;
  }
  return done;
}
