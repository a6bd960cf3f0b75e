// One entry of the playlist: the text shown (artist + " - " + song name of its song's
// record) and its song's path as the library stores it (bytes). Plain data.
#pragma once

#include <QString>

#include <string>

struct PlaylistEntry {
  QString text;
  std::string path;
};
