// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The deck window in each language pack and by keyboard: every word on the deck is the
// pack's, Tab walks every control in reading order, Space presses each button, the
// self-painted controls show the focus, and the LED, check box and scroll arrows grow
// with the deck.
#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QtTest>

#include "DeckWindowFixture.h"
#include "audio/sound/SoundBuffer.h"
#include "deck/DeckLayout.h"
#include "settings/DeskLayout.h"
#include "ui/TextIds.h"
#include "windows/mixer/MixerDialog.h"

namespace {

// The five packs the build makes.
const char* const kPackFiles[] = {"leng.dll", "lger.dll", "lfra.dll", "lita.dll", "lesp.dll"};

QString word(const LanguagePack& pack, int id) { return pack.text(id, 63); }

// The controls the fixture lists, by their place in the order of creation.
enum Control { Load = 0, BendDown = 1, BendUp = 2, Pitch = 3, Time = 5, PitchLabel = 6, TimeDisplay = 8,
               Position = 9, Zero = 10, Status = 11, Cue = 12, Play = 13, MainVolume = 15, Led = 16,
               Prelisten = 17, CueLoad = 19, Aux = 20, Head = 21, KeyLock = 24, Sync = 26 };

QString shownText(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  return {};
}

// A control's text as it is drawn: "&&" is an ampersand, a single "&" marks the Alt letter.
QString drawnText(QWidget* w) {
  const QString text = shownText(w);
  QString drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

void addPackRows() {
  QTest::addColumn<QString>("packFile");
  for (const char* file : kPackFiles) QTest::newRow(file) << QString::fromLatin1(file);
}

bool activate(QWidget* window) {
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

QImage looks(QWidget* w) {
  QCoreApplication::processEvents();
  return w->grab().toImage();
}

}  // namespace

class DeckWordsAndKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void theDeckShowsThePacksWords_data() { addPackRows(); }
  void theDeckShowsThePacksWords();
  void statusWordsComeFromThePack_data() { addPackRows(); }
  void statusWordsComeFromThePack();
  void tabWalksEveryControlInReadingOrder();
  void spacePressesEveryButton();
  void aDeckDestroyedWhileABendIsHeldGoesQuietly();
  void selfPaintedControlsShowTheFocus();
  void ledCheckBoxAndArrowsGrowWithTheDeck();
  void everyTextFitsItsRoom_data();
  void everyTextFitsItsRoom();
  void tabFromTheWindowStartsAtLoad();
  void everyTabStopShowsTheFocus();
  void plusAndMinusBendWhileHeld();
};

void DeckWordsAndKeysTest::theDeckShowsThePacksWords() {
  QFETCH(QString, packFile);
  DeckWindowFixture f(true, packFile);
  QVERIFY(f.pack.isLoaded());
  const QList<QWidget*> c = f.controls();
  const LanguagePack& p = f.pack;
  QCOMPARE(shownText(c[Time]), word(p, text::deck::kTime));
  QCOMPARE(shownText(c[PitchLabel]), word(p, text::deck::kPitch));
  QCOMPARE(shownText(c[TimeDisplay]), word(p, text::deck::kNoSong));
  QCOMPARE(shownText(c[Zero]), word(p, text::deck::kZero));
  QCOMPARE(shownText(c[Status]), word(p, text::deck::kFirstStatus));
  QCOMPARE(shownText(c[Cue]), word(p, text::deck::kCue));
  QCOMPARE(shownText(c[CueLoad]), word(p, text::deck::kCueLoad));
  QCOMPARE(shownText(c[Aux]), word(p, text::deck::kAux));
  QCOMPARE(shownText(c[Head]), word(p, text::deck::kHead));
  QCOMPARE(shownText(c[KeyLock]), word(p, text::keylock::kButton));
  QCOMPARE(shownText(c[Sync]), word(p, text::deck::kSync));
  // The title carries the pack's word and the number; the deck keeps its stored name.
  QCOMPARE(f.deck().windowTitle(), word(p, text::deck::kTitle).arg(QStringLiteral("00")));
  QCOMPARE(f.deck().name(), QStringLiteral("Player 00"));
  // Every text the deck shows is one of the pack's (or a sign, a number, a song's tag).
  QStringList packWords;
  for (int id = text::deck::kTime; id <= text::deck::kTitle; ++id) packWords << word(p, id);
  packWords << word(p, text::deck::kSync);
  packWords << word(p, text::keylock::kButton) << p.text(text::deck::kLoad, 64) << QStringLiteral("-") << QStringLiteral("+") << QStringLiteral("0")
            << QString();
  for (QWidget* w : c) QVERIFY2(packWords.contains(shownText(w)), qPrintable(shownText(w)));
  if (packFile == QLatin1String("leng.dll")) {
    // English looks as it always has.
    QCOMPARE(shownText(c[Time]), QStringLiteral("&Time"));
    QCOMPARE(shownText(c[TimeDisplay]), QStringLiteral("No Song"));
    QCOMPARE(shownText(c[Cue]), QStringLiteral("&CUE"));
    QCOMPARE(f.deck().windowTitle(), QStringLiteral("Player 00"));
  } else {
    QVERIFY(shownText(c[Time]) != QStringLiteral("&Time"));
    QVERIFY(shownText(c[TimeDisplay]) != QStringLiteral("No Song"));
    QVERIFY(shownText(c[CueLoad]) != QStringLiteral("Cue-Load"));
  }
}

void DeckWordsAndKeysTest::statusWordsComeFromThePack() {
  QFETCH(QString, packFile);
  DeckWindowFixture f(false, packFile);
  QVERIFY(f.loadCurrent() || f.status() == word(f.pack, 3005));
  QCOMPARE(f.status(), word(f.pack, 3005));  // loaded
  f.deck().onPlay();
  QCOMPARE(f.status(), word(f.pack, 3006));  // playing
  f.deck().onPlay();
  QCOMPARE(f.status(), word(f.pack, 3007));  // paused
  f.deck().onCue();
  QCOMPARE(f.status(), word(f.pack, 3009));  // cued
  f.deck().onPosition(ScrollCode::LineDown, 0);
  QCOMPARE(f.status(), word(f.pack, 3008));  // seeking
  f.deck().onCue();
  f.deck().onPlay();
  for (int i = 0; i < 400 && f.status() == word(f.pack, 3006); ++i) f.advance(100);
  QCOMPARE(f.status(), word(f.pack, 3010));  // ended
  QVERIFY(f.deck().timeDisplayText() != word(f.pack, text::deck::kNoSong));
}

void DeckWordsAndKeysTest::tabWalksEveryControlInReadingOrder() {
  DeckWindowFixture f(true);
  QVERIFY(activate(&f.deck()));
  const QList<QWidget*> c = f.controls();
  const QList<QWidget*> expected = {c[Load], c[BendDown], c[BendUp], c[Pitch], c[Time], c[Position], c[Sync], c[Zero],
                                    c[KeyLock], c[Cue], c[Play], c[MainVolume], c[Led], c[Prelisten], c[CueLoad]};
  c[Load]->setFocus(Qt::TabFocusReason);
  QList<QWidget*> walked = {QApplication::focusWidget()};
  for (int i = 1; i < expected.size() + 1; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << QApplication::focusWidget();
  }
  QCOMPARE(walked.mid(0, expected.size()), expected);
  // Round again, through the window itself (where the letter keys work).
  QVERIFY(walked.last() == &f.deck() || walked.last() == c[Load]);
}

void DeckWordsAndKeysTest::spacePressesEveryButton() {
  DeckWindowFixture f(true);
  QVERIFY(activate(&f.deck()));
  QVERIFY(f.loadCurrent());
  const QList<QWidget*> c = f.controls();
  const auto space = [&](Control control) {
    c[control]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c[control], Qt::Key_Space);
  };
  space(Play);
  QCOMPARE(f.status(), QStringLiteral("playing"));
  QVERIFY(f.deck().playLooksPushed());
  space(Cue);
  QCOMPARE(f.status(), QStringLiteral("cued"));
  QVERIFY(f.deck().cueLooksPushed());
  const bool elapsed = f.deck().showElapsed();
  space(Time);
  QCOMPARE(f.deck().showElapsed(), !elapsed);
  space(CueLoad);
  QVERIFY(f.deck().cueLoadChecked());
  space(Led);
  QVERIFY(f.deck().prelistenOn());
  space(KeyLock);
  QVERIFY(f.deck().keyLockOn());
  f.deck().onPitch(ScrollCode::ThumbPosition, 250);
  space(Zero);
  QCOMPARE(f.deck().pitchPosition(), 200);
  // The bend buttons bend while Space is held.
  c[BendUp]->setFocus(Qt::TabFocusReason);
  const unsigned frequency = f.mainPlayBuffer()->frequency();
  QTest::keyPress(c[BendUp], Qt::Key_Space);
  f.deck().bendTick();
  QVERIFY(f.mainPlayBuffer()->frequency() > frequency);
  QTest::keyRelease(c[BendUp], Qt::Key_Space);
  QCOMPARE(f.mainPlayBuffer()->frequency(), frequency);
  space(Load);
  QCOMPARE(f.status(), QStringLiteral("loaded"));
}

