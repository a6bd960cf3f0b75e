// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "LibraryFixture.h"

namespace libtest {

std::string readFile(const std::filesystem::path& path) { return TempFolder::readFile(path.string()); }

void writeFile(const std::filesystem::path& path, std::string_view bytes) { TempFolder::writeFile(path.string(), bytes); }

// The paths depend on folder_, so it comes first; a derived fixture that overrides SetUp must call
// this one before using them.
void LibraryTest::SetUp() {
  folder_ = std::make_unique<TempFolder>("lib");
  root_ = folder_->path();
  data_ = root_ / "Data";
  std::filesystem::create_directory(data_);
}

void LibraryTest::TearDown() { folder_.reset(); }

bool LibraryTest::commit(SongDatabase& db, const std::vector<Song>& songs) {
  std::vector<SongRecord> records;
  for (const Song& s : songs) records.push_back(makeRecord(s));
  return commitLibrary(db, records);
}

// The database is closed on return, so the caller can change or reload the files. A failed ASSERT
// leaves only this function, and the test goes on.
void LibraryTest::writeLibrary(const std::vector<Song>& songs) const {
  SongDatabase db(data_.string());
  db.load();
  ASSERT_TRUE(commit(db, songs)) << db.lastError();
}

std::vector<std::string> LibraryTest::libraryFiles() const {
  std::vector<std::string> bytes;
  // Tests pick files by position: 0 is Data.sdb, 1 to 4 the indexes.
  for (const char* name : {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"}) bytes.push_back(readFile(data_ / name));
  return bytes;
}

}  // namespace libtest
