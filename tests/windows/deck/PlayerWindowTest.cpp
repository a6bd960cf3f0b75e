// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The deck window on a hand-driven sound device: the transition table, loading and cue
// points, the layout, the owner-drawn play button, pitch, bend, volumes and keys.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QAbstractButton>
#include <QScrollBar>
#include <QtTest>
#include <sys/stat.h>

#include <cstdio>

#include "DeckWindowFixture.h"
#include "app/AppMixerLibrary.h"
#include "audio/DeckEngine.h"
#include "audio/sound/SoundBuffer.h"
#include "deck/DeckController.h"
#include "deck/DeckLayout.h"
#include "settings/IniFile.h"
#include "ui/CommandIds.h"
#include "ui/ControlIds.h"
#include "ui/UiFont.h"
#include "ui/help/HelpViewer.h"
#include "windows/mixer/MixerDialog.h"

namespace {

// The steps the transition table applies, one per row. The table prints the number in the names of
// its "Status" rows, and counting from Load = 0 gives Play = 3, Cue = 4 and Position = 5, so
// "Status: event 4" is the CUE row.
enum class Event { Load, LoadMissing, Drop, Play, Cue, Position, Period, SongEnds, Close };

// Brings a fresh deck into `state` the way a user would.
bool reach(DeckWindowFixture& f, const QString& state) {
  PlayerWindow& d = f.deck();
  // A fresh deck already shows "Status", and a load would leave that state for good, so this case
  // returns before loadSong(). The states below start from a loaded song; "loaded" needs no branch
  // of its own.
  if (state == QLatin1String("Status")) return d.statusText() == state;
  d.loadSong();
  if (state == QLatin1String("playing")) d.onPlay();
  // onPlay() toggles: the first call starts the song and the second pauses it.
  if (state == QLatin1String("paused")) { d.onPlay(); d.onPlay(); }
  if (state == QLatin1String("seeking")) d.onPosition(ScrollCode::PageDown, 0);
  if (state == QLatin1String("cued")) d.onCue();
  // The result of playToEnd() can be dropped here, because a song that did not end fails the
  // comparison below.
  if (state == QLatin1String("ended")) { d.onPlay(); f.playToEnd(); }
  // A name that no branch knows leaves the deck in "loaded", which does not match it, so a
  // mistyped row fails instead of testing the wrong state.
  return f.status() == state;
}

// Applies one event to a deck that reach() has prepared. Close can destroy the deck, so the caller
// has to ask deckExists() before it touches the window again.
void fire(DeckWindowFixture& f, Event event) {
  PlayerWindow& d = f.deck();
  switch (event) {
    // reach() loads the record the fixture starts on, "Tone"; choosing "Short" here makes this
    // load a change to another song.
    case Event::Load: f.select(DeckWindowFixture::Short); d.loadSong(); break;
    case Event::LoadMissing: f.select(DeckWindowFixture::Missing); d.loadSong(); break;
    case Event::Drop: d.loadDroppedFile(f.songPath(DeckWindowFixture::Short)); break;
    case Event::Play: d.onPlay(); break;
    case Event::Cue: d.onCue(); break;
    case Event::Position: d.onPosition(ScrollCode::PageDown, 0); break;
    // One 100 ms period is far shorter than the 2 s song, so a playing deck is still playing
    // afterwards.
    case Event::Period: f.advance(100); break;
    case Event::SongEnds: f.playToEnd(); break;
    case Event::Close: d.closeByUser(); break;
  }
}

// Counts the message boxes that are still children of the deck. The count adds up over a test:
// loadingKeepsTheSongWhenTheFileDoesNotOpen() expects 1, 2, 3 and 4 after its four refusals.
int warnings(PlayerWindow& d) { return static_cast<int>(d.findChildren<QMessageBox*>().size()); }

// The pixel just inside the left edge of a grabbed button, half way down: the frame's
// first pen (white raised, black pushed).
QColor leftEdge(QWidget* button) {
  const QImage image = button->grab().toImage();
  return image.pixelColor(0, image.height() / 2);
}

// The first and the last row of dark pixels down one column of a grabbed control, or
// (-1, -1) when there is none.
QPair<int, int> darkSpan(const QImage& image, int column) {
  // Lightness below 100 counts as dark. Light rows between the first and the last dark one are
  // part of the span: dark rows 5, 6 and 9 give (5, 9).
  QPair<int, int> span(-1, -1);
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixelColor(column, y).lightness() >= 100) continue;
    if (span.first < 0) span.first = y;
    span.second = y;
  }
  return span;
}

}  // namespace

// QTest::addColumn and QFETCH carry a row's values through Qt's meta-type system, which has to
// know Event. The macro specialises a template of Qt's, so it stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Event)

class PlayerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills the
  // table, then the test slot runs once per row. Renaming one without the other breaks the pair.
  void transitionTable_data();
  void transitionTable();
  void loadingKeepsTheSongWhenTheFileDoesNotOpen();
  void cueSetWhileSeekingIsStoredAndUsedByCueLoad();
  void droppedFileCueChangesNoRecord();
  void layoutAtStandardAndDoubleSize();
  void keepProportionsAndStandardLayout();
  void playButtonDrawsSunkenOnlyWhilePlaying();
  void fixedLabelsShowTheirWholeText();
  void fadersShowWhereTheirThumbSits_data();
  void fadersShowWhereTheirThumbSits();
  void pitchBarAndDisplay();
  void bendRaisesAndRestoresThePitch();
  void volumesAndPrelistening();
  void keysActUnlessABarHasTheFocus();
  void timeModeAndNoSong();
  void destroyedDeckLeavesTheMixersLists();
  void popupCommandsAndLedImages();
  void barsTurnTheirActionsIntoScrollCodes();
  void positionBarKeysFollowTheScrollCodes_data();
  void positionBarKeysFollowTheScrollCodes();
  void f1OpensTheDecksHelpTopic();
  void vbrSongWithoutAHeaderShowsItsExactLength();
  void theTimersPeriodsReachTheWindowUntilTheSongEnds();
};

void PlayerWindowTest::transitionTable_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<Event>("event");
  QTest::addColumn<QString>("to");
  QTest::addColumn<bool>("playPushed");
  QTest::addColumn<bool>("cuePushed");
  QTest::addColumn<bool>("warned");

  // The states in which a load or a drop is carried out. "playing" and "seeking" are left out
  // because they ignore both, as their own rows below state.
  const QStringList idle = {"Status", "loaded", "paused", "cued", "ended"};
  for (const QString& s : idle) {
    QTest::addRow("%s: load, file opens", qPrintable(s)) << s << Event::Load << "loaded" << false << true << false;
    QTest::addRow("%s: drop", qPrintable(s)) << s << Event::Drop << "loaded" << false << true << false;
  }
  // A failed load leaves the state and the pushed CUE button as they were and adds a warning.
  QTest::newRow("loaded: load, file does not open") << "loaded" << Event::LoadMissing << "loaded" << false << true << true;
  QTest::newRow("cued: load, file does not open") << "cued" << Event::LoadMissing << "cued" << false << true << true;
  // While the song plays or seeks, a load is ignored without a warning, which sets these rows
  // apart from a file that does not open.
  QTest::newRow("playing: load") << "playing" << Event::Load << "playing" << true << false << false;
  QTest::newRow("seeking: load") << "seeking" << Event::Load << "seeking" << false << false << false;
  QTest::newRow("playing: drop") << "playing" << Event::Drop << "playing" << true << false << false;
  QTest::newRow("seeking: drop") << "seeking" << Event::Drop << "seeking" << false << false << false;
  for (const char* s : {"loaded", "paused", "cued", "ended", "seeking"})
    QTest::addRow("%s: play", s) << QString(s) << Event::Play << "playing" << true << false << false;
  QTest::newRow("playing: play") << "playing" << Event::Play << "paused" << false << false << false;
  QTest::newRow("cued: CUE") << "cued" << Event::Cue << "cued" << false << true << false;
  // "cued" has its own row above, so the six loaded states are covered once each.
  for (const char* s : {"playing", "seeking", "loaded", "paused", "ended"})
    QTest::addRow("%s: CUE", s) << QString(s) << Event::Cue << "cued" << false << true << false;
  for (const char* s : {"playing", "loaded", "paused", "cued", "ended", "seeking"})
    QTest::addRow("%s: position bar", s) << QString(s) << Event::Position << "seeking" << false << false << false;
  QTest::newRow("playing: period") << "playing" << Event::Period << "playing" << true << false << false;
  // The end of the song pushes CUE in, as "loaded" and "cued" do, and Play comes up again.
  QTest::newRow("playing: song ends") << "playing" << Event::SongEnds << "ended" << false << true << false;
  QTest::newRow("playing: close refused") << "playing" << Event::Close << "playing" << true << false << false;
  // The three flags of these rows are fillers: transitionTable() returns before comparing them
  // once the deck is gone.
  for (const char* s : {"Status", "loaded", "paused", "seeking", "cued", "ended"})
    QTest::addRow("%s: close", s) << QString(s) << Event::Close << "(closed)" << false << false << false;
  // "Status": play, CUE and the bar do nothing.
  for (Event e : {Event::Play, Event::Cue, Event::Position})
    QTest::addRow("Status: event %d", int(e)) << "Status" << e << "Status" << false << false << false;
}

void PlayerWindowTest::transitionTable() {
  QFETCH(QString, from);
  QFETCH(Event, event);
  QFETCH(QString, to);
  QFETCH(bool, playPushed);
  QFETCH(bool, cuePushed);
  QFETCH(bool, warned);
  // A new fixture per row, so that no state, warning or stored cue point passes from one row to
  // the next.
  DeckWindowFixture f;
  // Checked on its own, so that a start state that was not reached is not reported as a wrong
  // transition.
  QVERIFY(reach(f, from));
  fire(f, event);
  // status() goes through the event loop once more and gives "(closed)" for a deck that is gone,
  // so it has to run before deckExists() is asked.
  QCOMPARE(f.status(), to);
  if (!f.deckExists()) {  // closed: its sound is released with it, also while seeking
    QCOMPARE(f.mainDevice().bufferCount(), std::size_t{0});
    return;
  }
  QCOMPARE(f.deck().playLooksPushed(), playPushed);
  QCOMPARE(f.deck().cueLooksPushed(), cuePushed);
  QCOMPARE(warnings(f.deck()) > 0, warned);
  QVERIFY(f.deck().isVisible());
  // The period timer belongs to "playing" alone: pausing, cueing, seeking and the song's end all
  // have to stop it, and a refused load or close must leave it running.
  QCOMPARE(f.deck().controller().timerRunning(), to == QLatin1String("playing"));
}

