// The mixer: pairs two decks (left and right), cross-fades between them, cuts to one
// side, and plays the playlist unattended by starting the next song on the idle deck a
// set number of seconds before the playing song ends.
//
// The object lives from App::App to App::~App and owns the PlaylistWindow object. Its
// window (the modeless dialog "MIXERDLG" of the language pack, no owner) exists from
// create() on; without the template (no language pack) there is no window, but the
// object still keeps the list of all decks, the pair, the settings and the fader, so the
// decks and the main window's commands work all the same.
//
// Threads: UI thread only, every method. Both timers (automatic-playback check every
// 500 ms, fade step every 100 ms) are QTimers on the UI thread. The only value written
// on another thread is each deck's near-end flag (see MixerDeck::nearEnd).
// Ownership: decks are not owned; each registers itself and unregisters before it goes.
// The language pack, configuration file and song database must outlive the mixer.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "mixer/MixerDeck.h"

class IniFile;
class MixRecordPanel;
class LanguagePack;
class PlaylistWindow;
class QCheckBox;
class QComboBox;
class QDialog;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class SongDatabase;

class MixerDialog : public QObject {
  Q_OBJECT

 public:
  // Fader range and the silence threshold of a deck's volume bar.
  static constexpr int kFaderMin = -3000;
  static constexpr int kFaderMax = 3000;
  static constexpr int kSilentBar = 2900;  // a volume bar beyond this is silent

  // Reads "Mixer" "Playstart" (default 7), "Fadetime" (default 5) and "Skipsilence"
  // (default 1) and creates the PlaylistWindow object (no window).
  MixerDialog(const LanguagePack& pack, IniFile& ini, SongDatabase& database);
  ~MixerDialog() override;
  MixerDialog(const MixerDialog&) = delete;
  MixerDialog& operator=(const MixerDialog&) = delete;

  // --- window ------------------------------------------------------------------------
  // Creates the dialog from "MIXERDLG" (no owner, hidden, no close box: only hide() and
  // the main window's command hide it) and initialises its controls from the object's
  // state; the fade box (813) keeps the template's check state. Returns false, and the
  // mixer runs without a window, when the template is missing. Calling it again does
  // nothing and returns whether a window exists. F1 in the dialog opens help topic 70.
  bool create();
  // The same on a dialog the caller made (takes ownership); for create() and tests.
  bool createOn(QDialog* dialog);
  QDialog* dialog() const;
  // Moves the dialog to "Mixer" "Left"/"Top" (default 0) at 280 x 170 and shows it.
  void show();
  void hide();
  bool isShown() const;
  // Top-left of the dialog's frame (for the save command), also while it is hidden;
  // before the first show (or without a window) the stored "Mixer" "Left"/"Top".
  QPoint place() const;
  // Opens the help file at the mixer's topic (context 70).
  void showHelp();

  // --- decks ---------------------------------------------------------------------------
  // Appends `name` to both deck selectors with `deck` as its data, then makes the default
  // pair: when the left selector shows no deck, this deck becomes the left deck; then,
  // when the right selector shows no deck and the left one shows another name, this deck
  // becomes the right deck. A PlayerWindow* converts to MixerDeck*. A deck already
  // registered is not added twice.
  void registerDeck(const QString& name, MixerDeck* deck);
  // Removes the deck from both selectors; a side it was assigned to becomes unassigned
  // and its selector text empty. Unknown decks are ignored.
  void unregisterDeck(MixerDeck* deck);
  // The names of all decks in registration order (the left selector's items).
  QStringList deckNames() const;
  int deckCount() const;
  // The deck of entry `index` (registration order); nullptr when out of range.
  MixerDeck* deckAt(int index) const;
  PlayerWindow* playerAt(int index) const;
  // The pair; nullptr while a side is unassigned (or its deck is not a PlayerWindow).
  PlayerWindow* leftDeck() const;
  PlayerWindow* rightDeck() const;
  MixerDeck* leftMixerDeck() const;
  MixerDeck* rightMixerDeck() const;
  // The texts the two selectors show: the name of the assigned deck or "".
  QString leftSelectorText() const;
  QString rightSelectorText() const;
  // As when the user picks entry `index` of the left (801) or right (803) selector.
  void selectLeft(int index);
  void selectRight(int index);

  // --- settings ------------------------------------------------------------------------
  // Play-start (809) and fade time (812), seconds 0..100; values are kept in range.
  int playStartSeconds() const;
  int fadeTimeSeconds() const;
  // Sets the value (kept in 0..100); a play-start change reaches every registered deck
  // that holds a song (MixerDeck::setNearEndLead); the others take it at their load.
  void setPlayStartSeconds(int seconds);
  void setFadeTimeSeconds(int seconds);
  // Automatic playback (810): on starts the 500 ms check, off stops it.
  bool automaticPlayback() const;
  void setAutomaticPlayback(bool on);
  // The fade box (813): cross-fade (true) or cut (false). Checked at start.
  bool fadingOn() const;
  void setFadingOn(bool on);
  // The silence box (2102): automatic playback and the fade button count the play-start
  // time back from the end of a song's sound and start the next song at its first sound
  // (on), or use the ends of the files (off). Reaches every registered deck at once.
  bool skipSilence() const;
  void setSkipSilence(bool on);

