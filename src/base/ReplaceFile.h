// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Replacing a whole file atomically: the new content goes into a temporary file in the
// target's folder, is flushed to disk and renamed over the target; then the folder is
// flushed, so the new name survives a power cut. A crash at any moment leaves the old file
// or the new one, never a mix, and at worst the temporary beside it (settings/Leftovers.h
// removes the program's own at the next start, by name).
//
// Stateless: any thread; callers serialise writes to one target themselves.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/FileStatus.h"
#include "base/FileWrite.h"

// The temporary file of a replaced target is target + kPartialInfix + mkstemp's six
// letters or digits, unless the caller names another.
constexpr std::string_view kPartialInfix = ".partial-";

struct ReplaceOptions {
  // mkstemp pattern of the temporary (ending in "XXXXXX", in the target's folder); empty
  // for target + kPartialInfix + "XXXXXX".
  std::string temporary;
  // Permission bits of the new file; none for those of the file it replaces (0644 when
  // there is none).
  std::optional<mode_t> mode;
  // Owner and group to give the new file; a refusal for want of rights (EPERM) is not a
  // failure, the file then belongs to this user.
  std::optional<std::pair<uid_t, gid_t>> owner;
};

// Replaces `path` by what fill writes into the temporary (see the top of this file).
// On any failure the temporary is removed, `path` is left as it was, and the status names
// the failed step and its errno: "create" (the temporary), "set the owner of", "set the
// mode of", "write", "flush", "close" (the temporary), "replace" (the rename onto path).
FileStatus replaceFile(const std::string& path, const FillFunction& fill, const ReplaceOptions& options = {});

// The same with the whole content given.
FileStatus replaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options = {});
