// What the mixer needs of a deck: the same operations a user triggers on the deck window
// (load, play, CUE, the main volume bar) and two readings of its engine. The deck window
// implements it; tests drive the mixer with a small fake deck. No window type appears
// here: whoever needs the window behind a deck keeps it itself.
//
// Threads: every method is called on the UI thread only. nearEnd() reads a flag that the
// deck's timer thread writes; the implementation makes that read safe (an atomic) and a
// value one timer period old is fine for the mixer.
// Ownership: the mixer never owns a deck. A deck unregisters itself from the mixer
// (AutoMixer::unregisterDeck) before it is destroyed.
#pragma once

class MixerDeck {
 public:
  // What a load asked by the mixer came to.
  enum class Load {
    Loaded,    // the deck holds the song now
    Refused,   // the deck is "playing" or "seeking", or there is no current record: unchanged
    Failed,    // the file does not open or does not decode: the deck keeps what it had
  };

  virtual ~MixerDeck() = default;

  // Loads the song database's current record, as the deck's load button does. A deck
  // that is "playing" or "seeking" ignores it; a song whose file does not open leaves the
  // deck as it was (the deck shows its warning).
  virtual void loadSong() = 0;
  // The same load for unattended playback: never opens a box, and reports how it went.
  // With fromFirstSound the deck starts at the song's first sound instead of its start
  // (its cue point still wins when the deck's "Cue-Load" is checked).
  virtual Load loadSongQuietly(bool fromFirstSound) = 0;
  // A press of the deck's play button (start, resume, or pause when playing).
  virtual void onPlay() = 0;
  // A press of the deck's CUE button: stops the deck and puts it back at its cue point.
  virtual void onCue() = 0;
  // True when the deck's status text is "playing".
  virtual bool isPlaying() const = 0;
  // True when the deck's engine holds a song.
  virtual bool isLoaded() const = 0;
  // The engine's near-end flag: the remaining time is below the lead time given at load.
  virtual bool nearEnd() const = 0;
  // A thumb-position action on the deck's main volume bar at `position` (0 full level ..
  // 3000; above 2900 silent). A deck without a loaded song ignores it and keeps its bar.
  virtual void setMainVolumePosition(int position) = 0;
  // The main volume bar's position.
  virtual int mainVolumePosition() const = 0;
  // Passes a new lead time (seconds before the end) to a loaded engine.
  virtual void setNearEndLead(int seconds) = 0;
  // Whether the lead time counts back from the end of the song's sound (its last block
  // above -60 dBFS) instead of the end of its file. Kept across loads.
  virtual void setLeadFromSoundEnd(bool on) = 0;
};
