// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/Leftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "base/ReplaceFile.h"
#include "base/SongCopy.h"
#include "library/AtomicFileSet.h"
#include "library/Tags.h"

namespace {

// How a writer names its temporary file: the target's name followed by a suffix.
enum class TempSuffix {
  Unique,  // kUniqueInfix + mkstemp's six letters or digits
  New,     // AtomicFileSet::kTempSuffix
};

struct LeftoverRule {
  std::string_view folder;
  std::string_view target;  // the name the temporary would replace: exactly this, or
  bool exact;               // (exact false) any longer name ending in it
  TempSuffix suffix;
};

constexpr std::array kLeftoverRules = {
    LeftoverRule{".", "mxl.ini", true, TempSuffix::Unique},
    LeftoverRule{"Playlist", ".mxp", false, TempSuffix::Unique},
    LeftoverRule{"Data", "", false, TempSuffix::New},
    LeftoverRule{"Data/Backup", "", false, TempSuffix::New},
    // The recorder's CUE sheet and tracklist and the daily history playlist (TextFiles).
    LeftoverRule{"Recordings", ".cue", false, TempSuffix::New},
    LeftoverRule{"Recordings", ".txt", false, TempSuffix::New},
    LeftoverRule{"Playlist/History", ".m3u", false, TempSuffix::New},
};

// IniFile and PlaylistFile name their temporaries target + ".partial-" + mkstemp's six
// characters, so a user's own "mxl.ini.backup" or "set.mxp.before" is never taken for one.
constexpr std::string_view kUniqueInfix = kPartialInfix;  // base/ReplaceFile.h
constexpr std::size_t kUniqueLength = 6;

bool isUniqueCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The target's name when `name` is target + suffix, else empty.
std::string_view targetOf(std::string_view name, TempSuffix suffix) {
  if (suffix == TempSuffix::New) {
    const std::string_view ending = AtomicFileSet::kTempSuffix;
    if (name.size() <= ending.size() || name.substr(name.size() - ending.size()) != ending) return {};
    return name.substr(0, name.size() - ending.size());
  }
  const std::size_t suffixLength = kUniqueInfix.size() + kUniqueLength;
  if (name.size() <= suffixLength) return {};
  const std::string_view unique = name.substr(name.size() - kUniqueLength);
  if (name.substr(name.size() - suffixLength, kUniqueInfix.size()) != kUniqueInfix ||
      !std::all_of(unique.begin(), unique.end(), isUniqueCharacter))
    return {};
  return name.substr(0, name.size() - suffixLength);
}

bool matches(const LeftoverRule& rule, std::string_view name) {
  const std::string_view target = targetOf(name, rule.suffix);
  if (rule.exact) return target == rule.target;
  return target.size() > rule.target.size() && target.substr(target.size() - rule.target.size()) == rule.target;
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void removeIn(const std::string& folder, const LeftoverRule& rule, std::vector<std::string>& removed) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> doomed;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (matches(rule, name)) doomed.push_back(folder + "/" + std::string(name));
  }
  ::closedir(dir);
  for (const std::string& path : doomed)
    if (isRegularFile(path) && ::unlink(path.c_str()) == 0) removed.push_back(path);
}

}  // namespace

bool isInterruptedWrite(std::string_view folder, std::string_view name) {
  for (const LeftoverRule& rule : kLeftoverRules)
    if (rule.folder == folder && matches(rule, name)) return true;
  return false;
}

std::vector<std::string> removeInterruptedWrites(const std::string& workingDirectory) {
  std::vector<std::string> removed;
  for (const LeftoverRule& rule : kLeftoverRules)
    removeIn(workingDirectory + "/" + std::string(rule.folder), rule, removed);
  // The song copies a tag write named beside their songs, which may lie in any folder.
  for (std::string& copy : removeRecordedCopies(workingDirectory + "/Data/" + std::string(kSongCopyJournal)))
    removed.push_back(std::move(copy));
  std::sort(removed.begin(), removed.end());
  return removed;
}
