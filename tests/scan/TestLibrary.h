#pragma once
// Building a library for a test: records made from texts, committed through the database's
// own commit (working list, sort, rewrite), as a scan would.

#include <string>
#include <string_view>
#include <vector>

#include "library/SongRecord.h"

class SongDatabase;

SongRecord songRecord(std::string_view artist, std::string_view songname, std::string_view genre,
                      std::string_view year, std::string_view path);

// Replaces the library with these records; true when the files were written.
bool commitLibrary(SongDatabase& database, const std::vector<SongRecord>& records);
