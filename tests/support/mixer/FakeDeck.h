// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A deck for mixer tests: it behaves like a deck's state machine as far as the mixer
// sees it (load only when idle, play toggles, CUE stops, the volume bar moves only with
// a song) and records what the mixer asked of it. The load button takes the song the
// library holds as its current record (`currentPath`); the other loads take the song
// given. Songs in `failing` and a song without a path do not open: a load of one leaves the deck as it was (and
// shows a box, `warnings`, unless it is quiet).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mixer/MixerDeck.h"

class FakeDeck : public MixerDeck {
 public:
  explicit FakeDeck(std::function<std::string()> currentPath) : currentPath_(std::move(currentPath)) {}

  void loadSong() override { load(DeckSong{currentPath_(), "", "", 0, true}); }
  void load(const DeckSong& given) override {
    given_ = given;
    if (quietLoad(given.path, false) == Load::Failed) ++warnings;
  }
  Load loadQuietly(const DeckSong& given, bool firstSound) override {
    given_ = given;
    return quietLoad(given.path, firstSound);
  }
  DeckSong song() const override {
    if (!loaded) return DeckSong{};
    return given_.path == songPath ? given_ : DeckSong{songPath, "", "", 0, true};
  }
  // The song the last load was handed (whether it loaded or not).
  const DeckSong& lastGiven() const { return given_; }
  int songLengthCs() const override { return loaded ? 100 * 60 : 0; }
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
  void toggleKeyLock() override { keyLock = !keyLock; }
  bool isPlaying() const override { return playing; }
  bool isLoaded() const override { return loaded; }
  bool nearEnd() const override { return near; }
  void setMainVolumePosition(int position) override {
    if (loaded) bar = position;
  }
  int mainVolumePosition() const override { return bar; }
  void setNearEndLead(int seconds) override { lead = seconds; }
  void setLeadFromSoundEnd(bool on) override { leadFromSoundEnd = on; }

  // The song ends: the deck stops and rewinds.
  void end() {
    playing = false;
    near = false;
  }

  std::set<std::string> failing;
  int warnings = 0;
  bool fromFirstSound = false;   // how the last load started
  bool leadFromSoundEnd = false;
  bool loaded = false;
  bool playing = false;
  bool keyLock = false;
  bool near = false;
  int bar = 0;
  int lead = -1;
  int plays = 0;
  int cues = 0;
  std::string songPath;
  std::vector<std::string> loads;
  std::function<void()> onLoad;  // runs inside loadSong, as a warning box's event loop would

 private:
  Load quietLoad(const std::string& path, bool firstSound) {
    if (playing) return Load::Refused;
    if (onLoad) onLoad();
    if (path.empty() || failing.count(path) != 0) return Load::Failed;   // no file: fails as a real deck's
    songPath = path;
    loads.push_back(songPath);
    fromFirstSound = firstSound;
    loaded = true;
    near = false;
    return Load::Loaded;
  }

  std::function<std::string()> currentPath_;
  DeckSong given_;
};
