#pragma once
// DeckPlayback: the engine operations a deck uses, as an interface so that the deck's
// logic runs over the real DeckEngine (EnginePlayback) or over a stand-in in tests.
//
// Threads follow DeckEngine's contract: step() and timeText() on the deck-timer thread
// while playing, stop() and seek() there too at the end of a song; everything else on the
// UI thread while no period runs; setPitch(), setMainVolume(), setPrelistenVolume(),
// setNearEndLead() and nearEnd() from the UI thread at any time. DeckController is what
// keeps these rules (see DeckController.h).
#include <string>

class DeckPlayback {
 public:
  virtual ~DeckPlayback() = default;

  // True when the file opens for reading and the decoder finds a frame in it. Touches
  // nothing that is loaded.
  virtual bool canOpen(const std::string& path) const = 0;
  virtual bool load(const std::string& path, int leadSeconds) = 0;  // false: stays unloaded
  virtual void unload() = 0;
  virtual bool loaded() const = 0;
  virtual void seek(int positionCs) = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual int step() = 0;
  virtual std::string timeText(int positionCs, bool elapsed) = 0;
  virtual void playCueLoop() = 0;
  virtual void stopCueLoop() = 0;
  virtual void setPitch(int tenthsOfPercent) = 0;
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
};
