// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/ScanFolderSettings.h"

#include <algorithm>

#include "settings/IniFile.h"

namespace {

constexpr std::string_view kSection = "Scan";
constexpr std::string_view kCount = "Folders";

std::string folderKey(int number) { return "Folder" + std::to_string(number); }

// Stops at one character, so "/" stays "/", while "/srv/music//" becomes "/srv/music"; an empty
// path stays empty.
std::string withoutTrailingSlash(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

}  // namespace

ScanFolderSettings::ScanFolderSettings(IniFile& ini) : ini_(ini) {}

std::vector<std::string> ScanFolderSettings::read() const {
  const int count = std::clamp(ini_.readInt(kSection, kCount, 0), 0, kMaxFolders);
  std::vector<std::string> folders;
  for (int k = 1; k <= count; ++k) {
    std::string folder = withoutTrailingSlash(ini_.readText(kSection, folderKey(k), "", kBuffer));
    // Skipped entries leave no gap in the result, so it can be shorter than the stored count.
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(std::move(folder));
  }
  return folders;
}

bool ScanFolderSettings::add(std::string_view folder) {
  const std::string path = withoutTrailingSlash(folder);
  // read() gets back at most kBuffer - 1 = 4095 bytes, so a longer path would return cut and no
  // longer match itself.
  if (path.empty() || path.size() >= kBuffer) return false;
  const std::vector<std::string> folders = read();
  if (std::find(folders.begin(), folders.end(), path) != folders.end()) return true;
  // Numbers the new key by the stored count, not by folders.size(): with Folders=3 and Folder2
  // empty, read() gives two folders, and size + 1 would overwrite Folder3 instead of adding
  // Folder4.
  const int count = std::clamp(ini_.readInt(kSection, kCount, 0), 0, kMaxFolders);
  if (count >= kMaxFolders) return false;
  // The folder first, then the count: a failed count leaves a key no read looks at.
  return ini_.writeText(kSection, folderKey(count + 1), path) && ini_.writeInt(kSection, kCount, count + 1);
}