void PlayerWindowTest::loadingKeepsTheSongWhenTheFileDoesNotOpen() {
  DeckWindowFixture f;
  f.deck().loadSong();
  f.deck().onPlay();
  f.deck().onPlay();  // paused
  f.select(DeckWindowFixture::Missing);
  f.deck().loadSong();
  QCOMPARE(warnings(f.deck()), 1);
  QCOMPARE(f.status(), QStringLiteral("paused"));
  // Control 23 shows the loaded song's title. That it still reads "Tone" shows that the failed
  // load did not overwrite the display before the file was opened.
  QCOMPARE(f.controls()[23]->property("text").toString(), QStringLiteral("Tone"));
  QVERIFY(f.deck().isLoaded());
  f.deck().onPlay();  // the old song plays on
  QCOMPARE(f.status(), QStringLiteral("playing"));
  // A file that opens but does not decode is refused the same way.
  f.deck().onPlay();
  // The deck was paused again just before, because a playing deck ignores a drop without a warning
  // and the count would stay at 1.
  f.deck().loadDroppedFile(QStringLiteral(DECK_FIXTURES "/noise.mp3"));
  QCOMPARE(warnings(f.deck()), 2);
  QCOMPARE(f.controls()[23]->property("text").toString(), QStringLiteral("Tone"));
  // A FIFO, dropped or put in a library song's place, is refused at once: a blocking
  // open would wait here for a writer that never comes.
  const std::string fifo = f.folder() + "/pipe.mp3";
  QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
  f.deck().loadDroppedFile(QString::fromStdString(fifo));
  QCOMPARE(warnings(f.deck()), 3);
  const std::string shortSong = f.songPath(DeckWindowFixture::Short).toStdString();
  // mkfifo() fails when the path exists, so the song's file is removed first. The deck holds
  // "Tone", not this song, and the record for "Short" keeps its path.
  QCOMPARE(std::remove(shortSong.c_str()), 0);
  QCOMPARE(::mkfifo(shortSong.c_str(), 0600), 0);
  f.select(DeckWindowFixture::Short);
  f.deck().loadSong();
  QCOMPARE(warnings(f.deck()), 4);
  QCOMPARE(f.controls()[23]->property("text").toString(), QStringLiteral("Tone"));
  QCOMPARE(f.status(), QStringLiteral("paused"));
}

void PlayerWindowTest::cueSetWhileSeekingIsStoredAndUsedByCueLoad() {
  DeckWindowFixture f;
  f.deck().loadSong();
  // Positions are in hundredths of a second: 120 is 1.20 s into the 2 s song.
  f.deck().onPosition(ScrollCode::ThumbPosition, 120);
  f.deck().onCue();
  // onCue() writes the cue point to the record of the loaded song. The neighbouring record is
  // compared as well, to catch a write to the wrong place.
  QCOMPARE(f.storedCue(DeckWindowFixture::Tone), 120);
  QCOMPARE(f.storedCue(DeckWindowFixture::Short), 0);
  // Another song is loaded in between, so that the 120 found later has to come from the stored
  // record and not from what the deck still holds of "Tone".
  f.select(DeckWindowFixture::Short);
  f.deck().loadSong();
  // The box is ticked before the load that it is meant to affect. The deck's controls carry their
  // number as object name, which is how findChild() reaches it.
  f.deck().findChild<QCheckBox*>(QString::number(control::deck::kCueLoadBox))->setChecked(true);
  f.select(DeckWindowFixture::Tone);
  f.deck().loadSong();
  QCOMPARE(f.deck().positionBarValue(), 120);
  QCOMPARE(f.deck().timeDisplayText(), QStringLiteral("00:00:01:20"));
  f.deck().onPlay();
  QVERIFY(f.playToEnd());
  QCOMPARE(f.deck().positionBarValue(), 120);  // ended at the cue point with "Cue-Load"
}

void PlayerWindowTest::droppedFileCueChangesNoRecord() {
  DeckWindowFixture f;
  // Reads the whole data file inside a lambda, so the file is closed again before the deck works.
  // Comparing all bytes later catches a change to any record, not only to the cue point of "Tone".
  const QByteArray before = [&] { QFile file(QString::fromStdString(f.dataFile())); file.open(QIODevice::ReadOnly); return file.readAll(); }();
  f.deck().loadDroppedFile(f.songPath(DeckWindowFixture::Tone));
  QCOMPARE(f.status(), QStringLiteral("loaded"));
  QCOMPARE(f.controls()[22]->property("text").toString(), QStringLiteral("/tone.mp3"));
  // The same seek and CUE that stored a cue point in the test above. The difference is that this
  // song was dropped, so no record belongs to it, although the library lists the same path.
  f.deck().onPosition(ScrollCode::ThumbPosition, 50);
  f.deck().onCue();
  QFile file(QString::fromStdString(f.dataFile()));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), before);
  f.deck().loadDroppedFile(QStringLiteral(DECK_FIXTURES "/stamp"));  // not an MP3: ignored
  // An accepted drop would have changed the state to "loaded".
  QCOMPARE(f.status(), QStringLiteral("cued"));
}

