// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The body of the mxl.ini fuzz target, shared with the unit test that replays the inputs
// kept under tests/fuzz/ini. Aborts when a promise of IniFile breaks;
// bad input alone must never crash.
//
// Input: three length bytes, then a section, a key and a value of those lengths (each at
// most 63 bytes), one byte for a buffer size and four for an integer; the rest is the
// file. Threads: one call at a time per folder (the file lives there).

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the file to folder/mxl.ini, reads the program's keys and the input's key, then
// writes the input's value (and integer) under the input's key and reads them back.
void fuzzIniFile(const std::uint8_t* data, std::size_t size, const std::string& folder);
