// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// mxl.ini: the program's settings, read and written key by key in the classic
// initialisation-file format:
//
//   [Section]
//   Key=Value
//
// Sections and keys are matched without regard to ASCII case; a read of a missing key
// yields the caller's default; every write goes to the file at once and replaces it
// atomically (a temporary file in the same folder, fsync, rename), so a crash never
// leaves it half written. Nothing is cached: each call reads the file afresh, so several
// IniFile objects on the same path (the main window, a dialog) always agree.
//
// Damaged files: bytes of any value (NULs included), lines of any length, lines outside
// any section and lines without "=" never crash a read or a write. Lines before the first
// section, comments (";") and unreadable lines belong to no key and are kept as
// they are by writes.
// Duplicates: the FIRST occurrence of a section
// and, inside it, the first occurrence of a key win, for reads and for writes; later
// copies are kept in the file untouched and never read.
//
// Threads: UI thread (one thread at a time per file; the class holds no lock).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& path() const;

  // True when the file is a regular file that can be opened for reading (the program's
  // test for "not a first start": a read-only mxl.ini, or one in a read-only working
  // folder, still holds the user's settings).
  bool isPresent() const;

  // The key's value read as an integer: optional blanks, an optional sign and the leading
  // decimal digits ("12px" reads 12). `def` when the file, section or key is missing or
  // the value has no leading digits; values beyond the int range are clamped.
  int readInt(std::string_view section, std::string_view key, int def) const;

  // The key's value (blanks around it and one pair of enclosing quotes removed, cut at a
  // NUL) or `def` when missing, cut to bufferSize-1 bytes like a C buffer of bufferSize
  // (so bufferSize 0 or 1 gives ""). A cut never splits a UTF-8 sequence of a valid
  // UTF-8 value.
  std::string readText(std::string_view section, std::string_view key,
                       std::string_view def, std::size_t bufferSize) const;

  // Replaces the key's value or adds the key, creating the section and the file when
  // missing. False, with the file unchanged, when it cannot be replaced (also when it is
  // present but not writable for this user: a read-only mxl.ini stays as it is), or when
  // the section, key or value would break the format (a line break or NUL anywhere, "]"
  // in the section, "=" in the key, a key starting with ";" or "[", an empty section or
  // key).
  bool writeText(std::string_view section, std::string_view key, std::string_view value);
  bool writeInt(std::string_view section, std::string_view key, int value);

 private:
  std::string path_;
};
