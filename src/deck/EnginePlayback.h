// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// EnginePlayback: DeckPlayback over the real DeckEngine. Threads and ownership as in
// DeckEngine.h: the engine is owned; the devices are not and must stay open until the
// engine is gone.
#include "audio/DeckEngine.h"
#include "deck/DeckPlayback.h"

// Lets code written against DeckPlayback drive a DeckEngine: the calls are handed to the one
// engine held here, so this class keeps no playback state of its own. A song goes in by two steps:
// open() yields an OpenedSong holding a decoder and leaves the engine's song alone, then load()
// moves that decoder into the engine. The few methods that do more than forward pick one field out
// of an engine answer or guard it.
class EnginePlayback : public DeckPlayback {
 public:
  EnginePlayback(SoundDevice* mainDevice, SoundDevice* prelistenDevice);

  // DeckEngine::openSong: the decoder that checked the file goes on to the load.
  std::optional<OpenedSong> open(const std::string& path) const override;
  // The song is taken by value so its decoder can be moved out; the engine gets only the decoder
  // and the lead time, and song.path is dropped here.
  bool load(OpenedSong song, int leadSeconds) override { return engine_.load(std::move(song.decoder), leadSeconds); }
  void unload() override { engine_.unload(); }
  bool loaded() const override { return engine_.loaded(); }
  void seek(int positionCs) override { engine_.seek(positionCs); }
  void play() override { engine_.play(); }
  void stop() override { engine_.stop(); }
  int step() override { return engine_.step(); }
  void updateNearEnd(int positionCs) override { engine_.updateNearEnd(positionCs); }
  std::string timeText(int positionCs, bool elapsed) const override { return engine_.timeText(positionCs, elapsed); }
  void playCueLoop() override { engine_.playCueLoop(); }
  void stopCueLoop() override { engine_.stopCueLoop(); }
  void setPitch(int tenthsOfPercent) override { engine_.setPitch(tenthsOfPercent); }
  void setKeyLock(bool on) override { engine_.setKeyLock(on); }
  void setMainVolume(int hundredthsDb) override { engine_.setMainVolume(hundredthsDb); }
  void setPrelistenVolume(int hundredthsDb) override { engine_.setPrelistenVolume(hundredthsDb); }
  void setNearEndLead(int seconds) override { engine_.setNearEndLead(seconds); }
  void setLeadFromSoundEnd(bool on) override { engine_.setLeadFromSoundEnd(on); }
  int firstSoundCs() const override { return engine_.soundSpan().firstSoundCs; }
  int durationCs() const override { return engine_.durationCs(); }
  bool nearEnd() const override { return engine_.nearEnd(); }
  void clearNearEnd() override { engine_.clearNearEnd(); }
  int blocksPastEnd() const override { return engine_.blocksPastEnd(); }
  void resetBlocksPastEnd() override { engine_.resetBlocksPastEnd(); }
  void setSongLevels(const SongLevels& levels) override { engine_.setSongLevels(levels); }
  SongLevels songLevels() const override { return engine_.songLevels(); }
  void setPlayFrequency(std::uint32_t hz) override { engine_.setPlayFrequency(hz); }
  void seekFrame(std::int64_t frame) override { engine_.seekFrame(frame); }
  DeckEngine::PlayClock playClock() const override { return engine_.playClock(); }
  // The format is read only while a song is loaded; otherwise the answer is 0, which callers can
  // test for as "no song".
  int sampleRate() const override { return engine_.loaded() ? static_cast<int>(engine_.format().samplesPerSec) : 0; }

  // Reaches the engine past the DeckPlayback interface; the reference is good only while this
  // object lives.
  DeckEngine& engine() { return engine_; }

 private:
  // Held by value, so it exists before the constructor body attaches the devices and is destroyed
  // together with this object.
  DeckEngine engine_;
};
