// What the mixer needs of the song library: making a playlist entry's song the current
// record, which the deck's load then takes. The mixer dialog implements it on the song
// database; tests use a small fake.
//
// Threads: every method is called on the UI thread only.
// Ownership: the library must outlive the mixer that uses it.
#pragma once

#include <string>

class MixerLibrary {
 public:
  virtual ~MixerLibrary() = default;

  // Before a round of picks: the library is put in path order (sort key "Path").
  virtual void beginPicks() = 0;
  // Makes the song at `path` the current record; true when the library holds that song.
  virtual bool selectPath(const std::string& path) = 0;
  // After the round: whoever shows the library learns of a changed order.
  virtual void endPicks() = 0;
};
