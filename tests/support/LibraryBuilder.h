// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Libraries for tests, written by the program's own SongDatabase: records made from texts
// and committed as a scan commits them (working list, commit, sort, rewrite), so Data.sdb
// and its four index files are exactly what the program would write.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/SongRecord.h"

class SongDatabase;

SongRecord songRecord(std::string_view artist, std::string_view songname, std::string_view genre,
                      std::string_view year, std::string_view path);

// Replaces the database's library with these records; true when the files were written
// (database.lastError() says why not).
bool commitLibrary(SongDatabase& database, const std::vector<SongRecord>& records);

// The four bytes of a number as the library's files hold it (little-endian), for tests
// that write damaged files by hand.
std::string le32(std::int32_t v);

// Loads the library in `folder` (made when missing) and replaces it with these records;
// "" when the files were written, else the database's error.
std::string writeLibrary(const std::string& folder, const std::vector<SongRecord>& records);
