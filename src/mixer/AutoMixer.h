// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The mixer's logic: pairs two decks (left and right), cross-fades between them through
// their main volume bars, cuts to one side, and plays the playlist unattended by starting
// the next song on the idle deck a set number of seconds before the playing song ends.
//
// Beat sync: Sync on a deck links it to the other deck of the pair (SyncLink); with "Match
// beats" on, an unattended transition between two songs with grids whose tempos lie within
// the largest tempo change starts the incoming song on a beat of the playing one, at its
// tempo (a link), fades over a whole number of beats, and then brings the incoming song
// back to its own rate (TempoGlide) unless the user changed its pitch.
//
// Clock: the object keeps no time itself. Its owner runs autoCheck() every
// kCheckPeriodMs while automaticPlayback() holds, fadeStep() every kFadeStepMs while
// isFading() holds and syncStep() every kSyncStepMs while isSyncing() holds (the mixer
// dialog with three QTimers, a test by hand); the listener hears Change::State whenever
// any of them may have changed.
//
// Threads: UI thread only, every method. The only value written on another thread is each
// deck's near-end flag (see MixerDeck::nearEnd).
// Ownership: decks, the queue and the library are not owned. Whoever registered a deck
// unregisters it before the deck goes; the queue is detached (setQueue(nullptr)) before it
// goes; the library must outlive the object.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deck/SyncLink.h"
#include "deck/TempoGlide.h"
#include "mixer/MixerDeck.h"
#include "settings/MixerSettings.h"
#include "mixer/MixerLibrary.h"
#include "mixer/PlaylistQueue.h"

class AutoMixer {
 public:
  // Fader range and the silence threshold of a deck's volume bar.
  static constexpr int kFaderMin = -3000;
  static constexpr int kFaderMax = 3000;
  static constexpr int kSilentBar = 2900;  // a volume bar beyond this is silent
  static constexpr int kSecondsMax = 100;  // play-start and fade time: 0 .. 100 seconds
  // The periods of the automatic-playback check and of the fade steps.
  static constexpr int kCheckPeriodMs = 500;
  static constexpr int kFadeStepMs = 100;
  static constexpr int kSyncStepMs = beat_sync::kStepMs;

  // What changed, for the window that shows it: the deck list or the pair (Decks), or
  // any setting, the fader, the fade or the fade button (State).
  enum class Change { Decks, State };
  enum class Side { Left, Right };
  enum class Mouse { Left, Right, Other };

  // Play-start and fade time are kept in 0..100. Fading is on, automatic playback off.
  AutoMixer(MixerLibrary& library, int playStartSeconds, int fadeTimeSeconds, bool skipSilence);
  AutoMixer(const AutoMixer&) = delete;
  AutoMixer& operator=(const AutoMixer&) = delete;

  // The playlist the picks take their entries from; nullptr counts as a closed list.
  void setQueue(PlaylistQueue* queue);
  // Called after each change (see Change); replaces the previous listener.
  void setListener(std::function<void(Change)> listener);

  // --- decks ---------------------------------------------------------------------------
  // Appends the deck under `name`, then makes the default pair: without a left deck this
  // one becomes it; then, without a right deck and when the left deck has another name,
  // this one becomes the right deck. A deck already registered is not added twice.
  void registerDeck(const std::string& name, MixerDeck* deck);
  // Removes the deck; a side it was assigned to becomes unassigned. Unknown decks are ignored.
  void unregisterDeck(MixerDeck* deck);
  int deckCount() const;
  // The deck and name of entry `index` (registration order); nullptr / "" out of range.
  MixerDeck* deckAt(int index) const;
  std::string deckName(int index) const;
  // The position of `deck` in the list; -1 when it is not registered (or null).
  int indexOf(const MixerDeck* deck) const;
  // The pair; nullptr while a side is unassigned.
  MixerDeck* left() const { return left_; }
  MixerDeck* right() const { return right_; }
  // The name of the deck a side is assigned to, or "".
  std::string leftName() const;
  std::string rightName() const;
  // Assigns entry `index` to a side; an index out of range changes nothing.
  void selectLeft(int index);
  void selectRight(int index);

  // --- settings ------------------------------------------------------------------------
  int playStartSeconds() const { return playStart_; }
  int fadeTimeSeconds() const { return fadeTime_; }
  // Kept in 0..100; a play-start change reaches every registered deck that holds a song
  // (MixerDeck::setNearEndLead); the others take it at their load.
  void setPlayStartSeconds(int seconds);
  void setFadeTimeSeconds(int seconds);
  // Automatic playback: while on, the owner runs autoCheck() every kCheckPeriodMs.
  bool automaticPlayback() const { return autoPlay_; }
  void setAutomaticPlayback(bool on);
  // Cross-fade (true) or cut (false).
  bool fadingOn() const { return fadingOn_; }
  void setFadingOn(bool on);
  // Counting the play-start time back from the end of a song's sound and starting the
  // next song at its first sound (on), or using the ends of the files (off). Reaches every
  // registered deck at once, and each deck at its registration.
  bool skipSilence() const { return skipSilence_; }
  void setSkipSilence(bool on);

  // Unattended transitions on the beat, and the largest tempo change (percent, 0..20) they
  // may ask of the incoming song.
  bool matchBeats() const { return matchBeats_; }
  void setMatchBeats(bool on);
  int tempoChangePercent() const { return tempoChange_; }
  void setTempoChangePercent(int percent);