void PlayerWindowTest::layoutAtStandardAndDoubleSize() {
  DeckWindowFixture f;
  const QList<QWidget*> controls = f.controls();
  QCOMPARE(controls.size(), static_cast<int>(kDeckControlCount));
  for (int i = 0; i < static_cast<int>(kDeckControlCount); ++i) {
    // The order of creation has to match the DeckControl enumeration, since the same index picks
    // the widget and its rectangle in the table.
    const PixelRect r = deckControlRect(static_cast<DeckControl>(i), 250, 300);
    QCOMPARE(controls[i]->geometry(), QRect(r.left, r.top, r.width, r.height));
  }
  QCOMPARE(controls[8]->font().pixelSize(), 25);  // the time display
  QCOMPARE(controls[8]->font().family(), uiFont().family());  // the windows' font, larger
  QVERIFY(controls[8]->font().bold());
  QCOMPARE(controls[2]->objectName(), QString::number(control::deck::kBendUpButton));
  QCOMPARE(controls[13]->objectName(), QString::number(control::deck::kPlayButton));
  QCOMPARE(controls[17]->objectName(), QString::number(control::deck::kPrelistenBar));
  QList<QRect> standard;
  for (QWidget* c : controls) standard.append(c->geometry());
  f.deck().resizeOuter(500, 600);
  // The controls are laid out again in answer to the resize, so pending events have to run before
  // their places are read.
  QCoreApplication::processEvents();
  // Places and sizes may differ from the exact double by one pixel of rounding. The height of
  // control 14 is left out of the comparison.
  for (int i = 0; i < 24; ++i) {
    const QRect big = controls[i]->geometry();
    QVERIFY2(std::abs(big.x() - 2 * standard[i].x()) <= 1 && std::abs(big.y() - 2 * standard[i].y()) <= 1 &&
                 std::abs(big.width() - 2 * standard[i].width()) <= 1 &&
                 (i == 14 || std::abs(big.height() - 2 * standard[i].height()) <= 1),
             qPrintable(QString::number(i)));
  }
  QVERIFY(std::abs(controls[8]->font().pixelSize() - 50) <= 1);  // doubled within a pixel
}

void PlayerWindowTest::keepProportionsAndStandardLayout() {
  DeckWindowFixture f;
  f.deck().setKeepProportions(true);
  // The height decides and the width follows at 250 : 300. Here 300 high gives 250 wide, less than
  // asked for; below, 480 high gives 400 wide, more than asked for.
  f.deck().resizeOuter(400, 300);
  QCoreApplication::processEvents();
  QCOMPARE(f.deck().frameGeometry().size(), QSize(250, 300));
  f.deck().resizeOuter(300, 480);
  QCoreApplication::processEvents();
  QCOMPARE(f.deck().frameGeometry().size(), QSize(400, 480));
  f.deck().setKeepProportions(false);
  f.deck().resizeOuter(500, 600);
  QCoreApplication::processEvents();
  // Puts the controls back to their standard places without touching the window: Play returns to
  // 40 by 40 pixels inside a window twice the standard size.
  f.deck().standardLayout();
  QCOMPARE(f.deck().frameGeometry().size(), QSize(500, 600));  // the window keeps its size
  QCOMPARE(f.controls()[13]->geometry(), QRect(168, 114, 40, 40));
}

void PlayerWindowTest::playButtonDrawsSunkenOnlyWhilePlaying() {
  DeckWindowFixture f;
  QWidget* play = f.controls()[13];
  QWidget* cue = f.controls()[12];
  f.deck().loadSong();
  QCOMPARE(leftEdge(play), QColor(Qt::white));
  QCOMPARE(leftEdge(cue), QColor(Qt::black));  // CUE pushed in "loaded"
  f.deck().onPlay();
  QCOMPARE(leftEdge(play), QColor(Qt::black));
  QCOMPARE(leftEdge(cue), QColor(Qt::white));
  f.deck().onPlay();
  QCOMPARE(leftEdge(play), QColor(Qt::white));
  // Taken after the pause, so this is the raised button. The first sample is near the top edge in
  // the middle, clear of the sign; the second is a quarter of the way across, column 10 of a 40
  // pixel wide image, where the sign is.
  const QImage image = play->grab().toImage();  // green face, black sign in the middle
  QCOMPARE(image.pixelColor(image.width() / 2, 3), QColor(0, 255, 0));
  QCOMPARE(image.pixelColor(4 * image.width() / 16, image.height() / 2), QColor(Qt::black));
}

void PlayerWindowTest::fixedLabelsShowTheirWholeText() {
  DeckWindowFixture f;
  // Text and label are rounded to whole pixels separately, so a text that fits at one size need
  // not fit at the other.
  for (const QSize size : {QSize(250, 300), QSize(500, 600)}) {
    f.deck().resizeOuter(size.width(), size.height());
    QCoreApplication::processEvents();
    for (int i : {6, 20, 21}) {  // "Pitch:", "Aux", "Head"
      auto* label = qobject_cast<QLabel*>(f.controls()[i]);
      const PixelRect r = deckControlRect(static_cast<DeckControl>(i), size.width(), size.height());
      QCOMPARE(label->geometry(), QRect(r.left, r.top, r.width, r.height));  // the table's place
      const QFontMetrics metrics(label->font());
      QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
      // Made smaller only as far as needed: never by more than a tenth and a pixel.
      const int table = deckFontPixels(DeckFont::Small, size.height());
      // The division is in whole numbers: a table size of 20 pixels allows a font down to 20 * 9 /
      // 10 - 1 = 17.
      QVERIFY2(label->font().pixelSize() >= table * 9 / 10 - 1, qPrintable(label->text()));
    }
  }
  QCOMPARE(qobject_cast<QLabel*>(f.controls()[6])->text(), QStringLiteral("Pitch:"));
}

