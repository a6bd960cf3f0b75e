// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// PlayerWindow: one deck's window. It presents a DeckController (which holds the deck's
// state, its DeckEngine and its DeckTimer) and forwards every user action to it.
//
// Threads: every public method is for the UI thread only. The deck's timer thread never
// calls this class directly; a period that changed the deck's view tells the controller's
// change listener, which posts this window's news to the decks' one refresh tick
// (DeckRefreshTick: no allocation, no wait); on its next tick the UI thread refreshes every
// deck with news (see DeckController.h for the protocol). A refresh sets only the controls
// whose shown value changed (texts compared as shown, the position bar's thumb by its
// pixels, see DeckFaderBar.h), so an unchanged control is not repainted.
//
// Ownership: the window is a top-level widget parented to its owner (the main window),
// so the owner's destruction destroys the deck. The window owns its controller (and so
// its engine and timer), its song source, its fonts and its popup menu. It does not own
// the language pack or the sound devices; they must outlive the window (App destroys
// the decks before either).
//
// Life:
// 1. Construct with the language pack; attach() the song source and the play-start lead.
// 2. create() makes the controls and the controller and shows the window.
// 3. On destruction the timer stops first, the deck releases its sound (also while
//    seeking), and then the gone listener runs once (whoever registered the deck with the
//    mixer lets go of it there).
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "analysis/AnalysisLookup.h"
#include "deck/DeckController.h"
#include "deck/DeckState.h"
#include "deck/ScrollCodes.h"
#include "deck/SyncDeck.h"
#include "mixer/MixerDeck.h"
#include "windows/deck/DeckRefreshTick.h"

class DeckPlayback;
class DeckSongSource;
class DeckStyle;
class DeckTransportButton;
class DeckWaveformBar;
class LanguagePack;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;
class SoundDevice;
class AnalysisLookup;
class DeckTimer;

class PlayerWindow : public QWidget, public MixerDeck, public SyncDeck, public AnalysisListener {
  Q_OBJECT

 public:
  explicit PlayerWindow(const LanguagePack& pack);
  ~PlayerWindow() override;

  // Before create(): where the load button takes its songs and where cue points go
  // (owned; null: the button loads nothing), and the play-start lead a load passes to
  // the engine (null: MixerSettings::kDefaultPlayStartSeconds).
  void attach(std::unique_ptr<DeckSongSource> songs, std::function<int()> playStartSeconds);
  // Where the deck reads its songs' analyses (not owned; null: none, and the deck plays
  // and shows its songs without them). Before or after create(); UI thread. The deck
  // listens to the lookup until another is set or the deck goes (the lookup must outlive
  // the deck or be replaced first): the position bar shows the loaded song's waveform
  // (DeckWaveformBar) as soon as its row holds one, also when the row is stored while the
  // song is loaded; the tempo shown and the grid Sync reads follow the same row.
  void setAnalysisLookup(AnalysisLookup* lookup);
  AnalysisLookup* analysisLookup() const { return analysis_; }
  // Where each load takes its song's levels (DeckController::setLevelSource): its gain,
  // shown in the gain text, its sound span and fade end. Before or after create(); UI thread.
  void setLevelSource(std::function<SongLevels(const std::string& path)> levels);
  // Runs once in the destructor, after the deck stopped and released its sound.
  void setGoneListener(std::function<void()> listener);
  // What the Sync button, the deck's key S and its popup's Sync run (the owner asks the
  // mixer and shows what came of it); none: they do nothing.
  void setSyncHandler(std::function<void()> handler);
  void requestSync();

  // How the deck starts: "Cue-Load" checked, and the time shown as elapsed (true) or
  // remaining (false).
  struct Start {
    bool cueLoad = false;
    bool showElapsed = true;
    bool keyLock = false;   // "Keylock" of the deck's section
  };

  // Creates the window and its controls at (left, top) with the given outer size, titled
  // with the deck name; hands the devices (either may be null) to the engine; sets
  // "Cue-Load" and the time mode from `start`. Shows the window. Returns false when the
  // window cannot be made.
  bool create(QWidget* owner, SoundDevice* mainDevice, SoundDevice* prelistenDevice, int left, int top,
              int width, int height, const QString& deckName, Start start);