void DeckWordsAndKeysTest::aDeckDestroyedWhileABendIsHeldGoesQuietly() {
  auto f = std::make_unique<DeckWindowFixture>(true);
  QVERIFY(activate(&f->deck()));
  QVERIFY(f->loadCurrent());
  QWidget* bend = f->controls()[BendDown];
  bend->setFocus(Qt::TabFocusReason);
  QTest::keyPress(bend, Qt::Key_Space);
  f.reset();  // the held button lets go as the deck goes: nothing reaches the deck any more
}

void DeckWordsAndKeysTest::selfPaintedControlsShowTheFocus() {
  DeckWindowFixture f(true);
  QVERIFY(activate(&f.deck()));
  const QList<QWidget*> c = f.controls();
  for (Control control : {Cue, Play, Pitch, Position, MainVolume, Prelisten}) {
    c[Load]->setFocus(Qt::TabFocusReason);
    const QImage without = looks(c[control]);
    c[control]->setFocus(Qt::TabFocusReason);
    QVERIFY(c[control]->hasFocus());
    const QImage with = looks(c[control]);
    QVERIFY2(with != without, qPrintable(QString::number(control)));
    c[Load]->setFocus(Qt::TabFocusReason);
    QCOMPARE(looks(c[control]), without);  // the frame goes with the focus
  }
}

