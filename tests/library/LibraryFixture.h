// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Small helpers for the library tests: a temporary folder per test (a TempFolder),
// whole-file reads and writes, and records made from a few texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/SongDatabase.h"
#include "LibraryBuilder.h"
#include "TempFolder.h"
#include "library/SongRecord.h"

namespace libtest {

struct Song {
  std::string path;
  std::string artist;
  std::string songname = "";
  std::string genre = "";
  std::string year = "";
  std::int32_t cue = 0;
};

inline SongRecord makeRecord(const Song& s) {
  SongRecord r{};
  SongRecord::setField(r.path, s.path);
  SongRecord::setField(r.artist, s.artist);
  SongRecord::setField(r.songname, s.songname);
  SongRecord::setField(r.genre, s.genre);
  SongRecord::setField(r.year, s.year);
  r.cuePosition = s.cue;
  return r;
}

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// A fresh folder under the system's temporary folder, removed with the test.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<TempFolder> folder_;
  std::filesystem::path root_;
  std::filesystem::path data_;  // root_/Data: the database folder of the test

  std::filesystem::path file(const std::string& name) const { return data_ / name; }
  // Commits songs as the library scan does: working list, commit, sort, rewrite.
  static bool commit(SongDatabase& db, const std::vector<Song>& songs);
  // A library of songs written to data_ by a database that is then closed.
  void writeLibrary(const std::vector<Song>& songs) const;
  // The five files of data_, by name.
  std::vector<std::string> libraryFiles() const;
};

}  // namespace libtest
