// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Whole small text files of the recorder (tracklists, the play history), replaced
// atomically with the library's AtomicFileSet: a temporary file beside the target,
// flushed, then renamed over it. Any thread; no state.
#pragma once

#include <optional>
#include <string>

// Replaces (or creates) the file at `path` with `text`. False when it could not.
bool replaceTextFile(const std::string& path, const std::string& text);
// The whole file; none when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);