void PlayerWindowTest::fadersShowWhereTheirThumbSits_data() {
  QTest::addColumn<int>("control");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("half");  // where the cap sits: -1 upper half, 0 middle, +1 lower half
  // The pitch bar runs from 0 to 400 with no change at 200, ten steps to a percent, so +20 % lies
  // at its lower end. The volume bars count hundredths of a decibel downwards from full at 0.
  QTest::newRow("pitch at no change") << 3 << 200 << 0;
  QTest::newRow("pitch at +20 %") << 3 << 400 << +1;
  QTest::newRow("main volume at full") << 15 << 0 << -1;
  QTest::newRow("main volume at -30 dB") << 15 << 3000 << +1;
  QTest::newRow("pre-listening at full") << 17 << 0 << -1;
}

void PlayerWindowTest::fadersShowWhereTheirThumbSits() {
  QFETCH(int, control);
  QFETCH(int, value);
  QFETCH(int, half);
  DeckWindowFixture f(true);
  f.deck().loadSong();
  // The pre-listening row has no line here: its bar already stands at 0, and with the LED off it
  // would not move.
  if (control == 3) f.deck().onPitch(ScrollCode::ThumbPosition, value);
  if (control == 15) f.deck().onMainVolume(ScrollCode::ThumbPosition, value);
  auto* bar = qobject_cast<QScrollBar*>(f.controls()[control]);
  QCOMPARE(bar->value(), value);
  const QImage image = bar->grab().toImage();
  // A column between the bar's edge and its middle: the cap is dark there, the groove light.
  const QPair<int, int> cap = darkSpan(image, image.width() / 4);
  // At least six rows, so that a thin dark line such as a frame is not taken for the cap.
  QVERIFY2(cap.first >= 0 && cap.second - cap.first + 1 >= 6, "a dark cap");
  const int centre = (cap.first + cap.second) / 2;
  // The middle position may be off by a twentieth of the bar's height.
  if (half == 0) QVERIFY(std::abs(centre - image.height() / 2) <= image.height() / 20);
  else QCOMPARE(centre > image.height() / 2 ? +1 : -1, half);
  // Looks four rows beyond the cap on the side that faces the middle of the bar, because at full
  // volume or full pitch there may be no groove left on the other side.
  const int outside = half > 0 ? cap.first - 4 : cap.second + 4;
  QVERIFY(image.pixelColor(image.width() / 4, outside).lightness() > 180);
  // The cap is the thumb: pressing on it grabs the thumb.
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, centre));
  // Qt reports the slider as down when the press hit the thumb; a press on the groove would page
  // instead. Letting go without moving must then leave the value alone.
  QVERIFY(bar->isSliderDown());
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, centre));
  QCOMPARE(bar->value(), value);
}

void PlayerWindowTest::pitchBarAndDisplay() {
  DeckWindowFixture f;
  PlayerWindow& d = f.deck();
  d.onPitch(ScrollCode::LineDown, 0);  // no song: nothing
  QCOMPARE(d.pitchDisplayText(), QStringLiteral("0"));
  QVERIFY(f.loadCurrent());
  using enum ScrollCode;
  // The rows build on each other: each code starts from the bar the row before left. `thumb`
  // counts for the two thumb codes and is 0 elsewhere.
  struct Row { ScrollCode code; int thumb; const char* text; int bar; };
  // The display shows (bar - 200) / 10 percent, so 323 reads "12.3", and a whole number keeps its
  // point, as in "20.". ThumbTrack changes the display while the bar stays at 209; ThumbPosition
  // then moves the bar to 323. At the top, LineUp stays at 0.
  const Row rows[] = {{LineDown, 0, "0.1", 201},       {LineUp, 0, "0.", 200},
                      {LineUp, 0, "-0.1", 199},        {PageDown, 0, "0.9", 209},
                      {ThumbTrack, 323, "12.3", 209},  {ThumbPosition, 323, "12.3", 323},
                      {Top, 0, "-20.", 0},             {LineUp, 0, "-20.", 0},
                      {Bottom, 0, "20.", 400},         {PageUp, 0, "19.", 390}};
  for (const Row& r : rows) {
    d.onPitch(r.code, r.thumb);
    QCOMPARE(d.pitchDisplayText(), QString::fromLatin1(r.text));
    QCOMPARE(d.pitchPosition(), r.bar);
  }
  d.onPitch(ScrollCode::Bottom, 0);
  // One step of the bar is 44 Hz, a thousandth of 44100 cut to a whole number: 44100 + 200 * 44 =
  // 52900, not the 52920 of an exact 20 %.
  QCOMPARE(f.mainPlayBuffer()->frequency(), 52900u);
  d.resetPitch();
  QCOMPARE(d.pitchDisplayText(), QStringLiteral("0."));
  QCOMPARE(f.mainPlayBuffer()->frequency(), 44100u);
}

