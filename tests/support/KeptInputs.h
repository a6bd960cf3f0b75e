// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The inputs kept from fuzzing (one file each, in a folder per fuzz target), read for the
// unit tests that replay them through the fuzz targets' bodies. The fuzz build replays the
// same folders with the fuzzers themselves.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The files of `folder`, sorted by name (empty when the folder is missing).
std::vector<std::filesystem::path> keptInputs(const std::filesystem::path& folder);
// The bytes of one kept input.
std::vector<std::uint8_t> keptInputBytes(const std::filesystem::path& input);
// The input's file name with every character other than a letter or digit as '_', a valid
// test name: "crash-key-with-trailing-blank" -> "crash_key_with_trailing_blank".
std::string keptInputName(const std::filesystem::path& input);
