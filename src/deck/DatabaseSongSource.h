#pragma once
// DatabaseSongSource: the song database as a deck's song source. A deck takes the
// current record and stores its cue points by path (SongDatabase::setCuePositionOfPath),
// so that a library scan that renumbers the records never puts a cue point into another
// song's record. UI thread only; the database is not owned and must outlive this object.
#include "deck/DeckSongSource.h"

class SongDatabase;

class DatabaseSongSource : public DeckSongSource {
 public:
  explicit DatabaseSongSource(SongDatabase& database) : database_(database) {}
  std::optional<DeckSong> currentSong() override;
  bool storeCuePoint(const DeckSong& song, int cuePositionCs) override;

 private:
  SongDatabase& database_;
};
