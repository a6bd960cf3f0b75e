// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// One entry of the playlist: the text shown (artist + " - " + song name of its song's
// record), its song's path as the library stores it (bytes), and why automatic playback
// last passed it over (empty while it is playable). Plain data.
#pragma once

#include <QString>

#include <string>

struct PlaylistEntry {
  QString text;
  std::string path;
  QString unplayable;
};
