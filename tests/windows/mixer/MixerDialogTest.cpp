// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The mixer with two fake decks: the cross-fader, the cut and centre buttons, the fade
// button, automatic playback through the playlist, the deck lists and the settings.
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QToolTip>
#include <QListView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include "MixerFixture.h"
#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/HelpViewer.h"
#include "windows/mixer/LoudnessPanel.h"
#include "windows/mixer/MixRecordPanel.h"
#include "windows/playlist/PlaylistWindow.h"

using Songs = std::vector<std::string>;
using namespace control::mixer;
// Drives the mixer through MixerFixture, whose two fake decks record what the mixer asks of them
// (loads, volume bar, playing, cues), and compares that with the fader, the controls and the
// playlist's mark. Fades and automatic playback are advanced by calling fadeStep and autoCheck
// directly, so results are counted in steps, not in elapsed time. A positive fader value goes to
// the left deck's bar, a negative one, with its sign dropped, to the right deck's, and a bar of
// 3000 is silence. QtTest runs init before and cleanup after each test function and each data row,
// so they share no mixer state.
Q_DECLARE_METATYPE(Qt::MouseButton)

class MixerDialogTest : public QObject {
  Q_OBJECT

 private:
  // Owns the mixer, decks, playlist and settings of the running test. Raw deck pointers taken from
  // it, such as `playing` in the playlist tests, are valid until cleanup resets it.
  std::unique_ptr<MixerFixture> f;

  // Left deck playing the first song, right deck idle: the start of every fade.
  void leftPlaying() {
    // Selecting must come first: startLeft takes the song that is selected in the song list. The
    // fader is not touched and stays where the test left it.
    f->view->selectByPath(MixerFixture::songs()[0]);
    f->mixer->startLeft();
  }
  // Runs fade steps until the fade ends; the number of steps, and the step at which the
  // fader first stood at `end`.
  std::pair<int, int> runFade(int end) {
    // The limit of 1000 steps ends the loop if a fade never finishes, so that the test fails on
    // its comparisons instead of hanging. The longest fade run here, 7 s, needs 72 steps.
    int steps = 0;
    int reached = -1;
    while (f->mixer->isFading() && steps < 1000) {
      f->mixer->fadeStep();
      ++steps;
      // Keeps the first hit alone: with a fade time above 0 the fader stands at its end for one
      // more step before the fade is over, so `reached` is one less than `steps`. It stays -1 if
      // no step of this loop finds the fader at `end`.
      if (reached < 0 && f->mixer->faderPosition() == end) reached = steps;
    }
    return {steps, reached};
  }

 private slots:
  // A new fixture for each data row too, so a row never starts with the fader, playlist or
  // settings of the row before.
  void init() { f = std::make_unique<MixerFixture>(); }
  void cleanup() { f.reset(); }

  // The numbers double as the defaults that later tests build on: a play start of 7 s and a fade
  // time of 5 s, each shown alike in its spin box and its text field.
  void templateGivesEveryControl() {
    QVERIFY(f->mixer->dialog() != nullptr);
    QCOMPARE(f->control<QSlider>(kFader)->minimum(), -3000);
    QCOMPARE(f->control<QSlider>(kFader)->maximum(), 3000);
    QCOMPARE(f->control<QSlider>(kFader)->singleStep(), 10);
    QCOMPARE(f->control<QSlider>(kFader)->pageStep(), 100);
    QCOMPARE(f->control<QSpinBox>(kPlayStartUpDown)->value(), 7);
    QCOMPARE(f->control<QLineEdit>(kPlayStartText)->text(), QStringLiteral("7"));
    QCOMPARE(f->control<QSpinBox>(kFadeTimeUpDown)->value(), 5);
    QCOMPARE(f->control<QLineEdit>(kFadeTimeText)->text(), QStringLiteral("5"));
  }

  // The fader counts in hundredths of a decibel: 1500 is 15 dB. One side is lowered at a time, so
  // the other bar stays 0, and in the centre both are 0.
  void faderSetsTheMainVolumeBars_data() {
    QTest::addColumn<int>("fader");
    QTest::addColumn<int>("leftBar");
    QTest::addColumn<int>("rightBar");
    QTest::newRow("left -15 dB") << 1500 << 1500 << 0;
    QTest::newRow("left silent") << 2950 << 2950 << 0;
    QTest::newRow("right -15 dB") << -1500 << 0 << 1500;
    QTest::newRow("right silent") << -3000 << 0 << 3000;
    QTest::newRow("centre") << 0 << 0 << 0;
  }
  void faderSetsTheMainVolumeBars() {
    QFETCH(int, fader);
    QFETCH(int, leftBar);
    QFETCH(int, rightBar);
    // Both decks need a song, since a deck without one ignores its volume bar (see
    // deckWithoutSongKeepsItsBar).
    f->left->loaded = f->right->loaded = true;
    f->control<QSlider>(kFader)->setValue(fader);  // as the user drags it
    QCOMPARE(f->left->bar, leftBar);
    QCOMPARE(f->right->bar, rightBar);
  }

  void deckWithoutSongKeepsItsBar() {
    f->left->loaded = true;
    f->mixer->setFader(2000);
    QCOMPARE(f->left->bar, 2000);
    QCOMPARE(f->right->bar, 0);
    // With a song this position would put the right bar at 2000; the deck is empty, so its bar
    // keeps the 0 it had.
    f->mixer->setFader(-2000);
    QCOMPARE(f->right->bar, 0);  // no song: the action is ignored
  }

