// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Which directory entries the library scan takes as songs, and which paths fit a record.
// Pure functions: any thread.

#include <cstddef>
#include <string_view>

// The longest path a record holds (its path field less the terminating NUL).
inline constexpr std::size_t kMaxPathBytes = 259;

// True when the part of name from its last dot on is ".MP3" with the two letters after the
// dot folded to upper case (ASCII only): "a.mp3", "a.Mp3", "a.mP3", "a.MP3" match;
// "a.mp3x", "a.mp", "a.mp4", "song.mp3.bak" and a name without a dot do not.
bool hasMp3Extension(std::string_view name);

// True when path fits a record's path field (at most kMaxPathBytes bytes).
inline bool fitsRecordPath(std::string_view path) { return path.size() <= kMaxPathBytes; }