  // The same with the deck's engine given: the program passes an EnginePlayback on the
  // two devices; a benchmark or test may pass an instrumented or stand-in playback, and a
  // timer of its own (null: the controller's 100 ms DeckTimer).
  bool create(QWidget* owner, std::unique_ptr<DeckPlayback> playback, bool hasPrelistenDevice, int left,
              int top, int width, int height, const QString& deckName, Start start,
              std::unique_ptr<DeckTimer> timer = nullptr);

  const QString& name() const { return name_; }

  // --- the deck's operations (load, transport, position); all UI thread ---
  void loadSong() override;                       // the song source's current song
  void load(const DeckSong& song) override;       // `song`, a box when its file fails
  Load loadQuietly(const DeckSong& song, bool fromFirstSound) override;   // never a box (the mixer)
  void loadDroppedFile(const QString& path);      // ignored unless it ends in ".mp3" (any case)
  void onPlay() override;                         // as the left button going down on play
  void onCue() override;                          // as the left button going down on CUE
  void onPosition(ScrollCode code, int thumbPosition);
  void toggleTimeMode();                          // the "Time" button
  // Closes the window as the user's close box does: refused (false) while "playing".
  // A close() from the program itself always closes the deck.
  bool closeByUser();

  // --- pitch, bend, volumes, pre-listening ---
  void onPitch(ScrollCode code, int thumbPosition);
  void resetPitch();                              // the "Zero" button
  void startBend(int direction);                  // +1 "+" held, -1 "-" held
  void bendTick();                                // one 100 ms period of the held bend
  void stopBend();                                // the bend button released
  void onMainVolume(ScrollCode code, int thumbPosition);
  void onPrelistenVolume(ScrollCode code, int thumbPosition);
  void togglePrelisten();                         // the LED button

  // --- what others read ---
  DeckState state() const;
  QString statusText() const;                     // the status field's text: the state
  bool isPlaying() const override { return state() == DeckState::Playing; }
  bool isLoaded() const override;
  DeckSong song() const override;                 // empty while no song is loaded
  int songLengthCs() const override;
  bool nearEnd() const override;                  // the engine's near-end flag
  void setNearEndLead(int seconds) override;      // the mixer's play-start value changed
  void setLeadFromSoundEnd(bool on) override;     // the mixer's silence setting
  SyncDeck* syncDeck() override { return this; }
  // --- beat sync (SyncDeck; the grid from the analysis store's row of the song) ---
  std::optional<SongGrid> grid() const override;
  DeckEngine::PlayClock playClock() const override;
  int sampleRate() const override;
  void setSyncRate(std::uint32_t hz, int pitchTenths) override;
  void jumpToFrame(std::int64_t frame) override;
  unsigned pitchChanges() const override;
  // The tempo shown: "124.0 BPM" at the current pitch; empty without a grid.
  QString tempoDisplayText() const;
  void analysisStored(const std::string& path) override;
  int mainVolumePosition() const override;           // 0..3000
  void setMainVolumePosition(int position) override; // as a thumb-position action (the cross-fader)
  int prelistenVolumePosition() const;
  int pitchPosition() const;                      // 0..400, 200 = no pitch change
  int positionBarValue() const;                   // centiseconds
  QString timeDisplayText() const;
  QString pitchDisplayText() const;
  bool showElapsed() const;
  bool cueLoadChecked() const;
  bool keyLockOn() const;
  void toggleKeyLock() override;   // the switch, its key K, the popup's entry and the main menu's command
  bool prelistenOn() const;
  bool playLooksPushed() const;
  bool cueLooksPushed() const;
  bool showsWaveform() const;                     // the position bar shows the song's waveform

  // --- layout ---
  void layoutControls(int outerWidth, int outerHeight);  // the factor table; honours "keep proportions"
  bool keepProportions() const;
  void setKeepProportions(bool on);                      // popup command::kKeepProportions
  void standardLayout();                                 // popup command::kStandardSize
  // Resizes the window so that its outer size (frame included) is width x height.
  void resizeOuter(int width, int height);

