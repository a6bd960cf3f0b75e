// A deck for mixer tests: it behaves like a deck's state machine as far as the mixer
// sees it (load only when idle, play toggles, CUE stops, the volume bar moves only with
// a song) and records what the mixer asked of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "library/SongDatabase.h"
#include "library/SongRecord.h"
#include "mixer/MixerDeck.h"

class FakeDeck : public MixerDeck {
 public:
  explicit FakeDeck(SongDatabase& database) : database_(database) {}

  void loadSong() override {
    if (playing) return;
    if (onLoad) onLoad();
    song = std::string(database_.copyCurrent().pathText());
    loads.push_back(song);
    loaded = true;
    near = false;
  }
  void onPlay() override {
    if (!loaded) return;
    playing = !playing;
    ++plays;
  }
  void onCue() override {
    if (!loaded) return;
    playing = false;
    ++cues;
  }
  bool isPlaying() const override { return playing; }
  bool isLoaded() const override { return loaded; }
  bool nearEnd() const override { return near; }
  void setMainVolumePosition(int position) override {
    if (loaded) bar = position;
  }
  int mainVolumePosition() const override { return bar; }
  void setNearEndLead(int seconds) override { lead = seconds; }
  PlayerWindow* playerWindow() override { return nullptr; }

  // The song ends: the deck stops and rewinds.
  void end() {
    playing = false;
    near = false;
  }

  bool loaded = false;
  bool playing = false;
  bool near = false;
  int bar = 0;
  int lead = -1;
  int plays = 0;
  int cues = 0;
  std::string song;
  std::vector<std::string> loads;
  std::function<void()> onLoad;  // runs inside loadSong, as a warning box's event loop would

 private:
  SongDatabase& database_;
};
