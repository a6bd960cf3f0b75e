// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What the mixer, the recorder and the main window's deck commands need of a deck: the
// operations a user triggers on the deck (load, play, CUE, the main volume bar), loads of
// a song handed over by value, the deck's song, and two readings of its engine. The deck
// window implements it; tests drive the mixer with a small fake deck. No window type
// appears here, and nobody needs the window behind a deck.
//
// Threads: every method is called on the UI thread only. nearEnd() reads a flag that the
// deck's timer thread writes; the implementation makes that read safe (an atomic) and a
// value one timer period old is fine for the mixer.
// Ownership: the mixer never owns a deck. Whoever registered a deck with the mixer
// unregisters it (AutoMixer::unregisterDeck) before it is destroyed.
#pragma once

#include "deck/DeckSongSource.h"
#include "deck/SyncDeck.h"

class MixerDeck {
 public:
  // What a quiet load came to.
  enum class Load {
    Loaded,    // the deck holds the song now
    Refused,   // the deck is "playing" or "seeking": unchanged
    Failed,    // the file does not open or does not decode: the deck keeps what it had
  };

  virtual ~MixerDeck() = default;

  // Loads:
  // 1. A deck that is "playing" or "seeking" ignores every load.
  // 2. The song's file is opened once; a file that does not open leaves the deck as it
  //    was. loadSong and load then show the deck's warning box; loadQuietly never does.
  // loadSong: the deck's own song source (the song selected in the song list), as the
  // deck's load button does.
  virtual void loadSong() = 0;
  // `song`, as the load button would load it.
  virtual void load(const DeckSong& song) = 0;
  // `song` for unattended playback: never opens a box, and reports how it went. With
  // fromFirstSound the deck starts at the song's first sound instead of its start (its
  // cue point still wins when the deck's "Cue-Load" is checked).
  virtual Load loadQuietly(const DeckSong& song, bool fromFirstSound) = 0;
  // The deck's song by value (an empty path while it holds none), and its length in
  // centiseconds (0 while it holds none).
  virtual DeckSong song() const = 0;
  virtual int songLengthCs() const = 0;
  // A press of the deck's play button (start, resume, or pause when playing).
  virtual void onPlay() = 0;
  // A press of the deck's CUE button: stops the deck and puts it back at its cue point.
  virtual void onCue() = 0;
  // Switches the deck's key lock (on: the pitch changes the tempo, not the key).
  virtual void toggleKeyLock() = 0;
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
  // The deck for beat sync (its grid, clock and rate); null where the deck has none (the
  // mixer then fades it by time and never syncs it).
  virtual SyncDeck* syncDeck() { return nullptr; }
};