  // The controller, for tests and the benchmark that drive the deck without widgets.
  DeckController& controller() { return *controller_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Keys of the deck window and its buttons (never of its bars): "l" loads, "p" plays or
  // pauses, "c" cues; "+" and "-" bend the pitch up or down while held (the key's repeats
  // keep the bend going), as holding the "+" or "-" button does. F1: help.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Tab from the window itself goes to the load button first, the start of the reading order.
  bool focusNextPrevChild(bool next) override;
  // The window itself is a stop of the Tab walk (where the letter keys work): while it has
  // the focus a dotted frame runs along its edge.
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AnalysisLookup* analysis_ = nullptr;
  std::string overviewPath_;          // the song whose analysis the position bar was given
  void followSong(bool lookAgain);    // the loaded song's analysis and cue point to the bar
  void createControls();
  void createPopup();
  void refreshFromController();       // UI thread: pull state, bar, time from the controller
  void scheduleRefresh();             // any thread: refresh now, or post to the tick
  void joinRefreshTick();             // UI thread, at create()
  void refreshControls();             // UI thread: bars and pitch display from the controller
  int deckValueOf(const QScrollBar* bar) const;  // the position the deck holds for a bar
  void showLoadWarning();
  void runPopupCommand(int id);
  void setLedImage(bool on);           // at the deck's size
  void showKeyLock();                  // the switch and the popup entry show the key lock
  QString text(int id) const;          // a deck word of the language pack
  void setKeyboardOrder();             // the Tab order of the controls
  std::array<QWidget*, 5> scaledControls() const;  // those drawn by style_
  void afterLoad(DeckController::LoadOutcome outcome);
  void showGain();
  void refreshTempo();                 // the tempo display, when its text changed

  const LanguagePack& pack_;
  std::function<int()> playStartSeconds_;
  std::function<SongLevels(const std::string&)> levelSource_;
  std::function<void()> gone_;
  QString name_;
  QString helpFile_;
  std::unique_ptr<DeckSongSource> songSource_;   // before controller_: outlives it
  std::unique_ptr<DeckController> controller_;

  // The 28 controls in the order of creation.
  QPushButton* loadButton_ = nullptr;
  QPushButton* bendDown_ = nullptr;
  QPushButton* bendUp_ = nullptr;
  QScrollBar* pitchBar_ = nullptr;
  QFrame* displayBackground_ = nullptr;
  QPushButton* timeButton_ = nullptr;
  QLabel* pitchLabel_ = nullptr;
  QLabel* pitchDisplay_ = nullptr;
  QLabel* timeDisplay_ = nullptr;
  DeckWaveformBar* positionBar_ = nullptr;
  QPushButton* zeroButton_ = nullptr;
  QLabel* statusField_ = nullptr;
  DeckTransportButton* cueButton_ = nullptr;
  DeckTransportButton* playButton_ = nullptr;
  QFrame* separator_ = nullptr;
  QScrollBar* mainVolumeBar_ = nullptr;
  QPushButton* ledButton_ = nullptr;
  QScrollBar* prelistenBar_ = nullptr;
  QFrame* titleFrame_ = nullptr;
  QCheckBox* cueLoad_ = nullptr;
  QPushButton* keyLockButton_ = nullptr;
  QLabel* auxLabel_ = nullptr;
  QLabel* headLabel_ = nullptr;
  QLabel* titleLine1_ = nullptr;
  QLabel* titleLine2_ = nullptr;
  QLabel* gainText_ = nullptr;   // the loaded song's loudness gain, "+3.2 dB"; empty without one
  QPushButton* syncButton_ = nullptr;
  QLabel* tempoDisplay_ = nullptr;
  std::function<void()> syncHandler_;
  // The grid of the song at gridPath_, as the lookup last gave it (UI thread).
  mutable std::string gridPath_;
  mutable std::optional<SongGrid> grid_;
  mutable bool gridKnown_ = false;

  QMenu* popup_ = nullptr;
  DeckStyle* style_ = nullptr;         // the check box's and bars' style, scaled with the deck
  QPixmap ledOn_;
  QPixmap ledOff_;
  QTimer* bendTimer_ = nullptr;
  bool keepProportions_ = false;
  bool layingOut_ = false;
  // Posted to by the timer thread after a period that changed the view; the tick, shared
  // by all decks, refreshes this window on the UI thread.
  std::shared_ptr<DeckRefreshTick> refreshTick_;
  DeckRefreshTick::Client refreshClient_;
  std::thread::id uiThread_;
  // What the controls show now, to set only what changed (UI thread).
  DeckController::View shown_;
  bool shownOnce_ = false;
};
