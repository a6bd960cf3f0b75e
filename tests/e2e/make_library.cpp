// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// mixtrel_e2e_library FOLDER: writes a song library (FOLDER/Data.sdb and its index files)
// from lines on standard input, "artist<TAB>song name<TAB>genre<TAB>year<TAB>path", so
// that end-to-end tests start the program with songs and without the scan dialog.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryBuilder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mixtrel_e2e_library FOLDER < songs.tsv\n");
    return 2;
  }
  std::vector<SongRecord> songs;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    fields.resize(5);
    songs.push_back(songRecord(fields[0], fields[1], fields[2], fields[3], fields[4]));
  }
  const std::string error = writeLibrary(argv[1], songs);
  if (!error.empty()) {
    std::fprintf(stderr, "mixtrel_e2e_library: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