  // --- fader and actions ---------------------------------------------------------------
  int faderPosition() const;
  // Moves the fader (kept in range) and applies it to the decks' main volume bars.
  void setFader(int position);
  void applyFader();
  // A move by the user (the fader itself, Centre, a cut button): a running fade ends
  // where the fader is put; the deck it was fading out keeps playing (it is not cued).
  void moveFaderByHand(int position);
  // The pair's sides are skipped while unassigned. With both sides assigned to two
  // different decks:
  //   fadeButton: the idle deck (the right one first) starts the next song from silence
  //     and the fade timer runs; both playing, or no playable playlist entry: nothing.
  //   autoCheck: a deck whose engine is near its end and an idle other deck: the idle one
  //     starts the next song, cross-fading when the fade box is checked.
  //   Both load quietly (no box ever opens): an entry that is not in the library or whose
  //   file does not open or decode is marked unplayable in the playlist and the next one
  //   is tried at once, each entry once at most; when none loads nothing starts and the
  //   idle deck keeps what it had.
  //   fadeStep: the fader moves 6000 / (10 x fade time) towards the incoming side; the
  //     period after it reached the end (or at once with fade time 0 or fading off) the
  //     faded-out deck is cued and the fade button enabled again.
  // No start begins while another one is loading a deck (should a load ever run the event loop).
  void centre();                  // 802 (by hand)
  void cutLeft();                 // 804 pressed: fader to the far left (by hand)
  void cutRight();                // 806 pressed: fader to the far right (by hand)
  void fadeButton();              // 807
  bool fadeButtonEnabled() const;
  bool isFading() const;
  // Makes the playlist's next entry the database's current record (sort key "Path") and
  // moves the mark past it. Entries whose song is no longer in the library are passed
  // over and marked unplayable. True when a song is current for the deck to load: the picked entry's, or the
  // database's current record when the playlist window is closed or its list empty;
  // false when the list holds entries but none of them is in the library.
  bool pickNextSong();
  void startLeft();
  void startRight();
  // One automatic-playback check and one fade step, as the timers run them.
  void autoCheck();
  void fadeStep();
  // Hand-driven timers (tests): the two timers count as running or stopped as usual, but
  // never fire; the caller runs autoCheck() and fadeStep() itself. Off at construction.
  void driveTimersByHand(bool byHand);

  // Called (UI thread) after pickNextSong changed the database's sort key to "Path", so
  // the song list can lay out its rows again. Replaces the previous listener.
  void setSortKeyListener(std::function<void()> listener);
  void notifySortKey();

  PlaylistWindow& playlist();
  // "Record mix" and the play history (MixRecordPanel.h), created with the mixer.
  MixRecordPanel& recording();
  const LanguagePack& pack() const;
  IniFile& ini();
  SongDatabase& database();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QString name;
    MixerDeck* deck = nullptr;
  };

  int takeEntry(int& tries);
  bool loadNextSong(MixerDeck* deck);
  void stopFade();
  bool pairReady() const;
  void startFadeTimer();
  void stopFadeTimer();
  void runTimers();
  void beginAutomaticStart(MixerDeck* incoming, int silentEnd);
  void endFade(MixerDeck* outgoing);
  bool startNextSong(MixerDeck* deck, int fader);
  void startDeck(MixerDeck* deck);
  void updateSelectors();
  void updateControls();
  void spreadPlayStart();
  int indexOf(const MixerDeck* deck) const;

  const LanguagePack& pack_;
  IniFile& ini_;
  SongDatabase& database_;
  std::unique_ptr<PlaylistWindow> playlist_;
  std::unique_ptr<MixRecordPanel> recording_;
  // The dialog and its controls, once created; any control may be missing from a template.
  std::unique_ptr<QDialog> dialog_;
  QComboBox* leftList_ = nullptr;      // 801
  QComboBox* rightList_ = nullptr;     // 803
  QSlider* faderBar_ = nullptr;        // 805
  QPushButton* cutLeftButton_ = nullptr;   // 804
  QPushButton* cutRightButton_ = nullptr;  // 806
  QPushButton* fadeButton_ = nullptr;  // 807
  QSpinBox* playStartBox_ = nullptr;   // 809 (808 its text)
  QSpinBox* fadeTimeBox_ = nullptr;    // 812 (811 its text)
  QCheckBox* autoBox_ = nullptr;       // 810
  QCheckBox* fadeBox_ = nullptr;       // 813
  QCheckBox* silenceBox_ = nullptr;    // 2102
  QTimer* autoTimer_ = nullptr;
  QTimer* fadeTimer_ = nullptr;
  QString helpFile_;
  std::function<void()> sortKeyListener_;

  std::vector<Entry> decks_;
  MixerDeck* left_ = nullptr;
  MixerDeck* right_ = nullptr;
  int fader_ = 0;
  int playStart_ = 7;
  int fadeTime_ = 5;
  bool autoPlay_ = false;
  bool fadingOn_ = true;
  bool skipSilence_ = true;
  bool fadeButtonEnabled_ = true;
  int fadingToRight_ = 0;
  int fadingToLeft_ = 0;
  bool fadeRunning_ = false;
  bool timersByHand_ = false;
  bool starting_ = false;   // a fade button press or automatic start is loading a deck
  QPoint place_;
};
