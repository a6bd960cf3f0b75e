// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// [Scan] of mxl.ini: the folders the user added to the scan dialog's list ("Add
// folder..."), kept for the next scans. On top of an IniFile (each call reads or writes
// the file at once).
//
//   [Scan]
//   Folders=2
//   Folder1=/srv/music
//   Folder2=/media/dj/USB STICK
//
// 1. Folders counts the keys Folder1 .. FolderN, at most kMaxFolders; a damaged count reads
//    as at most that many, and a missing or empty FolderK is left out.
// 2. A folder is stored as its path's bytes, without a trailing '/' (except "/").
// 3. add() keeps the order of adding and stores each path once.
//
// Threads: UI thread only (like IniFile). Ownership: the IniFile must outlive the object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class IniFile;

class ScanFolderSettings {
 public:
  static constexpr int kMaxFolders = 100;
  static constexpr std::size_t kBuffer = 4096;  // a path's bytes and its NUL

  explicit ScanFolderSettings(IniFile& ini);

  // The folders added, in the order added.
  std::vector<std::string> read() const;
  // Appends folder when it is not stored yet (true then too). False, with the file
  // unchanged, when it is empty, there are kMaxFolders already, the path cannot be stored
  // (a line break) or the file cannot be replaced.
  bool add(std::string_view folder);

 private:
  IniFile& ini_;
};
