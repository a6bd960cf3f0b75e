// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/DatabaseSongSource.h"

#include "library/LibraryView.h"
#include "library/SongDatabase.h"

// Copies the view's current record into a DeckSong and writes cue points back to the database by
// the song's path. The song is marked as coming from the library even when the record is blank.
std::optional<DeckSong> DatabaseSongSource::currentSong() {
  const SongRecord record = view_.copyCurrent();
  DeckSong song;
  song.path = std::string(record.pathText());
  song.artist = std::string(record.artistText());
  song.songname = std::string(record.songnameText());
  song.cuePosition = record.cuePosition;
  song.fromLibrary = true;
  return song;
}

bool DatabaseSongSource::storeCuePoint(const DeckSong& song, int cuePositionCs) {
  if (database_.isReadOnly()) {
    // The handler is optional, and calling an empty std::function would throw.
    if (refused_) refused_();
    return false;
  }
  return database_.setCuePositionOfPath(song.path, cuePositionCs);
}