  void centreButton() {
    f->left->loaded = f->right->loaded = true;
    f->mixer->setFader(1200);
    QTest::mouseClick(f->control<QPushButton>(kCentreButton), Qt::LeftButton);
    QCOMPARE(f->mixer->faderPosition(), 0);
    // The slider must follow the mixer's own position, or the next drag would start from a stale
    // place.
    QCOMPARE(f->control<QSlider>(kFader)->value(), 0);
    QCOMPARE(f->left->bar, 0);
    QCOMPARE(f->right->bar, 0);
  }

  // The left mouse button makes a lasting cut. The right one cuts while it is held and returns the
  // fader to the centre on release, so the two differ in the last column alone.
  void cutButtons_data() {
    QTest::addColumn<int>("button");
    // A column of this type needs the Q_DECLARE_METATYPE above, because QtTest stores the row
    // values by their meta type.
    QTest::addColumn<Qt::MouseButton>("mouse");
    QTest::addColumn<int>("whilePressed");
    QTest::addColumn<int>("afterRelease");
    QTest::newRow("left click on cut-left stays") << kCutLeftButton << Qt::LeftButton << -3000 << -3000;
    QTest::newRow("right button held on cut-right") << kCutRightButton << Qt::RightButton << 3000 << 0;
    QTest::newRow("right button held on cut-left") << kCutLeftButton << Qt::RightButton << -3000 << 0;
    QTest::newRow("left click on cut-right stays") << kCutRightButton << Qt::LeftButton << 3000 << 3000;
  }
  void cutButtons() {
    QFETCH(int, button);
    QFETCH(Qt::MouseButton, mouse);
    QFETCH(int, whilePressed);
    QFETCH(int, afterRelease);
    f->left->loaded = f->right->loaded = true;
    auto* widget = f->control<QPushButton>(button);
    // Press and release are sent apart so that the fader can be read in between; a mouseClick
    // would show the end state alone.
    QTest::mousePress(widget, mouse);
    QCOMPARE(f->mixer->faderPosition(), whilePressed);
    QCOMPARE(f->control<QSlider>(kFader)->value(), whilePressed);
    QTest::mouseRelease(widget, mouse);
    QCOMPARE(f->mixer->faderPosition(), afterRelease);
    // Splits the signed fader into the two bars: -3000 gives left 0 and right 3000, and a released
    // cut at 0 gives 0 for both.
    QCOMPARE(f->left->bar, std::max(0, afterRelease));
    QCOMPARE(f->right->bar, std::max(0, -afterRelease));
  }

