// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A stand-in engine for the deck's logic: it records what the deck asks of it, plays a
// song of `durationCs` by 10 cs per step, ends a song when asked, and counts every time
// two threads were inside the engine at once (which the deck must never let happen).
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "audio/sound/RealtimeCheck.h"
#include "deck/DeckPlayback.h"

class FakePlayback : public DeckPlayback {
 public:
  std::set<std::string> openable = {"/music/a.mp3", "/music/b.mp3", "/music/drop.MP3"};
  int durationSecondsValue = 10;
  int stepCs = 10;
  bool endAtNextStep = false;   // the next step reads three blocks past the end
  bool endEveryStep = false;    // every step does (the race test)

  mutable std::atomic<int> overlaps{0};
  std::atomic<int> steps{0};
  std::atomic<int> ends{0};
  mutable int opens = 0;   // files opened for loads (UI thread)

  // What the outputs do now.
  bool playing = false;
  bool cueLoop = false;
  int position = 0;
  int pitch = 0;
  bool keyLock = false;
  int mainVolume = 0;
  int prelistenVolume = 0;
  std::string loadedPath;
  std::vector<int> seeks;

  std::optional<OpenedSong> open(const std::string& path) const override {
    ++opens;
    if (!openable.count(path)) return std::nullopt;
    return OpenedSong{path, nullptr};
  }
  bool load(OpenedSong song, int) override {
    Inside in(*this);
    if (!openable.count(song.path)) return false;
    loadedPath = song.path;
    loaded_ = true;
    blocks_ = 0;
    return true;
  }
  void unload() override {
    Inside in(*this);
    loaded_ = false;
    playing = cueLoop = false;
    loadedPath.clear();
  }
  bool loaded() const override { return loaded_; }
  void seek(int cs) override {
    Inside in(*this);
    position = cs;
    // The stand-in's own record, not the deck's work: a period at the end of a song seeks
    // on the deck timer's real-time thread.
    const realtime::AllowAllocation bookkeeping;
    seeks.push_back(cs);
  }
  void play() override { Inside in(*this); playing = true; }
  void stop() override { Inside in(*this); playing = false; }
  int step() override {
    Inside in(*this);
    steps.fetch_add(1);
    position += stepCs;
    if (endAtNextStep || endEveryStep) {
      blocks_ = 3;
      endAtNextStep = false;
      ends.fetch_add(1);
    }
    return position;
  }
  void updateNearEnd(int) override {}
  std::string timeText(int cs, bool elapsed) const override {
    Inside in(*this);
    return (elapsed ? "" : "-") + std::to_string(elapsed ? cs : durationSecondsValue * 100 - cs);
  }
  void playCueLoop() override { Inside in(*this); cueLoop = true; }
  void stopCueLoop() override { Inside in(*this); cueLoop = false; }
  void setPitch(int q) override { pitch = q; }
  void setKeyLock(bool on) override { keyLock = on; }
  void setMainVolume(int v) override { mainVolume = v; }
  void setPrelistenVolume(int v) override { prelistenVolume = v; }
  void setNearEndLead(int) override {}
  void setLeadFromSoundEnd(bool) override {}
  int firstSoundCs() const override { return 0; }
  int durationCs() const override { return durationSecondsValue * 100; }
  bool nearEnd() const override { return false; }
  void clearNearEnd() override {}
  int blocksPastEnd() const override { return blocks_; }
  void resetBlocksPastEnd() override { blocks_ = 0; }

 private:
  struct Inside {
    explicit Inside(const FakePlayback& f) : fake(f) {
      if (fake.inside_.fetch_add(1) != 0) fake.overlaps.fetch_add(1);
    }
    ~Inside() { fake.inside_.fetch_sub(1); }
    const FakePlayback& fake;
  };
  mutable std::atomic<int> inside_{0};
  bool loaded_ = false;
  int blocks_ = 0;
};
