// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Replacing a large file the user owns (a song whose tag grows) by a new version that
// cannot outlive a crash unnoticed:
//
//  1. The copy is made without a name (O_TMPFILE in the target's folder): a crash or a
//     kill while it is written leaves nothing behind.
//  2. It is filled, flushed and read back by the caller's check; only a copy that passed
//     gets a name: a hidden one beside the target (kSongCopyPrefix + six characters),
//     recorded in the journal first, then renamed over the target; the journal entry
//     goes last. A crash between the link and the rename leaves the hidden name, and the
//     journal that names it (removeRecordedCopies removes it at the next start).
//  3. Where the folder's file system has no O_TMPFILE (FAT, some network shares), the
//     copy gets its hidden name from the start, recorded in the journal before it is made.
//
// The journal is a small file (one path a line) written atomically (journal + ".new",
// renamed over it); an empty journal path keeps no journal.
//
// Stateless: any thread; callers serialise writes to one target and one journal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/FileStatus.h"
#include "base/FileWrite.h"

constexpr std::string_view kSongCopyPrefix = ".mixtrel-tag-";

struct SongCopyOptions {
  mode_t mode = 0644;                                // permission bits of the new file
  std::optional<std::pair<uid_t, gid_t>> owner;      // given when allowed (EPERM is no failure)
  std::string journal;                    // the journal file; empty for none
  bool allowUnnamed = true;               // false: always the named way (3.), for tests
};

// A file system that keeps no owners or modes (FAT) refuses them with EPERM: no failure.
// Replaces path by what fill writes, after check (given the copy, open for reading and
// writing, offset unspecified) returned 0. On any failure path is untouched, no copy is
// left, and the status names the step ("create", "write", "flush", "check", "link",
// "replace") and its errno (check's own errno for "check").
FileStatus replaceWithCheckedCopy(const std::string& path, const FillFunction& fill, const FillFunction& check,
                                  const SongCopyOptions& options);

// Whether a file name (without folder) is one of those copies.
bool isSongCopyName(std::string_view name);

// Removes the copies the journal names (only regular files whose name isSongCopyName),
// then the journal. Returns the paths removed. Call at start, before any tag write.
std::vector<std::string> removeRecordedCopies(const std::string& journal);
