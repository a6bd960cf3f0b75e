// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The standard genre names of ID3 tags: the ID3v1 genre byte's 80 names and the 112 that
// Winamp added (192 in all), by number. ID3v2 genre frames refer to them as "(n)" or "n".
//
// Pure functions over a constant table: any thread.
#pragma once

#include <optional>
#include <string_view>

// The name of genre number n; empty when n has none (192 and above, 255 "no genre").
std::string_view genreName(unsigned n);

// The number of a standard genre name (ASCII letters compared without case); none when
// the text is no standard name.
std::optional<unsigned> genreNumber(std::string_view name);
