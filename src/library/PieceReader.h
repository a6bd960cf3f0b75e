// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Reading a large part of a file into memory in pieces of 1 MiB (the records of a
// Data.sdb that cannot be mapped), with a call after each piece. Stateless; any thread.

#include <sys/types.h>

#include <cstddef>
#include <functional>

// Reads up to size bytes at offset of fd into out; after each piece calls
// onPiece(bytesReadSoFar), which may return false to stop. Returns the bytes read (fewer
// when the file ends first or a read fails).
std::size_t readInPieces(int fd, off_t offset, char* out, std::size_t size,
                         const std::function<bool(std::size_t)>& onPiece);
