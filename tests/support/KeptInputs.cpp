// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "KeptInputs.h"

#include <algorithm>
#include <cctype>

#include "TempFolder.h"

// Lists a folder's entries and gives one entry's bytes or a test name made from it. Sorting fixes
// the order, which directory_iterator leaves unspecified.
std::vector<std::filesystem::path> keptInputs(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  // Passing an error code turns a folder that cannot be opened into an empty loop, not an
  // exception.
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::uint8_t> keptInputBytes(const std::filesystem::path& input) {
  const std::string bytes = TempFolder::readFile(input.string());
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string keptInputName(const std::filesystem::path& input) {
  std::string name = input.filename().string();
  // Distinct files can share a result: "a-b" and "a.b" both become "a_b".
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