void PlayerWindowTest::bendRaisesAndRestoresThePitch() {
  DeckWindowFixture f;
  QVERIFY(f.loadCurrent());
  f.deck().startBend(+1);
  // Twenty ticks add 200 steps of 44 Hz, ten steps a tick. Ten more reach 300 steps, or 57300 Hz,
  // and the ten after that change nothing: 300 is the limit, beyond the 200 steps the bar itself
  // can give.
  for (int i = 0; i < 20; ++i) f.deck().bendTick();  // two seconds of 100 ms periods
  QCOMPARE(f.mainPlayBuffer()->frequency(), 44100u + 200u * 44u);
  for (int i = 0; i < 10; ++i) f.deck().bendTick();
  QCOMPARE(f.mainPlayBuffer()->frequency(), 44100u + 300u * 44u);
  for (int i = 0; i < 10; ++i) f.deck().bendTick();
  QCOMPARE(f.mainPlayBuffer()->frequency(), 44100u + 300u * 44u);
  QCOMPARE(f.deck().pitchDisplayText(), QStringLiteral("0"));  // the display does not move
  f.deck().stopBend();
  QCOMPARE(f.mainPlayBuffer()->frequency(), 44100u);
}

void PlayerWindowTest::volumesAndPrelistening() {
  DeckWindowFixture f(true);
  PlayerWindow& d = f.deck();
  QVERIFY(f.loadCurrent());
  d.setMainVolumePosition(2900);
  QCOMPARE(f.mainPlayBuffer()->volume(), -2900);
  d.onMainVolume(ScrollCode::LineDown, 0);
  QCOMPARE(d.mainVolumePosition(), 2910);
  // The buffer's volume is the bar's value negated down to 2900; one line step further, at 2910,
  // it drops to -10000, which is silence, rather than to -2910.
  QCOMPARE(f.mainPlayBuffer()->volume(), -10000);
  QCOMPARE(f.prelistenPlayBuffer()->volume(), -10000);
  d.onPrelistenVolume(ScrollCode::ThumbPosition, 500);
  // The code is refused while the LED is off, so when the LED goes on next the buffer gets the
  // volume of the unmoved bar, 0, and not -500.
  QCOMPARE(d.prelistenVolumePosition(), 0);  // LED off: the bar does not move
  d.togglePrelisten();
  QVERIFY(d.prelistenOn());
  QCOMPARE(f.prelistenPlayBuffer()->volume(), 0);
  d.onPrelistenVolume(ScrollCode::ThumbPosition, 500);
  QCOMPARE(f.prelistenPlayBuffer()->volume(), -500);
  // Switching the LED off silences the buffer again, although the bar had been moved to 500.
  d.togglePrelisten();
  QCOMPARE(f.prelistenPlayBuffer()->volume(), -10000);
  DeckWindowFixture single;  // no pre-listening device: its controls are greyed
  QVERIFY(!single.controls()[16]->isEnabled());
  QVERIFY(!single.controls()[17]->isEnabled());
  QVERIFY(!single.controls()[21]->isEnabled());
}

void PlayerWindowTest::keysActUnlessABarHasTheFocus() {
  DeckWindowFixture f;
  PlayerWindow& d = f.deck();
  d.activateWindow();
  d.setFocus();
  // "L" is sent as a key code and the later letters as characters, in lower and upper case, and
  // both forms have to act. The second "p" pauses because Play toggles.
  QTest::keyClick(&d, Qt::Key_L, Qt::NoModifier);
  QCOMPARE(f.status(), QStringLiteral("loaded"));
  QTest::keyClicks(&d, QStringLiteral("p"));
  QCOMPARE(f.status(), QStringLiteral("playing"));
  QTest::keyClicks(&d, QStringLiteral("P"));
  QCOMPARE(f.status(), QStringLiteral("paused"));
  QTest::keyClicks(&d, QStringLiteral("C"));
  QCOMPARE(f.status(), QStringLiteral("cued"));
  for (int button : {0, 10, 2}) {  // "Load", "Zero", "+": a click leaves the focus on the button
    QTest::mouseClick(f.controls()[button], Qt::LeftButton);
    // focusWidget() of the window names its focused child even when the window system has not made
    // the window active.
    QCOMPARE(d.focusWidget(), f.controls()[button]);
    QTest::keyClicks(f.controls()[button], QStringLiteral("p"));
    QCOMPARE(f.status(), QStringLiteral("playing"));
    QTest::keyClicks(f.controls()[button], QStringLiteral("c"));
    // Ending in "cued" gives the next button the same start, so a "p" that failed to arrive could
    // not pass for "playing".
    QCOMPARE(f.status(), QStringLiteral("cued"));
  }
  QWidget* bar = f.controls()[15];  // the main volume bar
  bar->setFocus();
  // A focused bar keeps the letter to itself: were it passed on, the deck would go from "cued" to
  // "playing".
  QTest::keyClicks(bar, QStringLiteral("p"));
  QCOMPARE(f.status(), QStringLiteral("cued"));
}

