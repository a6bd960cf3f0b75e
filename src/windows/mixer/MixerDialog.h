// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The mixer dialog ("MIXERDLG" of the language pack): shows the mixer's logic (AutoMixer)
// and forwards the controls to it; its three QTimers are the logic's clock (the automatic
// check every 500 ms while automatic playback is on, a fade step every 100 ms while a
// fade runs).
//
// The object lives from App::App to App::~App and owns the AutoMixer. Its window (a
// modeless dialog, no owner) exists from create() on; without the template (no language
// pack) there is no window, but the logic keeps the list of all decks, the pair, the
// settings and the fader, so the decks and the main window's commands work all the same.
// The playlist the logic takes its songs from is set by the owner (AutoMixer::setQueue).
//
// Threads: UI thread only, every method. The only value written on another thread is each
// deck's near-end flag (see MixerDeck::nearEnd).
// Ownership: decks are not owned; their owner registers each and unregisters it before it
// goes. The language pack, configuration file and library must outlive the mixer.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "mixer/AutoMixer.h"
#include "mixer/MixerDeck.h"
#include "mixer/MixerLibrary.h"

class IniFile;
class LoudnessPanel;
class MixRecordPanel;
class LanguagePack;
class QCheckBox;
class QComboBox;
class QDialog;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
struct MixerSettings;

class MixerDialog : public QObject {
  Q_OBJECT

 public:
  // Fader range and the silence threshold of a deck's volume bar.
  static constexpr int kFaderMin = AutoMixer::kFaderMin;
  static constexpr int kFaderMax = AutoMixer::kFaderMax;
  static constexpr int kSilentBar = AutoMixer::kSilentBar;

  // Reads the "Mixer" settings (settings/MixerSettings.h) and creates the logic, whose
  // picks take their songs from `library`.
  MixerDialog(const LanguagePack& pack, IniFile& ini, MixerLibrary& library);
  ~MixerDialog() override;
  MixerDialog(const MixerDialog&) = delete;
  MixerDialog& operator=(const MixerDialog&) = delete;

  // --- window ------------------------------------------------------------------------
  // Creates the dialog from "MIXERDLG" (no owner, hidden; its close box runs the close
  // listener, or hide() without one; Escape does nothing) and initialises its controls
  // from the object's state; the fade box (813) keeps the template's check state. Returns false, and the
  // mixer runs without a window, when the template is missing. Calling it again does
  // nothing and returns whether a window exists. F1 in the dialog opens help topic 70.
  bool create();
  // The same on a dialog the caller made (takes ownership); for create() and tests.
  bool createOn(QDialog* dialog);
  QDialog* dialog() const;
  // Moves the dialog to "Mixer" "Left"/"Top" at 280 x 170 and shows it. Without a stored
  // place it goes to the first start's place (setFirstPlace), else to 0, 0.
  void show();
  // Where the dialog's frame goes while [Mixer] holds no place (hasStoredPlace; the first start's
  // plan keeps it off the decks). UI thread.
  void setFirstPlace(QPoint place);
  // The dialog's inner size as show() gives it (the frame comes on top).
  static QSize windowSize();
  void hide();
  bool isShown() const;
  // Top-left of the dialog's frame (for the save command), also while it is hidden;
  // before the first show (or without a window) the stored "Mixer" "Left"/"Top", or the
  // first start's place (setFirstPlace) while none is stored.
  QPoint place() const;
  // Opens the help file at the mixer's topic (context 70).
  void showHelp();
  // Called (UI thread) when the user closes the shown dialog by its close box, in place
  // of hiding it: the owner runs its mixer command, which hides the dialog and takes the
  // menu entry's check mark off. Replaces the previous listener; without one the close
  // box hides the dialog.
  void setCloseListener(std::function<void()> listener);

  // --- decks ---------------------------------------------------------------------------
  // Appends `name` to both deck selectors with `deck` as its data, then makes the default
  // pair: when the left selector shows no deck, this deck becomes the left deck; then,
  // when the right selector shows no deck and the left one shows another name, this deck
  // becomes the right deck. A deck already registered is not added twice.
  void registerDeck(const QString& name, MixerDeck* deck);
  // Removes the deck from both selectors; a side it was assigned to becomes unassigned
  // and its selector text empty. Unknown decks are ignored.
  void unregisterDeck(MixerDeck* deck);
  // The names of all decks in registration order (the left selector's items).
  QStringList deckNames() const;
  int deckCount() const;
  // The deck of entry `index` (registration order); nullptr when out of range.
  MixerDeck* deckAt(int index) const;
  // The pair; nullptr while a side is unassigned.
  MixerDeck* leftDeck() const;
  MixerDeck* rightDeck() const;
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
  // The "Match beats" box (814) and the largest tempo change (816, percent): unattended
  // transitions on the beat (AutoMixer::setMatchBeats); read from and saved to mxl.ini.
  bool matchBeats() const;
  void setMatchBeats(bool on);
  int tempoChangePercent() const;
  void setTempoChangePercent(int percent);

  // --- fader and actions ---------------------------------------------------------------
  // Each forwards to the AutoMixer of the same name (AutoMixer.h says what it does); the
  // dialog's controls follow the result.
  int faderPosition() const;
  void setFader(int position);
  void applyFader();
  void moveFaderByHand(int position);
  void centre();                  // 802 (by hand)
  // The cut buttons take the mouse and Space: Space going down on a focused cut button
  // cuts to its side, going up centres again (as the held right mouse button; the
  // keyboard's repeats are ignored, and the focus leaving the button while Space is held
  // lets it go).
  void cutLeft();                 // 804 pressed: fader to the far left (by hand)
  void cutRight();                // 806 pressed: fader to the far right (by hand)
  void fadeButton();              // 807
  bool fadeButtonEnabled() const;
  bool isFading() const;
  bool pickNextSong();
  void startLeft();
  void startRight();
  // One automatic-playback check, one fade step and one sync step, as the timers run them.
  void autoCheck();
  void fadeStep();
  void syncStep();
  // Hand-driven timers (tests): the two QTimers never fire; the caller runs autoCheck()
  // and fadeStep() itself. Off at construction.
  void driveTimersByHand(bool byHand);

  // The logic the dialog shows.
  AutoMixer& autoMixer();

  // "Record mix" and the play history (MixRecordPanel.h), created with the mixer.
  MixRecordPanel& recording();
  const LanguagePack& pack() const;
  IniFile& ini();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MixerDialog(const LanguagePack& pack, IniFile& ini, MixerLibrary& library, const MixerSettings& settings);
  bool onCutButton(QObject* watched, QEvent* event);
  void closedByBox();

  void changed(AutoMixer::Change change);
  void runTimers();
  void updateSelectors();
  void updateControls();

  const LanguagePack& pack_;
  IniFile& ini_;
  AutoMixer mixer_;
  std::unique_ptr<MixRecordPanel> recording_;
  std::unique_ptr<LoudnessPanel> loudness_;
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
  QCheckBox* matchBeatsBox_ = nullptr; // 814
  QSpinBox* tempoChangeBox_ = nullptr; // 816
  QTimer* syncTimer_ = nullptr;        // the beat sync's 100 ms steps
  QTimer* autoTimer_ = nullptr;
  QTimer* fadeTimer_ = nullptr;
  QString helpFile_;
  std::function<void()> closeListener_;
  bool spaceHeld_ = false;        // Space is down on a cut button
  bool timersByHand_ = false;
  QPoint storedOrFirstPlace(const MixerSettings& settings) const;
  QPoint place_;
  std::optional<QPoint> firstPlace_;
};
