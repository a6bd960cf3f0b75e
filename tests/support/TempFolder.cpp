// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "TempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

// Makes a uniquely named folder, resolves relative names below it and deletes the whole tree at
// the end. The member read and write go through file() to the static readFile and writeFile, which
// work on any path. The constructor throws on failure, while the destructor drops its filesystem
// errors.
TempFolder::TempFolder(std::string_view name, const std::string& parent) {
  const fs::path where = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
  std::string pattern = (where / ("mixtrel-" + std::string(name) + "-XXXXXX")).string();
  // mkdtemp replaces the six X's inside the buffer itself, so `pattern` holds the real name only
  // after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Folders a test made read-only are opened again first, so that their files can go.
  std::error_code ignored;
  // The top folder comes first, as the walk below cannot list it without read permission.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The walk enters a folder only at the next increment, so permissions added here come in time.
    // Links are left out because fs::permissions follows them and would change the target, perhaps
    // outside this tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempFolder::file(std::string_view relative) const { return path_ + "/" + std::string(relative); }

void TempFolder::write(std::string_view relative, std::string_view bytes) const {
  const std::string target = file(relative);
  fs::create_directories(fs::path(target).parent_path());
  writeFile(target, bytes);
}

std::string TempFolder::read(std::string_view relative) const { return readFile(file(relative)); }

std::string TempFolder::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open is at its end at once, so a missing file reads like an empty one.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempFolder::writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