  // --- beat sync -------------------------------------------------------------------------
  enum class SyncOutcome { Linked, NoPair, NoGrid, OutOfRange };
  // Sync on `deck`: it plays at the other deck of the pair's tempo, in phase with its grid,
  // until the user changes its pitch (SyncLink, within the deck's whole pitch range).
  // NoPair: the deck is not one side of a pair of two decks; NoGrid: either song lacks a
  // grid; OutOfRange: the tempo is beyond the pitch range. Only Linked changes anything.
  SyncOutcome sync(MixerDeck* deck);
  // A link or a glide back to a song's own tempo runs (see Clock).
  bool isSyncing() const { return !links_.empty() || !glides_.empty(); }
  bool isLinked(const MixerDeck* deck) const;
  void syncStep();

  // --- fader and actions ---------------------------------------------------------------
  int faderPosition() const { return fader_; }
  // Moves the fader (kept in range) and applies it: one side's main volume bar is set to
  // its distance from the centre, the other side plays at full level (bar 0).
  void setFader(int position);
  void applyFader();
  // A move by the user (the fader itself, Centre, a cut button): a running fade ends
  // where the fader is put; the deck it was fading out keeps playing (it is not cued).
  void moveFaderByHand(int position);
  void centre();
  void cutLeft();    // the fader to the far left, by hand
  void cutRight();   // the fader to the far right, by hand
  // A mouse button going down on a side's cut button (a double click too): the left and
  // the right button cut to that side. Going up: the right button centres again (holding
  // it cuts only while it is held).
  void cutButtonDown(Side side, Mouse button);
  void cutButtonUp(Mouse button);

  // The pair's sides are skipped while unassigned. With both sides assigned to two
  // different decks:
  //   fadeButton: the idle deck (the right one first) starts the next song from silence
  //     and the fade runs; both playing, or no playable playlist entry: nothing.
  //   autoCheck: a deck whose engine is near its end and an idle other deck: the idle one
  //     starts the next song, cross-fading when fading is on.
  //   Both load quietly (no box ever opens), the song by value (MixerDeck::loadQuietly):
  //   the next playlist entry's song (MixerLibrary::songAt), or the selected song when
  //   the playlist is closed or empty. An entry that is not in the library or whose file
  //   does not open or decode is marked unplayable in the queue and the next one is tried
  //   at once, each entry once at most; when none loads nothing starts and the idle deck
  //   keeps what it had.
  //   fadeStep: the fader moves 6000 / (10 x fade time) towards the incoming side; the
  //     step after it reached the end (or at once with fade time 0 or fading off) the
  //     faded-out deck is cued and the fade button enabled again.
  // No start begins while another one is loading a deck (should a load ever run the event loop).
  void fadeButton();
  bool fadeButtonEnabled() const { return fadeButtonEnabled_; }
  bool isFading() const { return fadeRunning_; }
  void autoCheck();
  void fadeStep();
  // Takes the queue's next entry whose song is in the library and moves the mark past it;
  // the library then selects it (MixerLibrary::picksEnded). Entries whose song is not in
  // the library are passed over and marked unplayable. True when there is a song for a
  // deck to load: the picked entry's, or the selected song when the queue is closed or
  // empty; false when the queue holds entries but none of them is in the library.
  bool pickNextSong();
  // A side's deck loads the library's selected song (as its load button does) and starts,
  // at the fader's level for it.
  void startLeft();
  void startRight();

 private:
  struct Entry {
    std::string name;
    MixerDeck* deck = nullptr;
  };

  struct Pick {
    int entry = -1;   // the playlist entry taken
    DeckSong song;
  };

  bool queueHasEntries() const;
  DeckSong selectedSong() const;
  std::optional<Pick> takeEntry(int& tries);
  bool loadNextSong(MixerDeck* deck);
  bool startNextSong(MixerDeck* deck, int fader);
  void startDeck(MixerDeck* deck);
  bool pairReady() const;
  void beginFade(bool toRight);
  void beginAutomaticStart(MixerDeck* incoming, int silentEnd);
  void endFade(MixerDeck* outgoing);
  void stopFade();
  void changed(Change change) const;
  bool matchIncoming(MixerDeck* incoming, MixerDeck* playing);
  void dropLinksOf(const MixerDeck* deck);
  int fadeSteps() const;

  struct Link {
    MixerDeck* leader = nullptr;
    MixerDeck* follower = nullptr;
    std::unique_ptr<SyncLink> link;
    bool transition = false;   // an unattended transition's: a glide home follows the fade
    double homeHz = 0;         // the follower's rate before the link
    int homePitch = 0;         // and its pitch bar then (tenths of a percent)
  };
  struct Glide {
    MixerDeck* deck = nullptr;
    std::unique_ptr<TempoGlide> glide;
  };
  std::vector<Link> links_;
  std::vector<Glide> glides_;
  bool matchBeats_ = true;
  int tempoChange_ = MixerSettings::kDefaultTempoChange;
  int beatFadeSteps_ = 0;   // a beat-matched fade's length in steps (0: the fade time's)

  MixerLibrary& library_;
  PlaylistQueue* queue_ = nullptr;
  std::function<void(Change)> listener_;
  std::vector<Entry> decks_;
  MixerDeck* left_ = nullptr;
  MixerDeck* right_ = nullptr;
  int fader_ = 0;
  int playStart_ = MixerSettings::kDefaultPlayStartSeconds;
  int fadeTime_ = 5;
  bool autoPlay_ = false;
  bool fadingOn_ = true;
  bool skipSilence_ = true;
  bool fadeButtonEnabled_ = true;
  bool fadingToRight_ = false;
  bool fadingToLeft_ = false;
  bool fadeRunning_ = false;
  bool starting_ = false;   // a fade button press or automatic start is loading a deck
};