void PlayerWindowTest::timeModeAndNoSong() {
  DeckWindowFixture f;
  PlayerWindow& d = f.deck();
  QCOMPARE(d.timeDisplayText(), QStringLiteral("No Song"));
  // The mode can be switched before a song is loaded, and the load keeps it: the new song starts
  // at zero elapsed instead of showing a negative remaining time.
  d.toggleTimeMode();
  QVERIFY(d.showElapsed());
  d.loadSong();
  QCOMPARE(d.timeDisplayText(), QStringLiteral("00:00:00:00"));
  d.toggleTimeMode();
  QVERIFY(!d.showElapsed());
  QVERIFY(d.timeDisplayText().startsWith(QLatin1Char('-')));
  d.onPosition(ScrollCode::ThumbTrack, 100);  // dragging the thumb: only the time display follows
  // The bar follows when the thumb is released, that is with ThumbPosition, as in the seeking
  // tests.
  QCOMPARE(d.positionBarValue(), 0);
}

void PlayerWindowTest::destroyedDeckLeavesTheMixersLists() {
  DeckWindowFixture f;
  IniFile ini(f.folder() + "/mxl.ini");
  AppMixerLibrary library(f.database(), f.view());
  MixerDialog mixer(f.pack, ini, library);
  mixer.registerDeck(f.deck().name(), &f.deck());
  // The deck's owner lets go of it as it goes, as the program's deck set does.
  f.deck().setGoneListener([&mixer, deck = &f.deck()] { mixer.unregisterDeck(deck); });
  // The first deck registered is shown in the left selector at once. This is checked so that the
  // empty texts after the close mean something.
  QCOMPARE(mixer.leftSelectorText(), QStringLiteral("Player 00"));
  f.deck().loadSong();
  // Closing is refused in "playing" but not in "seeking", so this is a state in which a deck can
  // go while its buffers still sound.
  f.deck().onPosition(ScrollCode::PageDown, 0);  // seeking: the cue loop sounds
  f.deck().closeByUser();
  QCOMPARE(f.status(), QStringLiteral("(closed)"));
  QVERIFY(mixer.deckNames().isEmpty());
  QCOMPARE(mixer.leftSelectorText(), QString());
  QCOMPARE(mixer.leftDeck(), nullptr);
}

void PlayerWindowTest::popupCommandsAndLedImages() {
  DeckWindowFixture f(true);
  PlayerWindow& d = f.deck();
  QMenu* popup = d.findChild<QMenu*>();
  QVERIFY2(popup, "PLAYERPOPUP from the language pack");
  // Finds an entry by the command number in its data. An unknown number triggers nothing, which
  // then shows in the check that follows the call.
  const auto trigger = [popup](int id) {
    for (QAction* action : popup->findChildren<QAction*>())
      if (action->data().toInt() == id) action->trigger();
  };
  trigger(command::kDeckLoad);
  QCOMPARE(f.status(), QStringLiteral("loaded"));
  trigger(command::kDeckPlay);
  QCOMPARE(f.status(), QStringLiteral("playing"));
  trigger(command::kDeckCue);
  QCOMPARE(f.status(), QStringLiteral("cued"));
  trigger(command::kKeepProportions);
  QVERIFY(d.keepProportions());
  d.resizeOuter(400, 300);
  QCoreApplication::processEvents();
  QCOMPARE(d.frameGeometry().size(), QSize(250, 300));
  auto* led = qobject_cast<QAbstractButton*>(f.controls()[16]);
  // An icon's cache key changes when another icon is set, so comparing keys shows the swap without
  // comparing pixels.
  const qint64 off = led->icon().cacheKey();
  QVERIFY(!led->icon().isNull());
  d.togglePrelisten();
  QVERIFY(led->icon().cacheKey() != off);
  QVERIFY(!led->icon().isNull());
}

void PlayerWindowTest::barsTurnTheirActionsIntoScrollCodes() {
  DeckWindowFixture f(true);
  f.deck().loadSong();
  auto* position = qobject_cast<QScrollBar*>(f.controls()[9]);
  auto* prelisten = qobject_cast<QScrollBar*>(f.controls()[17]);
  auto* pitch = qobject_cast<QScrollBar*>(f.controls()[3]);
  // triggerAction() takes the same way as a click on the bar: Qt moves the slider's position,
  // sends the action, then adopts the position as value. The deck has to translate the action, and
  // for a bar that must not move it has to hold the position back.
  position->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(f.status(), QStringLiteral("seeking"));
  QCOMPARE(position->value(), 10);
  position->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(position->value(), 200);  // the 2-second song's end
  prelisten->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(prelisten->value(), 0);  // the LED is off: the bar does not move
  pitch->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(pitch->value(), 201);
  QCOMPARE(f.deck().pitchDisplayText(), QStringLiteral("0.1"));
}

// The position bar's keys move it as its arrow buttons and page areas do: Right and
// Left one centisecond forward and back, Page Down and Page Up ten, Home and End to the
// ends; every key starts seeking from the bar's new place.
void PlayerWindowTest::positionBarKeysFollowTheScrollCodes_data() {
  // All rows start from 50, far enough from both ends that the six results differ. From 5, for
  // instance, Page Up and Home would both end at 0.
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("expected");
  QTest::newRow("Right") << int(Qt::Key_Right) << 51;
  QTest::newRow("Left") << int(Qt::Key_Left) << 49;
  QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 60;
  QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 40;
  QTest::newRow("Home") << int(Qt::Key_Home) << 0;
  QTest::newRow("End") << int(Qt::Key_End) << 200;
}

