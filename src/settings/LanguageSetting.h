// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// [MainWnd] "Language" of mxl.ini: the file name of the language pack the program starts
// with. On top of an IniFile (each call reads or writes the file at once).
//
// Threads: UI thread only (like IniFile). Ownership: the IniFile must outlive the object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class IniFile;

class LanguageSetting {
 public:
  // The pack when the key is missing: English.
  static constexpr const char* kDefaultPack = "leng.dll";
  // A C buffer of that size: values are cut to kBuffer - 1 bytes.
  static constexpr std::size_t kBuffer = 260;

  explicit LanguageSetting(IniFile& ini);

  // The stored file name as it is (a path or an unknown name included); kDefaultPack
  // when the file or the key is missing.
  std::string read() const;
  // Writes the file name at once; false, with the file unchanged, when it cannot be
  // replaced.
  bool write(std::string_view packFile);

 private:
  IniFile& ini_;
};