void DeckWordsAndKeysTest::ledCheckBoxAndArrowsGrowWithTheDeck() {
  DeckWindowFixture f(true);
  const QList<QWidget*> c = f.controls();
  auto* box = qobject_cast<QCheckBox*>(c[CueLoad]);
  auto* bar = qobject_cast<QScrollBar*>(c[MainVolume]);
  auto* led = qobject_cast<QAbstractButton*>(c[Led]);
  const auto indicator = [box] {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).size();
  };
  const auto arrow = [bar] {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).size();
  };
  const auto ledImage = [led] { return led->icon().availableSizes().value(0); };
  f.deck().layoutControls(kStandardWidth, kStandardHeight);
  const QSize smallBox = indicator(), smallArrow = arrow(), smallLed = ledImage();
  QCOMPARE(smallLed, f.pack.bitmap(QStringLiteral("LED_ON")).size());  // the standard deck as before
  const QImage smallBar = bar->grab().toImage();
  f.deck().layoutControls(2 * kStandardWidth, 2 * kStandardHeight);
  QCOMPARE(indicator(), 2 * smallBox);
  QCOMPARE(arrow().height(), 2 * smallArrow.height());
  QCOMPARE(ledImage(), 2 * smallLed);
  QVERIFY(bar->grab().toImage() != smallBar);
  f.deck().layoutControls(kStandardWidth, kStandardHeight);
  QCOMPARE(indicator(), smallBox);
  QCOMPARE(ledImage(), smallLed);
}

// The deck sizes a user meets: the standard one and those of the first start's plan on a
// 1366 by 768 and a 1600 by 1200 screen.
QSize planDeckSize(int width, int height) {
  const QSize mixer = MixerDialog::windowSize();
  const WindowPlace deck = deskLayout({0, 0, width, height}, 2, mixer.width(), mixer.height()).decks[0];
  return {deck.width, deck.height};
}

// The width a text control needs for its whole text (buttons: the text and a pixel of air
// on each side inside the frame; a check box: its square, the gap and the text).
int neededWidth(QWidget* w) {
  const QFontMetrics metrics(w->font());
  const int text = metrics.horizontalAdvance(drawnText(w));
  if (auto* box = qobject_cast<QCheckBox*>(w))
    return box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
           box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) + text;
  if (qobject_cast<QAbstractButton*>(w)) return text + 2 * (2 + 1);
  return text;
}

int room(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->contentsRect().width();
  return w->width();
}

void DeckWordsAndKeysTest::everyTextFitsItsRoom_data() {
  QTest::addColumn<QString>("packFile");
  QTest::addColumn<QSize>("size");
  for (const char* file : kPackFiles) {
    for (const QSize size : {QSize(kStandardWidth, kStandardHeight), planDeckSize(1366, 768), planDeckSize(1600, 1200)})
      QTest::addRow("%s %dx%d", file, size.width(), size.height()) << QString::fromLatin1(file) << size;
  }
}

