// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Writing bytes to an open file, finishing a written file and flushing a folder: the
// steps every file the program writes goes through (ReplaceFile.h puts them together).
//
// Stateless: any thread, each call on its own file descriptor.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/FileStatus.h"

// The system call behind writeAll, with the signature of pwrite(2): offset is where the
// bytes go, or kAtFilePosition for write(2) at the file's position. A test passes its own
// to make the system misbehave (short writes, EINTR, a full disk).
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size, off_t offset);
constexpr off_t kAtFilePosition = -1;

// write(2) when offset is kAtFilePosition, else pwrite(2).
ssize_t systemWrite(int fd, const void* data, std::size_t size, off_t offset);

// Writes every byte of `bytes` to fd (at offset and on, or at the file's position):
// continues after short writes and repeats a call a signal interrupted (EINTR). Returns 0
// when all is written, else the errno of the failed call; a call that writes nothing
// counts as a full disk (ENOSPC). So every other round writes at least one byte or ends
// the loop: it never spins on a file that takes no more bytes.
int writeAll(int fd, std::string_view bytes, off_t offset = kAtFilePosition, WriteCall call = systemWrite);

// Writes a file's content into fd: returns 0, or the errno of what failed.
using FillFunction = std::function<int(int fd)>;

// Runs fill on fd, flushes the file to disk (fsync) and closes fd (always, also after a
// failure). The failed step ("write", "flush", "close") names `path`.
FileStatus fillAndClose(int fd, const std::string& path, const FillFunction& fill);

// The folder a path lies in: "." for a bare name, "/" for a file at the root.
std::string containingFolder(const std::string& path);

// Flushes a folder's entries (the renames and removals in it) to disk. A failure loses
// nothing already written, so it is not reported.
void flushFolder(const std::string& folder);
