// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Whole small text files of the recorder (tracklists, the play history), replaced
// atomically with the library's AtomicFileSet: a temporary file beside the target,
// flushed, then renamed over it. Any thread; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Replaces (or creates) the file at `path` with `text`. False when it could not.
bool replaceTextFile(const std::string& path, const std::string& text);
// The whole file; none when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);

// A song's text (artist, title, path) made fit for one line of these files: every control
// character (CR, LF, TAB, ESC, any byte below 0x20, and DEL) becomes a blank.
std::string singleLine(std::string_view text);