// Every control of the deck that shows a text (whatever controls the deck has) shows all of
// it in its own room, in the size the layout gives its font, and no two such controls
// overlap: what the geometry says, not only what a picture shows.
void DeckWordsAndKeysTest::everyTextFitsItsRoom() {
  QFETCH(QString, packFile);
  QFETCH(QSize, size);
  DeckWindowFixture f(true, packFile);
  f.deck().layoutControls(size.width(), size.height());
  QList<QWidget*> texts;
  for (QWidget* w : f.deck().findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&f.deck()) || shownText(w).isEmpty()) continue;
    texts << w;
    QVERIFY2(neededWidth(w) <= room(w), qPrintable(QStringLiteral("\"%1\" needs %2, has %3")
                                                      .arg(shownText(w)).arg(neededWidth(w)).arg(room(w))));
    QVERIFY2(QFontMetrics(w->font()).height() <= w->height() + 2, qPrintable(shownText(w)));
  }
  QVERIFY(texts.size() >= 9);
  // Every button the deck has with a word on it has an Alt letter of its own.
  QMap<QString, QString> letters;
  for (QAbstractButton* button : f.deck().findChildren<QAbstractButton*>()) {
    const QString text = button->text();
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) continue;
    const QString letter = QKeySequence::mnemonic(text).toString();
    QVERIFY2(!letter.isEmpty(), qPrintable(text));
    QVERIFY2(!letters.contains(letter), qPrintable(letters.value(letter) + QStringLiteral(" / ") + text));
    letters[letter] = text;
  }
  // The labels keep the layout's font: none is made smaller to squeeze in.
  const int small = deckFontPixels(DeckFont::Small, size.height());
  for (int control : {PitchLabel, Aux, Head, CueLoad, Time})
    QCOMPARE(f.controls()[control]->font().pixelSize(), std::max(1, small));
  for (qsizetype i = 0; i < texts.size(); ++i)
    for (qsizetype j = i + 1; j < texts.size(); ++j)
      QVERIFY2(!texts[i]->geometry().intersects(texts[j]->geometry()),
               qPrintable(shownText(texts[i]) + QStringLiteral(" / ") + shownText(texts[j])));
}

void DeckWordsAndKeysTest::tabFromTheWindowStartsAtLoad() {
  DeckWindowFixture f(true);
  QVERIFY(activate(&f.deck()));
  f.deck().setFocus(Qt::OtherFocusReason);
  QCOMPARE(QApplication::focusWidget(), &f.deck());
  QTest::keyClick(&f.deck(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), f.controls()[Load]);
}

// Each stop of the Tab walk looks different while it has the focus (walked with Tab, as a
// user does, so the style knows the focus came by keyboard).
void DeckWordsAndKeysTest::everyTabStopShowsTheFocus() {
  DeckWindowFixture f(true);
  QVERIFY(activate(&f.deck()));
  QVERIFY(f.loadCurrent());
  // The window itself, where the letter keys work.
  f.controls()[Load]->setFocus(Qt::TabFocusReason);
  const QImage windowWithout = looks(&f.deck());
  f.deck().setFocus(Qt::OtherFocusReason);
  QVERIFY(looks(&f.deck()) != windowWithout);
  QTest::keyClick(&f.deck(), Qt::Key_Tab);
  QWidget* first = QApplication::focusWidget();
  QStringList plain;
  for (int i = 0; i < 20; ++i) {
    QWidget* stop = QApplication::focusWidget();
    const QImage with = looks(stop);
    QTest::keyClick(stop, Qt::Key_Tab);
    if (QApplication::focusWidget() == &f.deck()) QTest::keyClick(&f.deck(), Qt::Key_Tab);
    if (looks(stop) == with) plain << stop->objectName() + QLatin1Char(' ') + shownText(stop);
    if (QApplication::focusWidget() == first) break;
  }
  QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral(", "))));
}

void DeckWordsAndKeysTest::plusAndMinusBendWhileHeld() {
  DeckWindowFixture f(true);
  QVERIFY(activate(&f.deck()));
  QVERIFY(f.loadCurrent());
  const unsigned frequency = f.mainPlayBuffer()->frequency();
  for (const char* sign : {"+", "-"}) {
    const int key = sign[0] == '+' ? Qt::Key_Plus : Qt::Key_Minus;
    f.deck().setFocus(Qt::OtherFocusReason);
    QTest::keyPress(&f.deck(), static_cast<Qt::Key>(key), Qt::NoModifier);
    f.deck().bendTick();
    f.deck().bendTick();
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(sign), true);
    QApplication::sendEvent(&f.deck(), &repeat);  // the key's repeats keep the bend going
    f.deck().bendTick();
    const unsigned bent = f.mainPlayBuffer()->frequency();
    QVERIFY(sign[0] == '+' ? bent > frequency : bent < frequency);
    QTest::keyRelease(&f.deck(), static_cast<Qt::Key>(key), Qt::NoModifier);
    QCOMPARE(f.mainPlayBuffer()->frequency(), frequency);
    QCOMPARE(f.deck().pitchPosition(), 200);  // the bar stays where it was
  }
}

QTEST_MAIN(DeckWordsAndKeysTest)
#include "DeckWordsAndKeysTest.moc"