void PlayerWindowTest::positionBarKeysFollowTheScrollCodes() {
  QFETCH(int, key);
  QFETCH(int, expected);
  DeckWindowFixture f(true);
  f.deck().loadSong();
  auto* position = qobject_cast<QScrollBar*>(f.controls()[9]);
  f.deck().onPosition(ScrollCode::ThumbPosition, 50);  // the thumb released at 0.5 s
  QCOMPARE(position->value(), 50);
  position->setFocus();
  QTest::keyClick(position, static_cast<Qt::Key>(key));
  QCOMPARE(position->value(), expected);
  QCOMPARE(f.status(), QStringLiteral("seeking"));
}

void PlayerWindowTest::f1OpensTheDecksHelpTopic() {
  DeckWindowFixture f;
  QWidget* bar = f.controls()[3];  // from a control of the deck as well
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_F1);
  // The viewer is looked for right after the key, so F1 has to create it at once and as a child of
  // the deck.
  auto* viewer = f.deck().findChild<HelpViewer*>();
  QVERIFY(viewer);
  QCOMPARE(viewer->currentContext(), 20);
}

// Nothing advanced by hand: the deck's own timer thread plays the song while the device
// is rendered at its pace, and each period's wake-up shows in the window, the running
// time and then "ended".
void PlayerWindowTest::theTimersPeriodsReachTheWindowUntilTheSongEnds() {
  DeckWindowFixture f;
  f.select(DeckWindowFixture::Short);
  QVERIFY(f.loadCurrent());
  f.deck().onPlay();
  QCOMPARE(f.status(), QStringLiteral("playing"));
  QSet<QString> times;
  // At most 400 rounds of 50 ms, about 20 s for a song of 1 s: a timer that does not wake the
  // window ends in a failed comparison instead of a hanging test.
  for (int i = 0; i < 400 && f.status() == QLatin1String("playing"); ++i) {
    f.mainDevice().render(2205);  // 50 ms of sound
    // Waits as long as the rendered sound lasts, 2205 frames at 44100 Hz, and runs the event loop
    // meanwhile, so that wake-ups from the timer thread can reach the window.
    QTest::qWait(50);
    times.insert(f.deck().timeDisplayText());
  }
  QCOMPARE(f.status(), QStringLiteral("ended"));
  QCOMPARE(f.deck().timeDisplayText(), QStringLiteral("00:00:00:00"));
  // The start and the end give two texts at most; more than three show that the display moved
  // during the song.
  QVERIFY2(times.size() > 3, qPrintable(QStringList(times.values()).join(QLatin1Char(' '))));
}


// Makes the main() with the QApplication that widgets need. The last test may be defined below it,
// as the class already declares that slot.
QTEST_MAIN(PlayerWindowTest)
// A VBR song without a Xing header: the position bar spans mpg123's decoded length, the
// remaining time counts down from it, a seek near the end lands where the thumb was
// released, and the song plays to its end.
void PlayerWindowTest::vbrSongWithoutAHeaderShowsItsExactLength() {
  QFile reference(QStringLiteral(DECK_FIXTURES "/vbr12.ref.wav"));
  QVERIFY(reference.open(QIODevice::ReadOnly));
  const QByteArray wave = reference.readAll();
  const qsizetype data = wave.indexOf("data");
  QVERIFY(data > 0);
  // Skips the chunk's tag and length, 8 bytes, and counts 4 bytes a frame, 16-bit stereo at 44100
  // Hz, taking the data to run to the end of the file. 2116800 bytes are 529200 frames, or 1200
  // hundredths of a second. Multiplying before dividing loses less than one hundredth.
  const int lengthCs = static_cast<int>((wave.size() - data - 8) / 4 * 100 / 44100);
  // Writes 1234 as "-00:00:12:34". Minutes are fixed at 00, so this holds for songs under one
  // minute.
  auto remaining = [](int cs) {
    return QStringLiteral("-00:00:%1:%2").arg(cs / 100, 2, 10, QLatin1Char('0')).arg(cs % 100, 2, 10, QLatin1Char('0'));
  };
  DeckWindowFixture f;
  PlayerWindow& d = f.deck();
  d.loadDroppedFile(QStringLiteral(DECK_FIXTURES "/vbr12.mp3"));
  QVERIFY(d.isLoaded());
  auto* bar = d.findChild<QScrollBar*>(QString::number(control::deck::kPositionBar));
  QVERIFY(bar != nullptr);
  QCOMPARE(bar->maximum(), lengthCs);
  // The texts compared below are remaining times, so the elapsed mode has to be off.
  if (d.showElapsed()) d.toggleTimeMode();
  QCOMPARE(d.timeDisplayText(), remaining(lengthCs));
  d.onPosition(ScrollCode::ThumbPosition, 1100);  // the thumb released at 11 s
  QCOMPARE(d.positionBarValue(), 1100);
  // Both values must come from the same length: a song of 1200 would leave "-00:00:01:00" after
  // the seek to 1100. An estimated length would already differ from the reference above.
  QCOMPARE(d.timeDisplayText(), remaining(lengthCs - 1100));
  d.onPlay();
  QVERIFY(f.playToEnd());
}

#include "PlayerWindowTest.moc"
