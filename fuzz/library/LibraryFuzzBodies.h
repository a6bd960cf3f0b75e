// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The bodies of the library's fuzz targets, shared with the unit test that replays the
// inputs kept under tests/fuzz/library.load and tests/fuzz/library.tag. Each aborts when an invariant of the library
// breaks; bad input alone must never crash.

#include <cstddef>
#include <cstdint>
#include <string>

// Splits the input into Data.sdb and the four index files, writes them to folder, loads
// the library there and walks every read operation over it.
void fuzzLoadLibrary(const std::uint8_t* data, std::size_t size, const std::string& folder);

// Reads an ID3v1 tag (and a file name) from the input, and displays and stores its texts.
void fuzzReadTag(const std::uint8_t* data, std::size_t size);
