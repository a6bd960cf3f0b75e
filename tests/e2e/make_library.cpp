// mixtrel_e2e_library FOLDER: writes a song library (FOLDER/Data.sdb and its index files)
// from lines on standard input, "artist<TAB>song name<TAB>genre<TAB>year<TAB>path", so
// that end-to-end tests start the program with songs and without the scan dialog.
#include "library/SongDatabase.h"
#include "library/SongRecord.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mixtrel_e2e_library FOLDER < songs.tsv\n");
    return 2;
  }
  SongDatabase database(argv[1]);
  database.load();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    fields.resize(5);
    SongRecord song;
    SongRecord::setField(song.artist, fields[0]);
    SongRecord::setField(song.songname, fields[1]);
    SongRecord::setField(song.genre, fields[2]);
    SongRecord::setField(song.year, fields[3]);
    SongRecord::setField(song.path, fields[4]);
    database.addToWorkingList(song);
  }
  database.commitWorkingList();
  database.sortIndexes();
  if (!database.rewriteFiles()) {
    std::fprintf(stderr, "mixtrel_e2e_library: %s\n", database.lastError().c_str());
    return 1;
  }
  return 0;
}
