/*
 * Fills records field by field and passes them through the database's working list, so a test
 * library takes the same form as a scanned one.
 */
#include "TestLibrary.h"

#include "library/SongDatabase.h"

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
  // Entries left in the working list would otherwise be committed along with these.
  database.clearWorkingList();
  for (const SongRecord& r : records) database.addToWorkingList(r);
  database.commitWorkingList();
  database.sortIndexes();
  return database.rewriteFiles();
}
