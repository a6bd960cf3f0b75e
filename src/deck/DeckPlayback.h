// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckPlayback: the engine operations a deck uses, as an interface so that the deck's
// logic runs over the real DeckEngine (EnginePlayback) or over a stand-in in tests.
//
// Threads follow DeckEngine's contract: step(), updateNearEnd() and timeText() on the
// deck-timer thread while playing, stop() and seek() there too at the end of a song;
// everything else on the UI thread while no period runs; setPitch(), setPlayFrequency(),
// setMainVolume(), setPrelistenVolume(), setNearEndLead(), nearEnd() and playClock() from
// the UI thread at any time.
// DeckController is what keeps these rules (see DeckController.h).
//
// A load opens the song's file once:
// 1. open(path) opens the file and checks that it plays (the decoder finds a frame),
//    beside the loaded song, which it does not touch. None: the file does not play.
// 2. load(opened, ...) unloads the loaded song and loads the opened one, whose file is
//    not opened again. Dropping an opened song unused closes its file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/DeckEngine.h"
#include "audio/DecoderStream.h"
#include "audio/SongLevels.h"

// A song file opened for one load. The real engine's decoder rides along; a stand-in
// playback leaves it null.
struct OpenedSong {
  std::string path;
  std::unique_ptr<DecoderStream> decoder;
};

class DeckPlayback {
 public:
  virtual ~DeckPlayback() = default;

  virtual std::optional<OpenedSong> open(const std::string& path) const = 0;
  virtual bool load(OpenedSong song, int leadSeconds) = 0;  // false: stays unloaded
  virtual void unload() = 0;
  virtual bool loaded() const = 0;
  virtual void seek(int positionCs) = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual int step() = 0;
  // Sets nearEnd() for the song at positionCs (see DeckEngine::updateNearEnd).
  virtual void updateNearEnd(int positionCs) = 0;
  // The time shown at positionCs; changes nothing.
  virtual std::string timeText(int positionCs, bool elapsed) const = 0;
  virtual void playCueLoop() = 0;
  virtual void stopCueLoop() = 0;
  virtual void setPitch(int tenthsOfPercent) = 0;
  // Key lock (DeckEngine::setKeyLock): the pitch changes the tempo and leaves the key.
  // UI thread, also while the timer runs; kept across loads.
  virtual void setKeyLock(bool on) = 0;
  virtual void setMainVolume(int hundredthsDb) = 0;
  virtual void setPrelistenVolume(int hundredthsDb) = 0;
  virtual void setNearEndLead(int seconds) = 0;
  // Any thread: the lead time counts to the end of the sound (see DeckEngine).
  virtual void setLeadFromSoundEnd(bool on) = 0;
  // Where the loaded song's sound begins (centiseconds); 0 unloaded.
  virtual int firstSoundCs() const = 0;
  virtual int durationCs() const = 0;   // the song's length in centiseconds; 0 unloaded
  virtual bool nearEnd() const = 0;
  virtual void clearNearEnd() = 0;
  virtual int blocksPastEnd() const = 0;
  virtual void resetBlocksPastEnd() = 0;

  // Beat sync's rate and position side (DeckEngine::setPlayFrequency, seekFrame,
  // playClock); a stand-in without them plays on at its pitch, and its clock is invalid.
  virtual void setPlayFrequency(std::uint32_t /*hz*/) {}
  virtual void seekFrame(std::int64_t /*frame*/) {}
  virtual DeckEngine::PlayClock playClock() const { return {}; }
  virtual int sampleRate() const { return 0; }   // the loaded song's; 0 unloaded

  // After load, before the first seek (see DeckEngine::setSongLevels). A stand-in keeps
  // them only to report them.
  virtual void setSongLevels(const SongLevels& levels) { levels_ = levels; }
  virtual SongLevels songLevels() const { return levels_; }

 private:
  SongLevels levels_;
};
