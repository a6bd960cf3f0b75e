// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckController: a deck without its window. It holds the deck's state, its song, the
// values of its bars, its DeckPlayback (the engine) and its DeckTimer, and runs the
// transition table of DeckState.h. PlayerWindow presents it and forwards user actions.
//
// Threads and the engine
// ----------------------
// Two threads come into a controller: the UI thread (every public method except
// onTimerPeriod) and the deck timer's thread (onTimerPeriod, every 100 ms while playing,
// including the end of a song). They are kept from using the engine at the same time by
// `engineMutex_`:
//  - The UI thread holds it for the whole of each transition (load, play, CUE, position,
//    close, time display). It may wait for it; a period holds it for at most one step
//    and one refill, never waiting for anything.
//  - A period only try-locks it. When the UI thread holds it, the period does nothing
//    and returns at once: the UI thread is then leaving "playing" (and stops the timer)
//    or refreshing the time display, and the next period does the step. So a period
//    never waits for the UI thread.
//  - Stopping the timer from the UI thread (inside the lock) waits for a running period;
//    that period can only be one that failed its try-lock and is returning.
//  - The state is read again under the lock, so a press that races with the end of the
//    song acts on the state the period left ("ended"), never on the stale "playing".
//  - At the end of a song the period stops its own timer with DeckTimer::requestStop()
//    (it cannot join itself); the next start() joins the finished thread.
// Without the lock, the UI thread calls only setPitch, setPlayFrequency, setMainVolume,
// setPrelistenVolume, setNearEndLead, nearEnd and playClock on the engine (the engine makes
// these safe across threads). jumpToFrame takes the lock like a transition.
//
// What the window shows (state, button looks, position bar, time text, titles) is kept in
// a view snapshot under `viewMutex_`, held only while copying it. A period only try-locks
// it: when a reader holds it, the period marks the snapshot stale and the next view()
// copies it from the fields under the engine's lock. After every transition on the UI
// thread, and after every period that changed the view (a period that left it as it was
// tells nobody), the controller calls the change listener on the thread that made the
// change; from the timer thread the window only posts to the decks' refresh tick, and the
// UI thread refreshes on the tick.
// A period neither allocates nor waits (the timer thread is marked real-time, see
// DeckTimer.h); the listener must not either.
//
// Ownership: the controller owns its playback and its timer; the song source is not
// owned and must outlive the controller (or be null: loadSong then does nothing, and no
// cue point is stored).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "deck/DeckPlayback.h"
#include "deck/DeckSongSource.h"
#include "deck/DeckState.h"
#include "deck/DeckTimer.h"
#include "deck/ScrollCodes.h"

class DeckController {
 public:
  static constexpr int kPitchCentre = 200;
  static constexpr int kBendLimit = 30;  // periods of 100 ms, one percent each

  enum class LoadOutcome { Ignored, Loaded, Warning };
  // The time a deck without a song shows; the window shows its language's words for it.
  static constexpr const char* kNoSongTime = "No Song";

  // What the window shows. Copied out whole.
  struct View {
    DeckState state = DeckState::NoSong;
    bool playDown = false;
    bool cueDown = false;
    int position = 0;      // position bar, centiseconds
    int rangeMax = 0;      // position bar maximum
    std::string time = kNoSongTime;  // the time display without a song
    std::string title1;
    std::string title2;
  };

  // `timer` may be null: a 100 ms DeckTimer is made.
  DeckController(std::unique_ptr<DeckPlayback> playback, DeckSongSource* songs,
                 std::unique_ptr<DeckTimer> timer = nullptr);
  ~DeckController();  // shutdown()
  DeckController(const DeckController&) = delete;
  DeckController& operator=(const DeckController&) = delete;

  // UI thread, before the timer first runs. Called after every change, on the thread
  // that made it (the timer thread after a period that changed the view). Must not
  // block; on the timer thread it must not allocate either.
  void setChangeListener(std::function<void()> listener);
  // UI thread. Where the lead time for loads comes from (the mixer's play-start value).
  void setPlayStartSource(std::function<int()> seconds);
  // UI thread. Where a load takes its song's levels from (gain, sound span, fade end: the
  // song's analysis, analysed at once when it has none). Called inside the load's
  // transition, after the song is loaded and before its first seek, so no sample sounds
  // at another level. None: every song plays at 0 dB with the span the engine finds.
  void setLevelSource(std::function<SongLevels(const std::string& path)> levels);
  // UI thread: the loaded song's levels (what the deck shows as its gain); they change
  // only at a load.
  SongLevels songLevels() const;

  // --- transport (UI thread) ---
  // Loads:
  // 1. A deck that is "playing" or "seeking" ignores a load (Ignored) and takes no song.
  // 2. Otherwise the song's file is opened once (DeckPlayback::open); that open is both
  //    the check that the file plays and the load's decoder.
  // 3. A file that does not open: Warning, and the deck keeps what it had.
  // 4. Loaded: the deck holds the song at its start, at its first sound (fromFirstSound,
  //    from the engine's sound span) or, with "Cue-Load", at its cue point.
  // loadSong takes the song source's current song (none: Ignored); load takes `song`.
  LoadOutcome loadSong(bool fromFirstSound = false);
  LoadOutcome load(const DeckSong& song, bool fromFirstSound = false);
  LoadOutcome loadDroppedFile(const std::string& path);
  // The file of the last load that gave Warning (empty before one): the window names it
  // in its warning. UI thread.
  const std::string& refusedPath() const { return refusedPath_; }
  void onPlay();
  void onCue();
  void onPosition(ScrollCode code, int thumbPosition);
  void toggleTimeMode();
  // The window asks to close: false while "playing" (refused). Otherwise the timer is
  // stopped, the cue loop and the play buffers are stopped and the song is unloaded, so
  // a deck closed while "seeking" falls silent and releases its sound.
  bool requestClose();
  // Stops the timer and releases the engine; idempotent. UI thread.
  void shutdown();

