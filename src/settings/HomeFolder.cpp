// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/HomeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Picks the program's folder from two environment values, creates it and makes it the working
// directory. The choice in mixtrelHomeFolder is kept apart from the environment, which
// enterMixtrelHome reads, and the directory changes only after makeFolders has succeeded.
bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// mkdir -p: each missing parent in turn; an existing folder is fine.
bool makeFolders(const std::string& path) {
  // Searching from 1 passes over a leading slash: "/a/b" makes "/a", then "/a/b" in the last
  // round.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  // mkdir reports EEXIST for a plain file too, so the full path must still prove to be a folder.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string mixtrelHomeFolder(const char* mixtrelHome, const char* home) {
  if (isSet(mixtrelHome)) return mixtrelHome;
  if (isSet(home)) return std::string(home) + "/Mixtrel";
  return {};
}

bool enterMixtrelHome() {
  const std::string folder = mixtrelHomeFolder(std::getenv("MIXTREL_HOME"), std::getenv("HOME"));
  if (folder.empty()) {
    std::fprintf(stderr, "mixtrel: --home needs MIXTREL_HOME or HOME\n");
    return false;
  }
  if (!makeFolders(folder) || ::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "mixtrel: cannot enter %s: %s\n", folder.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}