  // Space on a focused cut button holds the cut as the held right mouse button does;
  // the keyboard's repeats neither cut again nor let go.
  void spaceHoldsTheCut_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("whileHeld");
    QTest::newRow("Space on cut-left") << kCutLeftButton << -3000;
    QTest::newRow("Space on cut-right") << kCutRightButton << 3000;
  }
  void spaceHoldsTheCut() {
    QFETCH(int, button);
    QFETCH(int, whileHeld);
    f->left->loaded = f->right->loaded = true;
    f->mixer->show();
    auto* widget = f->control<QPushButton>(button);
    // Keyboard focus is effective in the active window alone, so the dialog has to be shown and
    // active before a control can gain or lose it.
    QApplication::setActiveWindow(f->mixer->dialog());
    QVERIFY(QTest::qWaitForWindowActive(f->mixer->dialog()));
    widget->setFocus(Qt::TabFocusReason);
    // A press without its release, as a held key gives; keyClick would let go at once.
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_Space, ' ', Qt::NoModifier);
    QCOMPARE(f->mixer->faderPosition(), whileHeld);
    QCOMPARE(f->control<QSlider>(kFader)->value(), whileHeld);
    QCOMPARE(f->left->bar, std::max(0, whileHeld));
    QCOMPARE(f->right->bar, std::max(0, -whileHeld));
    // Half way, for example -1500, tells the two possible mistakes apart: a repeated press taken
    // as new would bring back -3000, a repeated release taken as real would give 0.
    f->mixer->moveFaderByHand(whileHeld / 2);  // a repeat must not cut again
    // The last argument marks the events as auto-repeat. A held key can deliver such release and
    // press pairs, so both kinds are sent, the release first.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(widget, &repeatUp);
    QApplication::sendEvent(widget, &repeatDown);
    QCOMPARE(f->mixer->faderPosition(), whileHeld / 2);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_Space, ' ', Qt::NoModifier);
    QCOMPARE(f->mixer->faderPosition(), 0);
    QCOMPARE(f->left->bar, 0);
    QCOMPARE(f->right->bar, 0);
    // Held again, then the focus moves on by Tab: the cut is let go.
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_Space, ' ', Qt::NoModifier);
    QCOMPARE(f->mixer->faderPosition(), whileHeld);
    // Moving the focus by code sends the button the same focus loss as the Tab key. No key release
    // reaches the button afterwards, so the focus loss itself has to centre the fader.
    f->control<QComboBox>(kLeftList)->setFocus(Qt::TabFocusReason);
    QCOMPARE(f->mixer->faderPosition(), 0);
  }

  // Tab walks the controls row by row, each once, and back to the first; Space presses
  // the buttons and toggles the boxes.
  void tabWalksEveryControlInRows() {
    f->mixer->show();
    QApplication::setActiveWindow(f->mixer->dialog());
    QVERIFY(QTest::qWaitForWindowActive(f->mixer->dialog()));
    // The expected tab order. A control added to or moved in the dialog has to be added or moved
    // here as well, since the loop below compares the focus at each stop.
    const int order[] = {kLeftList,    kCentreButton, kRightList,     kCutLeftButton, kFader,
                         kCutRightButton, kFadeButton, kSilenceBox,  kPlayStartText, kPlayStartUpDown,
                         kAutoBox,     kFadeTimeText, kFadeTimeUpDown, kFadeBox, kMatchBeatsBox, kTempoChangeUpDown};
    f->control<QWidget>(kLeftList)->setFocus(Qt::TabFocusReason);
    // Tab passes over disabled widgets, so the fade button is enabled by hand; otherwise the walk
    // would go from the right cut button to the silence box.
    f->control<QPushButton>(kFadeButton)->setEnabled(true);
    for (int id : order) {
      // Compares before pressing Tab, so the first stop is the left list itself and after the last
      // entry the focus has already moved on to the recording control.
      QCOMPARE(QApplication::focusWidget(), f->control<QWidget>(id));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), f->mixer->dialog()->findChild<QWidget*>(QStringLiteral("RecordMix")));
    // The loudness rows, last.
    for (const char* name : {"EvenLoudness", "TargetLufs", "FadeEnd", "FadeDrop"}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* control = f->mixer->dialog()->findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY(control != nullptr);
      // A compound control may hand the focus to a widget inside it, so a direct child that has
      // the focus counts too.
      QVERIFY(QApplication::focusWidget() == control || QApplication::focusWidget()->parentWidget() == control);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->control<QWidget>(kLeftList));

    f->left->loaded = f->right->loaded = true;
    f->mixer->setFader(1200);
    // The key goes straight to the named widget, so this part does not depend on where the walk
    // above ended.
    QTest::keyClick(f->control<QPushButton>(kCentreButton), Qt::Key_Space);
    QCOMPARE(f->mixer->faderPosition(), 0);
    QVERIFY(f->mixer->fadingOn());
    QTest::keyClick(f->control<QCheckBox>(kFadeBox), Qt::Key_Space);
    QVERIFY(!f->mixer->fadingOn());
  }

  // Each control shows that it has the focus: drawn with the focus, it looks different.
  void focusedControlsShowAFrame_data() {
    QTest::addColumn<int>("id");
    for (int id : {kCutLeftButton, kCentreButton, kFader, kFadeButton, kAutoBox, kPlayStartText, kLeftList})
      QTest::newRow(qPrintable(QString::number(id))) << id;
  }
  void focusedControlsShowAFrame() {
    QFETCH(int, id);
    f->mixer->show();
    QApplication::setActiveWindow(f->mixer->dialog());
    QVERIFY(QTest::qWaitForWindowActive(f->mixer->dialog()));
    // Disabled, the fade button could not take the focus and its row would fail at hasFocus.
    f->control<QPushButton>(kFadeButton)->setEnabled(true);
    auto* widget = f->control<QWidget>(id);
    // Starting at the predecessor in the focus chain lets a single Tab land on the tested control.
    QWidget* before = widget->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    // Taken while the focus is elsewhere. Both pictures come from the same shown widget, so the
    // focus is the intended difference between them.
    const QImage without = widget->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);  // reached by the keyboard, as the user does
    QVERIFY(widget->hasFocus());
    QVERIFY(widget->grab().toImage() != without);
  }

  // The fader runs from -3000 to +3000, 6000 units, in ten steps a second. 5 s gives 50 steps of
  // 6000 / 50 = 120. 7 s gives 70 steps of 85 (6000 / 70 rounded down), which reach 2950, so a
  // 71st step is needed and stops at 3000. One more step then cues the old deck. Without a fade
  // time or with fading off, a single step does both.
  void fadeButtonCrossFadesToTheIdleDeck_data() {
    QTest::addColumn<int>("fadeTime");
    QTest::addColumn<bool>("fading");
    QTest::addColumn<int>("firstStep");     // the fader after the first step
    QTest::addColumn<int>("reachedAfter");  // steps until the fader stands at +3000
    QTest::addColumn<int>("endsAfter");     // steps until the left deck is cued
    QTest::newRow("5 s: 50 steps of 120") << 5 << true << -2880 << 50 << 51;
    QTest::newRow("7 s: 71 steps of 85") << 7 << true << -2915 << 71 << 72;
    QTest::newRow("fade time 0 cuts") << 0 << true << 3000 << 1 << 1;
    QTest::newRow("fading off cuts") << 5 << false << 3000 << 1 << 1;
  }
  void fadeButtonCrossFadesToTheIdleDeck() {
    QFETCH(int, fadeTime);
    QFETCH(bool, fading);
    QFETCH(int, firstStep);
    QFETCH(int, reachedAfter);
    QFETCH(int, endsAfter);
    f->control<QSpinBox>(kFadeTimeUpDown)->setValue(fadeTime);
    // The box starts checked, so one click turns fading off.
    if (!fading) f->control<QCheckBox>(kFadeBox)->click();
    f->fillPlaylist({"/music/3.mp3", "/music/5.mp3"});
    leftPlaying();

    QTest::mouseClick(f->control<QPushButton>(kFadeButton), Qt::LeftButton);
    // The song comes from the playlist, not from the song list, where leftPlaying has selected
    // another one.
    QCOMPARE(f->right->loads, Songs{"/music/3.mp3"});
    QVERIFY(f->right->playing);
    // The fade first puts the fader at -3000: the playing left deck keeps full volume and the new
    // one comes in unheard.
    QCOMPARE(f->right->bar, 3000);  // starts from silence
    QCOMPARE(f->left->bar, 0);
    // The button is disabled for the length of the fade and enabled again at its end.
    QVERIFY(!f->control<QPushButton>(kFadeButton)->isEnabled());
    QCOMPARE(f->playlist().nextEntry(), 1);

    f->mixer->fadeStep();
    QCOMPARE(f->mixer->faderPosition(), firstStep);
    const auto [steps, reached] = runFade(3000);
    // One step was made before runFade began counting, hence the + 1. For 5 s runFade returns {50,
    // 49}, which gives 50 and 51. In a cut that first step already ended the fade, so runFade
    // returns {0, -1} and both become 1.
    QCOMPARE(reached < 0 ? 1 : reached + 1, reachedAfter);
    QCOMPARE(steps + 1, endsAfter);
    QCOMPARE(f->mixer->faderPosition(), 3000);
    QCOMPARE(f->left->cues, 1);
    QVERIFY(!f->left->playing);
    QVERIFY(f->right->playing);
    QCOMPARE(f->right->bar, 0);
    QVERIFY(f->control<QPushButton>(kFadeButton)->isEnabled());
  }

  // The mirror image: with the right deck playing, the fade starts at +3000, where the left deck
  // is silent, and ends at -3000 with the right deck cued.
  void fadeButtonTowardsTheLeft() {
    f->fillPlaylist({"/music/2.mp3"});
    f->view->selectByPath("/music/6.mp3");
    f->mixer->startRight();
    f->mixer->fadeButton();
    QCOMPARE(f->left->loads, Songs{"/music/2.mp3"});
    QVERIFY(f->left->playing);
    QCOMPARE(f->mixer->faderPosition(), 3000);
    runFade(-3000);
    QCOMPARE(f->mixer->faderPosition(), -3000);
    QCOMPARE(f->right->cues, 1);
  }

  // With no idle deck there is nothing to fade to, so the fader, the playlist's mark and the decks
  // stay as they were.
  void fadeButtonDoesNothingWhileBothPlay() {
    f->fillPlaylist({"/music/2.mp3"});
    f->mixer->startLeft();
    f->mixer->startRight();
    f->mixer->setFader(400);
    f->mixer->fadeButton();
    QCOMPARE(f->mixer->faderPosition(), 400);
    QVERIFY(!f->mixer->isFading());
    QCOMPARE(f->playlist().nextEntry(), 0);
    // The two loads are those of startLeft and startRight; a third would mean that the button had
    // loaded a song over a playing one.
    QCOMPARE(f->left->loads.size() + f->right->loads.size(), std::size_t{2});
  }

  // The same deck on both sides is no pair, and neither is a side left empty: unregistering a deck
  // clears the side it stood on. In both cases the button must not load anything.
  void fadeButtonNeedsTwoDecks() {
    f->mixer->selectRight(0);  // the left deck on both sides
    f->mixer->fadeButton();
    QVERIFY(!f->mixer->isFading());
    QVERIFY(f->left->loads.empty());
    f->mixer->unregisterDeck(f->left.get());
    f->mixer->fadeButton();
    QVERIFY(!f->mixer->isFading());
    QVERIFY(f->right->loads.empty());
  }

  // Playlist 1, 2, 3: each song nears its end, the other deck starts the next entry.
  void automaticPlaybackPlaysTheListRound() {
    f->fillPlaylist({"/music/1.mp3", "/music/2.mp3", "/music/3.mp3"});
    // The playlist window's own start button switches automatic playback on in the mixer, which
    // the checked box then shows.
    QTest::mouseClick(f->playlist().window()->findChild<QPushButton*>(QString::number(control::playlist::kStartButton)), Qt::LeftButton);
    QVERIFY(f->mixer->automaticPlayback());
    QVERIFY(f->control<QCheckBox>(kAutoBox)->isChecked());
    f->mixer->fadeButton();  // the first entry on the idle right deck
    runFade(3000);
    FakeDeck* playing = f->right.get();
    Songs played = {playing->songPath};
    // Four changes after the first song give five starts from a list of three, enough to see the
    // mark wrap from entry 3 back to entry 1.
    for (int round = 0; round < 4; ++round) {
      f->mixer->autoCheck();  // nothing is near its end
      QVERIFY(!f->mixer->isFading());
      // Stands for the playing song coming within the play-start time of its end; autoCheck acts
      // on this and nothing else in the loop starts a deck.
      playing->near = true;
      f->mixer->autoCheck();
      QVERIFY(f->mixer->isFading());
      FakeDeck* next = playing == f->right.get() ? f->left.get() : f->right.get();
      QVERIFY(next->playing);
      QCOMPARE(next->bar, 3000);  // from silence
      played.push_back(next->songPath);
      // The end depends on the side that comes in: -3000 leaves the left deck at full volume, 3000
      // the right one.
      runFade(next == f->left.get() ? -3000 : 3000);
      QVERIFY(!playing->playing);  // cued at the end of the fade
      playing = next;
    }
    QCOMPARE(played, (Songs{"/music/1.mp3", "/music/2.mp3", "/music/3.mp3", "/music/1.mp3", "/music/2.mp3"}));
  }

  // With fading off, automatic playback starts the next deck beside the old one, which is not cued
  // but plays to its end. The fader moves only if the new deck would be silent where it stands.
  void automaticPlaybackWithoutFadingLetsTheOldSongEnd() {
    f->control<QCheckBox>(kFadeBox)->click();
    f->control<QCheckBox>(kAutoBox)->click();
    QVERIFY(f->mixer->automaticPlayback());
    f->fillPlaylist({"/music/4.mp3"});
    leftPlaying();
    f->mixer->setFader(3000);  // the left deck silent: the right one is what plays
    f->left->near = true;
    f->mixer->autoCheck();
    QVERIFY(f->right->playing);
    QVERIFY(f->left->playing);
    QVERIFY(!f->mixer->isFading());
    QCOMPARE(f->mixer->faderPosition(), 3000);
    // From the far other end the new song would stay silent: the fader goes to the centre.
    f->right->end();
    f->left->end();
    // Here the right deck's bar would be 3000, that is silence. The centre makes it audible
    // without silencing the left deck, which is still playing.
    f->mixer->setFader(-3000);
    f->left->playing = true;
    f->left->near = true;
    f->mixer->autoCheck();
    QVERIFY(f->right->playing);
    QCOMPARE(f->mixer->faderPosition(), 0);
  }

  void automaticPlaybackWithoutPlaylistTakesTheSelectedSong() {
    f->mixer->setAutomaticPlayback(true);
    leftPlaying();
    // After leftPlaying, because that selects the first song for itself; the other order would
    // overwrite this choice.
    f->view->selectByPath("/music/5.mp3");  // the song list's selection
    f->left->near = true;
    f->mixer->autoCheck();
    QCOMPARE(f->right->loads, Songs{"/music/5.mp3"});
    QVERIFY(f->right->playing);
  }

  void entriesNoLongerInTheLibraryAreSkipped() {
    f->fillPlaylist({"/music/gone.mp3", "/music/2.mp3", "/music/3.mp3"});
    leftPlaying();
    f->mixer->fadeButton();
    // The first entry is passed over within the same press. Entry 2 plays, and the mark, which
    // counts from 0, goes to 2, the third entry.
    QCOMPARE(f->right->loads, Songs{"/music/2.mp3"});
    QCOMPARE(f->playlist().nextEntry(), 2);
    QCOMPARE(f->view->sortKey(), std::string("Path"));
  }

  void noPlayableEntryStartsNothing() {
    f->fillPlaylist({"/music/gone.mp3", "/other/x.mp3"});
    leftPlaying();
    f->mixer->fadeButton();
    QVERIFY(f->right->loads.empty());
    QVERIFY(!f->right->playing);
    QVERIFY(!f->mixer->isFading());
    // A fade that had begun would have moved the fader to -3000, so 0 shows that the search for a
    // song comes before the fader is touched.
    QCOMPARE(f->mixer->faderPosition(), 0);
    // The same list through automatic playback: the search has to end after failing on each entry
    // instead of going round for ever.
    f->mixer->setAutomaticPlayback(true);
    f->left->near = true;
    f->mixer->autoCheck();
    QVERIFY(f->right->loads.empty());
  }

  // A load that opens a warning box runs the event loop, and so the timers, inside it.
  void noSecondStartWhileADeckLoads() {
    f->fillPlaylist({"/music/1.mp3", "/music/2.mp3", "/music/3.mp3"});
    f->mixer->setAutomaticPlayback(true);
    leftPlaying();
    f->left->near = true;
    // Runs inside the right deck's load and calls both ways of starting a song, as a timer or a
    // click could at that moment. Without a guard, the inner calls would take further entries:
    // more loads, and a mark beyond 1.
    f->right->onLoad = [this] {
      f->mixer->autoCheck();
      f->mixer->fadeButton();
    };
    f->mixer->autoCheck();
    QCOMPARE(f->right->loads, Songs{"/music/1.mp3"});
    QCOMPARE(f->playlist().nextEntry(), 1);
  }

  void pickMovesTheMarkAndWraps() {
    f->fillPlaylist({"/music/1.mp3", "/music/2.mp3", "/music/3.mp3", "/music/4.mp3", "/music/5.mp3", "/music/6.mp3"});
    PlaylistWindow& list = f->playlist();
    // Entries are counted from 0 here, so 4 is the fifth of six. The first pick moves the mark to
    // 5, the second to 0.
    list.setNextEntry(4);  // entry 5
    QVERIFY(f->mixer->pickNextSong());
    QCOMPARE(f->view->copyCurrent().pathText(), std::string_view("/music/5.mp3"));
    QCOMPARE(list.nextEntry(), 5);
    QVERIFY(list.isBold(5));
    QVERIFY(f->mixer->pickNextSong());
    QCOMPARE(list.nextEntry(), 0);
    list.setNextEntry(17);  // past the end: the first entry
    QVERIFY(f->mixer->pickNextSong());
    QCOMPARE(f->view->copyCurrent().pathText(), std::string_view("/music/1.mp3"));
  }

  // Centre, a cut button or a drag of the fader during a fade: the fade ends there and the
  // deck it was fading out plays on.
  void handMoveEndsTheFade_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("fader");
    QTest::newRow("centre") << kCentreButton << 0;
    QTest::newRow("cut to the left") << kCutLeftButton << -3000;
    QTest::newRow("cut to the right") << kCutRightButton << 3000;
    QTest::newRow("fader dragged") << kFader << -1000;
  }
  void handMoveEndsTheFade() {
    QFETCH(int, control);
    QFETCH(int, fader);
    f->fillPlaylist({"/music/3.mp3"});
    leftPlaying();
    f->mixer->fadeButton();
    // Ten steps of 120 at the default 5 s bring the fader from -3000 to -1800, which differs from
    // each position in the table, so the final value must come from the hand move.
    for (int i = 0; i < 10; ++i) f->mixer->fadeStep();
    QVERIFY(f->mixer->isFading());
    if (control == kFader) {
      f->control<QSlider>(kFader)->setValue(fader);
    } else {
      QTest::mouseClick(f->control<QPushButton>(control), Qt::LeftButton);
    }
    QVERIFY(!f->mixer->isFading());
    QVERIFY(f->control<QPushButton>(kFadeButton)->isEnabled());
    f->mixer->fadeStep();  // a step that was already due changes nothing
    QCOMPARE(f->mixer->faderPosition(), fader);
    QCOMPARE(f->control<QSlider>(kFader)->value(), fader);
    // No cue: the deck is cued by a fade that runs to its end, and this one was broken off, so
    // both decks play on.
    QCOMPARE(f->left->cues, 0);
    QVERIFY(f->left->playing);
    QVERIFY(f->right->playing);
  }

  // Entry 2's file does not open, entry 4 is not in the library: automatic playback plays
  // 1, 3, 1, 3 without a box, and the playlist shows why it passed the others over.
  void unplayableEntriesArePassedOverWithoutABox() {
    // The failure is set on both decks, since entry 2 may come up on either of them.
    f->left->failing = f->right->failing = {"/music/2.mp3"};
    f->fillPlaylist({"/music/1.mp3", "/music/2.mp3", "/music/3.mp3", "/music/gone.mp3"});
    PlaylistWindow& list = f->playlist();
    f->mixer->setAutomaticPlayback(true);
    f->mixer->fadeButton();
    runFade(3000);
    FakeDeck* playing = f->right.get();
    auto nextStart = [&] {  // the playing song nears its end; the other deck comes in
      playing->near = true;
      f->mixer->autoCheck();
      FakeDeck* next = playing == f->right.get() ? f->left.get() : f->right.get();
      runFade(next == f->left.get() ? -3000 : 3000);
      playing = next;
      // Evaluated after the fade; the placeholder makes a start that did not happen visible in the
      // list of played songs.
      return next->playing ? next->songPath : std::string("(nothing)");
    };
    Songs played = {f->right->songPath};
    for (int start = 0; start < 3; ++start) played.push_back(nextStart());
    // The search after 1 fails on 2 and takes 3; the one after 3 skips the missing entry 4, wraps
    // and takes 1 again. Each search goes on until an entry loads, so a bad entry costs no turn.
    QCOMPARE(played, (Songs{"/music/1.mp3", "/music/3.mp3", "/music/1.mp3", "/music/3.mp3"}));
    QCOMPARE(f->left->warnings + f->right->warnings, 0);
    QCOMPARE(list.unplayableText(0), QString());
    // The entry names its file and why it did not play.
    const QString passedOver = f->pack.text(text::reading::kEntryPassedOver, 254)
                                   .arg(QStringLiteral("/music/2.mp3"), f->pack.text(text::reading::kNotThere, 200));
    QCOMPARE(list.unplayableText(1), passedOver);
    QCOMPARE(list.unplayableText(2), QString());
    QCOMPARE(list.unplayableText(3), f->pack.text(text::playlist::kNotInLibrary, 259));
    // Pointing at the entry shows the reason.
    QListView* view = list.listView();
    const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
    // Item views answer tooltip events on their viewport, so the position is given in viewport
    // coordinates and the event is sent there, not to the view.
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    // Polls for a while, since the tooltip may not be there at once.
    QTRY_COMPARE(QToolTip::text(), passedOver);
    // The file is back: its next turn plays it and clears its mark, and only its own.
    f->left->failing.clear();
    f->right->failing.clear();
    // Entry 3 played last, so the search starts at the missing entry 4, wraps to 1, and reaches
    // the restored entry 2 one turn later.
    QCOMPARE(nextStart(), std::string("/music/1.mp3"));
    QCOMPARE(nextStart(), std::string("/music/2.mp3"));
    QCOMPARE(list.unplayableText(1), QString());
    QCOMPARE(list.unplayableText(3), f->pack.text(text::playlist::kNotInLibrary, 259));
  }

  // No entry loads: the idle deck keeps its song, is not started, and the mark has gone
  // round once.
  void noLoadableEntryLeavesTheIdleDeckAsItWas() {
    f->view->selectByPath("/music/5.mp3");
    // Gives the idle deck a song of its own first; the failed attempts below must not replace it.
    f->right->loadSong();
    f->right->failing = {"/music/2.mp3", "/music/3.mp3"};
    f->fillPlaylist({"/music/2.mp3", "/music/gone.mp3", "/music/3.mp3"});
    // Starting in the middle makes the round visible: entries 1, 2 and 0 are tried and the mark is
    // back at 1. A search that stopped at the end of the list would leave it elsewhere.
    f->playlist().setNextEntry(1);
    f->mixer->setAutomaticPlayback(true);
    leftPlaying();
    f->left->near = true;
    f->mixer->autoCheck();
    f->mixer->fadeButton();
    QCOMPARE(f->right->songPath, std::string("/music/5.mp3"));
    QVERIFY(!f->right->playing);
    // A start count of 0, in addition to the deck not playing now, rules out a start that was
    // stopped again.
    QCOMPARE(f->right->plays, 0);
    QCOMPARE(f->right->warnings, 0);
    QVERIFY(!f->mixer->isFading());
    QCOMPARE(f->mixer->faderPosition(), 0);
    QCOMPARE(f->playlist().nextEntry(), 1);
  }

  void skipSilenceSetting() {
    auto* box = f->control<QCheckBox>(kSilenceBox);
    QVERIFY(box != nullptr);
    QVERIFY(box->isChecked());
    // The setting reaches both decks, idle or not: the time left is then counted to the end of the
    // sound.
    QVERIFY(f->left->leadFromSoundEnd && f->right->leadFromSoundEnd);
    f->mixer->fadeButton();
    QVERIFY(f->right->fromFirstSound);
    box->click();
    QVERIFY(!f->mixer->skipSilence());
    QVERIFY(!f->left->leadFromSoundEnd && !f->right->leadFromSoundEnd);
    f->mixer->fadeButton();
    QVERIFY(!f->left->fromFirstSound);
    // A second dialog over the same configuration shows that the stored value, and not just the
    // click, decides the state of the box.
    f->ini->writeInt("Mixer", "Skipsilence", 0);
    MixerDialog other(f->pack, *f->ini, *f->library);
    QVERIFY(other.create());
    QVERIFY(!other.skipSilence());
    QVERIFY(!qobject_cast<QCheckBox*>(findControl(other.dialog(), kSilenceBox))->isChecked());
  }

  void deckListsAndThePair() {
    auto third = f->newDeck();
    f->mixer->registerDeck(QStringLiteral("Player 02"), third.get());
    QCOMPARE(f->mixer->deckNames(), (QStringList{"Player 00", "Player 01", "Player 02"}));
    QCOMPARE(f->mixer->leftSelectorText(), QStringLiteral("Player 00"));
    QCOMPARE(f->mixer->rightSelectorText(), QStringLiteral("Player 01"));
    auto* rightList = f->control<QComboBox>(kRightList);
    QCOMPARE(rightList->count(), 3);
    QCOMPARE(rightList->currentText(), QStringLiteral("Player 01"));
    rightList->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the test emits it.
    emit rightList->activated(2);  // the drop-down closes on the third deck
    QCOMPARE(f->mixer->rightDeck(), third.get());
    f->mixer->unregisterDeck(third.get());
    // The side is left empty rather than filled with another registered deck, and the list shows
    // no name for it. The left side keeps its deck.
    QCOMPARE(f->mixer->rightDeck(), nullptr);
    QCOMPARE(f->mixer->rightSelectorText(), QString());
    QCOMPARE(rightList->currentText(), QString());
    QCOMPARE(rightList->count(), 2);
    QCOMPARE(f->control<QComboBox>(kLeftList)->currentText(), QStringLiteral("Player 00"));
  }

  void deckListsWorkWithoutAWindow() {
    // An empty language pack makes create fail. The deck registry and the settings must work all
    // the same, without controls to show them.
    const LanguagePack none;
    MixerDialog bare(none, *f->ini, *f->library);
    QVERIFY(!bare.create());
    const std::unique_ptr<FakeDeck> ownedA = f->newDeck(), ownedB = f->newDeck();
    FakeDeck &a = *ownedA, &b = *ownedB;
    bare.registerDeck(QStringLiteral("Player 00"), &a);
    bare.registerDeck(QStringLiteral("Player 01"), &b);
    // The first registered deck takes the left side, the second the right.
    QCOMPARE(bare.leftDeck(), &a);
    QCOMPARE(bare.rightDeck(), &b);
    QCOMPARE(bare.playStartSeconds(), 7);
    bare.unregisterDeck(&a);
    QCOMPARE(bare.leftSelectorText(), QString());
    QCOMPARE(bare.deckNames(), QStringList{"Player 01"});
  }

  // Both boxes run from 0 to 100. An arrow key moves by 1 and a page key by 10, and a step beyond
  // a limit stops at it: 95 + 10 gives 100, not 105.
  void upArrowsRaiseAndAreBounded_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("play-start up raises") << kPlayStartUpDown << 7 << int(Qt::Key_Up) << 8;
    QTest::newRow("play-start down lowers") << kPlayStartUpDown << 7 << int(Qt::Key_Down) << 6;
    QTest::newRow("fade time up raises") << kFadeTimeUpDown << 5 << int(Qt::Key_Up) << 6;
    QTest::newRow("fade time page up raises by 10") << kFadeTimeUpDown << 5 << int(Qt::Key_PageUp) << 15;
    QTest::newRow("fade time stops at 0") << kFadeTimeUpDown << 0 << int(Qt::Key_Down) << 0;
    QTest::newRow("fade time stops at 100") << kFadeTimeUpDown << 100 << int(Qt::Key_Up) << 100;
    QTest::newRow("play-start stops at 100") << kPlayStartUpDown << 95 << int(Qt::Key_PageUp) << 100;
  }
  void upArrowsRaiseAndAreBounded() {
    QFETCH(int, id);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    auto* box = f->control<QSpinBox>(id);
    box->setValue(start);
    QTest::keyClick(box, Qt::Key(key));
    QCOMPARE(box->value(), expected);
    // The number lives in three places, the spin box, its text field and the mixer's setting, and
    // one key press has to change them together.
    QCOMPARE(f->control<QLineEdit>(id == kPlayStartUpDown ? kPlayStartText : kFadeTimeText)->text(),
             QString::number(expected));
    QCOMPARE(id == kPlayStartUpDown ? f->mixer->playStartSeconds() : f->mixer->fadeTimeSeconds(), expected);
  }

  // The up arrow of the box itself, clicked with the mouse, raises the number as well.
  void clickOnTheUpArrowRaises() {
    f->mixer->show();
    auto* box = f->control<QSpinBox>(kFadeTimeUpDown);
    box->setValue(5);
    QStyleOptionSpinBox option;
    // Gives the option the box's size and state; without them the style would work out the arrow's
    // place for an empty rectangle.
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp;
    // The style is asked where the arrow lies, so the click hits it under whatever style the test
    // runs.
    const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, up.center());
    QCOMPARE(f->mixer->fadeTimeSeconds(), 6);
  }

  void playStartReachesLoadedDecks() {
    f->left->loaded = true;
    QTest::keyClick(f->control<QSpinBox>(kPlayStartUpDown), Qt::Key_Up);
    QCOMPARE(f->left->lead, 8);
    QCOMPARE(f->right->lead, -1);  // not loaded: it takes the value at its load
    auto* edit = f->control<QLineEdit>(kPlayStartText);
    // Selected first, so that the typed digits replace the 8 left by the arrow key instead of
    // joining it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCOMPARE(f->mixer->playStartSeconds(), 12);
    QCOMPARE(f->left->lead, 12);
    QCOMPARE(f->control<QSpinBox>(kPlayStartUpDown)->value(), 12);
  }

  void settingsComeFromTheConfiguration() {
    f->ini->writeInt("Mixer", "Playstart", 3);
    f->ini->writeInt("Mixer", "Fadetime", 1);
    f->ini->writeInt("Mixer", "Left", 120);
    f->ini->writeInt("Mixer", "Top", 40);
    MixerDialog other(f->pack, *f->ini, *f->library);
    QVERIFY(other.create());
    QCOMPARE(other.playStartSeconds(), 3);
    QCOMPARE(other.fadeTimeSeconds(), 1);
    QCOMPARE(other.place(), QPoint(120, 40));
    QVERIFY(!other.isShown());
    other.show();
    QVERIFY(other.isShown());
    QCOMPARE(other.dialog()->pos(), QPoint(120, 40));
    // The dialog's own height of 196 grows by one row for each of the two panels, so a change of
    // either kRowHeight is followed here.
    QCOMPARE(other.dialog()->size(), QSize(280, 196 + MixRecordPanel::kRowHeight + LoudnessPanel::kRowHeight));   // the recording and loudness rows
    other.dialog()->move(150, 60);
    other.hide();
    // Hiding keeps the place to which the user moved the dialog, not the one read from the
    // configuration.
    QCOMPARE(other.place(), QPoint(150, 60));
  }

  void f1OpensTheMixerTopic() {
    f->mixer->show();
    QApplication::setActiveWindow(f->mixer->dialog());
    QVERIFY(QTest::qWaitForWindowActive(f->mixer->dialog()));
    QTest::keyClick(f->mixer->dialog(), Qt::Key_F1);
    // The viewer is looked up by type among the mixer dialog's children, so help opened under
    // another parent would not be found.
    auto* viewer = f->mixer->dialog()->findChild<HelpViewer*>();
    QVERIFY(viewer != nullptr);
    QCOMPARE(viewer->currentContext(), 70);
  }

  // A plain QDialog rejects and hides itself on Escape; the mixer must not, as a stray key would
  // make it vanish in the middle of a set.
  void escapeLeavesTheMixerShown() {
    f->mixer->show();
    QTest::keyClick(f->mixer->dialog(), Qt::Key_Escape);
    QVERIFY(f->mixer->isShown());
  }

  // The close box runs the owner's command (which hides the mixer); the dialog and its
  // settings stay, and it can be shown again. Without a listener it hides by itself.
  void closeBoxRunsTheMixerCommand() {
    QVERIFY(f->mixer->dialog()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    int commands = 0;
    f->mixer->setCloseListener([&] {
      ++commands;
      f->mixer->hide();
    });
    f->mixer->show();
    f->mixer->setFadeTimeSeconds(9);
    f->mixer->dialog()->move(130, 50);
    // close returns false because the dialog refuses the close event; what hides it is the
    // listener's call of hide.
    QVERIFY(!f->mixer->dialog()->close());
    QCOMPARE(commands, 1);
    QVERIFY(!f->mixer->isShown());
    QCOMPARE(f->mixer->place(), QPoint(130, 50));
    f->mixer->dialog()->close();  // a close of the hidden dialog runs nothing
    QCOMPARE(commands, 1);
    f->mixer->show();
    QVERIFY(f->mixer->isShown());
    QCOMPARE(f->control<QSpinBox>(kFadeTimeUpDown)->value(), 9);

    // Clearing the listener brings back the dialog's own behaviour: the close box hides the mixer
    // directly.
    f->mixer->setCloseListener(nullptr);
    f->mixer->dialog()->close();
    QVERIFY(!f->mixer->isShown());
  }
};

// Supplies a main with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MixerDialogTest)
#include "MixerDialogTest.moc"
