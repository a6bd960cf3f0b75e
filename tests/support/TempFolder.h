// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A private folder for one test (or one fuzzing process): made with mkdtemp, so only its
// owner may enter (0700), and removed with everything in it when the object goes, also
// after a test made parts of it read-only. Whole-file reads and writes beside it.
// Single-threaded use; the folder's files may be used from any thread while it lives.

#include <string>
#include <string_view>

class TempFolder {
 public:
  // A new folder "mixtrel-NAME-XXXXXX" in `parent` (the system's temporary folder when
  // empty). Throws std::runtime_error when it cannot be made.
  explicit TempFolder(std::string_view name, const std::string& parent = "");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative; nothing is made.
  std::string file(std::string_view relative) const;

  // Writes a file below the folder (making its folders), replacing what was there.
  void write(std::string_view relative, std::string_view bytes) const;
  // A file below the folder ("" when it does not open).
  std::string read(std::string_view relative) const;

  // Any file, whole ("" when it does not open).
  static std::string readFile(const std::string& path);
  // Writes any file, replacing what was there; its folder must exist.
  static void writeFile(const std::string& path, std::string_view bytes);

 private:
  std::string path_;
};