  // --- timer thread ---
  void onTimerPeriod();

  // --- pitch, bend, volumes (UI thread; they change no state) ---
  void onPitch(ScrollCode code, int thumbPosition);
  void resetPitch();
  void startBend(int direction);  // +1 or -1
  void bendTick();
  void stopBend();
  // Beat sync (SyncDeck's rate and position side): plays at `hz` with the pitch bar and
  // display at `pitchTenths` (kept in the bar's range); the next pitch action replaces it.
  void setSyncRate(std::uint32_t hz, int pitchTenths);
  // Moves to the song's sample frame (kept in the song): a playing deck stops, seeks and
  // plays on from there (5 ms fades), the timer running on; a deck standing keeps its
  // state. The bar and the time follow. Does nothing unloaded or while seeking.
  void jumpToFrame(std::int64_t frame);
  // The user's pitch actions so far (onPitch that changed the pitch, resetPitch, bends).
  unsigned pitchChanges() const { return pitchChanges_; }
  // The play rate now (Hz) and the loaded song's rate; 0 unloaded.
  DeckEngine::PlayClock playClock() const { return playback_->playClock(); }
  int sampleRate() const { return playback_->sampleRate(); }
  void onMainVolume(ScrollCode code, int thumbPosition);
  void onPrelistenVolume(ScrollCode code, int thumbPosition);
  void togglePrelisten();
  // Key lock: on, the pitch bar, bend and Sync change the tempo and the key stays; the
  // pitch display still shows the tempo change. Kept across loads, also without a song.
  void setKeyLock(bool on);
  void toggleKeyLock() { setKeyLock(!keyLock_); }
  bool keyLock() const { return keyLock_; }

  // --- readings ---
  DeckState state() const { return state_.load(std::memory_order_acquire); }  // any thread
  // Any thread but the timer's, and not from inside a transition other than through the
  // change listener. When a period could not copy the snapshot, waits for the engine's
  // lock (at most one running period) and copies it.
  View view() const;
  bool loaded() const;   // UI thread (never waits: loads happen on the UI thread)
  bool nearEnd() const;  // UI thread
  void setNearEndLead(int seconds);
  void setLeadFromSoundEnd(bool on);   // UI thread; an atomic of the engine, any time
  int pitchBar() const { return pitchBar_; }
  int mainBar() const { return mainBar_; }
  int prelistenBar() const { return prelistenBar_; }
  bool prelistenOn() const { return prelistenOn_; }
  bool hasPrelistenDevice() const { return hasPrelisten_; }
  void setHasPrelistenDevice(bool present) { hasPrelisten_ = present; }
  std::string pitchDisplay() const { return pitchDisplay_; }
  bool showElapsed() const { return showElapsed_.load(); }
  void setShowElapsed(bool elapsed) { showElapsed_.store(elapsed); }
  bool cueLoad() const { return cueLoad_.load(); }
  void setCueLoad(bool on) { cueLoad_.store(on); }  // UI thread, the "Cue-Load" box
  DeckSong song() const;                       // UI thread
  bool timerRunning() const { return timer_->running(); }
  DeckPlayback& playback() { return *playback_; }

 private:
  struct Pending;  // what one event brings along (song, scroll code, ...)

  LoadOutcome loadTaking(const std::function<std::optional<DeckSong>()>& take, bool fromFirstSound);
  void run(const DeckTransition& row, Pending& pending);
  void runAction(std::uint32_t action, Pending& pending);
  void loadInto(const DeckSong& song, bool useCuePoint, Pending& pending);
  void applyPosition(Pending& pending);
  void endOfSong();
  void showTime();
  std::string timeTextUpdatingNearEnd(int position);
  void applyLevels();
  int clampPosition(int position) const;
  void publish();
  void copyIntoView() const;  // engineMutex_ and viewMutex_ held
  bool viewMatchesFields() const;  // engineMutex_ and viewMutex_ held
  void setState(DeckState state, ButtonLook play, ButtonLook cue);
  int leadSeconds() const;

  std::unique_ptr<DeckPlayback> playback_;
  DeckSongSource* songs_;
  std::unique_ptr<DeckTimer> timer_;
  std::function<void()> changed_;
  std::function<int()> playStart_;
  std::function<SongLevels(const std::string&)> levels_;

  // Guarded by engineMutex_ (see above).
  std::string refusedPath_;
  mutable std::mutex engineMutex_;
  DeckSong song_;
  int position_ = 0;
  int rangeMax_ = 0;
  bool playDown_ = false;
  bool cueDown_ = false;
  std::string time_ = kNoSongTime;
  std::string title1_;
  std::string title2_;
  bool timerThread_ = false;  // the running transition is a period

  std::atomic<DeckState> state_{DeckState::NoSong};
  std::atomic<bool> showElapsed_{true};
  std::atomic<bool> cueLoad_{false};  // read by the period at the end of a song

  mutable std::mutex viewMutex_;
  mutable View view_;                   // guarded by viewMutex_
  mutable std::atomic<bool> viewStale_{false};  // a period could not copy into view_

  // UI thread only.
  int pitchBar_ = kPitchCentre;
  int mainBar_ = 0;
  int prelistenBar_ = 0;
  bool prelistenOn_ = false;
  bool keyLock_ = false;
  bool hasPrelisten_ = true;
  int bendDirection_ = 0;
  int bendCount_ = 0;
  unsigned pitchChanges_ = 0;
  std::string pitchDisplay_ = "0";
};
