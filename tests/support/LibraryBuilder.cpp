// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "LibraryBuilder.h"

#include <filesystem>

#include "library/SongDatabase.h"

// Makes records from texts and puts them through a SongDatabase to disk. writeLibrary opens a
// database on a folder and hands over to commitLibrary, which a test holding its own database
// calls directly.
SongRecord songRecord(std::string_view artist, std::string_view songname, std::string_view genre,
                      std::string_view year, std::string_view path) {
  SongRecord r{};
  SongRecord::setField(r.artist, artist);
  SongRecord::setField(r.songname, songname);
  SongRecord::setField(r.genre, genre);
  SongRecord::setField(r.year, year);
  SongRecord::setField(r.path, path);
  return r;
}

bool commitLibrary(SongDatabase& database, const std::vector<SongRecord>& records) {
  // Cleared first, so that the commit takes these records and none left in the working list from
  // before.
  database.clearWorkingList();
  for (const SongRecord& r : records) database.addToWorkingList(r);
  database.commitWorkingList();
  database.sortIndexes();
  return database.rewriteFiles();
}

std::string le32(std::int32_t v) {
  // Shifting the unsigned value keeps the two's complement bits: 258 gives 02 01 00 00, and -2
  // gives FE FF FF FF.
  const auto u = static_cast<std::uint32_t>(v);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

std::string writeLibrary(const std::string& folder, const std::vector<SongRecord>& records) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  SongDatabase database(folder);
  database.load();
  return commitLibrary(database, records) ? std::string() : database.lastError();
}
