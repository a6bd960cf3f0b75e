// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The waveform on the deck's position bar, on a stand-in engine whose periods the test
// runs by hand and an analysis store on a map: the bar alone until the song's row is
// there, then the waveform (played grey, to play blue, the cue point red, beat marks);
// a period repaints only the few columns the position moved; seeking by mouse and keys
// gives the same positions as on the bar alone.
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>
#include <memory>
#include <thread>

#include "FakePlayback.h"
#include "analysis/MapAnalysisLookup.h"
#include "deck/DeckTimer.h"
#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"
#include "windows/deck/DeckRefreshTick.h"
#include "windows/deck/DeckWaveformBar.h"
#include "windows/deck/PlayerWindow.h"

namespace {

const std::string kSong = "/music/a.mp3";
const std::string kOther = "/music/b.mp3";

class HandTimer : public DeckTimer {
 public:
  bool start(Period) override { return true; }
  void stop() override {}
  void requestStop() override {}
};

// The regions the bar was asked to paint.
class PaintRegions : public QObject {
 public:
  explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
  QList<QRect> rects;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) rects << static_cast<QPaintEvent*>(event)->rect();
    return false;
  }
};

struct HandDeck {
  HandDeck(const LanguagePack& pack, int left, AnalysisLookup* lookup) : window(pack) {
    auto playback = std::make_unique<FakePlayback>();
    fake = playback.get();
    window.setAnalysisLookup(lookup);
    window.create(nullptr, std::move(playback), false, left, 0, 250, 300, QStringLiteral("Player 00"),
                  PlayerWindow::Start{}, std::make_unique<HandTimer>());
  }
  void load(const std::string& path, int cue = 0) { window.load(DeckSong{path, "Artist", "Song", cue, true}); }
  void period() {
    std::thread([this] { window.controller().onTimerPeriod(); }).join();
  }
  DeckWaveformBar* bar() const {
    return window.findChild<DeckWaveformBar*>(QString::number(control::deck::kPositionBar));
  }
  QImage picture() const { return bar()->grab().toImage(); }

  PlayerWindow window;
  FakePlayback* fake = nullptr;
};

void settle() { QTest::qWait(3 * DeckRefreshTick::kTickMs); }

bool grey(QColor c) { return c.red() == c.green() && c.green() == c.blue() && c.red() > 40; }
bool blue(QColor c) { return c.blue() > c.red() + 60; }
bool red(QColor c) { return c.red() > 200 && c.green() < 80; }
bool yellow(QColor c) { return c.red() > 180 && c.green() > 150 && c.blue() < 100; }

}  // namespace

class DeckWaveformTest : public QObject {
  Q_OBJECT

 private slots:
  void theBarAloneUntilTheRowIsStored();
  void playedAndToPlayCueAndBeats();
  void aPeriodRepaintsOnlyTheColumnsItMoved();
  void seekingIsAsOnTheBarAlone_data();
  void seekingIsAsOnTheBarAlone();
  void aNewSongWithoutARowShowsTheBarAlone();

 private:
  LanguagePack pack_ = LanguagePack::load(QStringLiteral("leng.dll"));
};

void DeckWaveformTest::theBarAloneUntilTheRowIsStored() {
  MapAnalysisLookup lookup;
  HandDeck plain(pack_, 0, nullptr);
  HandDeck deck(pack_, 260, &lookup);
  plain.load(kSong);
  deck.load(kSong);
  QVERIFY(deck.window.isLoaded());
  QVERIFY(!deck.window.showsWaveform());
  QCOMPARE(deck.picture(), plain.picture());  // pixel for pixel the bar of a deck without store

  lookup.store(fakeAnalysis(kOther, 10));  // another song's row changes nothing
  QVERIFY(!deck.window.showsWaveform());
  lookup.store(fakeAnalysis(kSong, 10));
  QVERIFY(deck.window.showsWaveform());
  QVERIFY(deck.picture() != plain.picture());

  {
    // The deck leaves the store's listeners when it goes.
    HandDeck gone(pack_, 520, &lookup);
    QCOMPARE(lookup.listeners.size(), std::size_t(2));
  }
  QCOMPARE(lookup.listeners.size(), std::size_t(1));
}

void DeckWaveformTest::playedAndToPlayCueAndBeats() {
  MapAnalysisLookup lookup;
  lookup.store(fakeAnalysis(kSong, 10, 60.0));  // a beat a second: 16 px apart
  HandDeck deck(pack_, 0, &lookup);
  deck.load(kSong, 800);  // the cue point at 8 s
  deck.window.onPlay();
  deck.fake->stepCs = 300;
  deck.period();  // at 3 s
  settle();
  QVERIFY(deck.window.showsWaveform());
  DeckWaveformBar* bar = deck.bar();
  const QImage image = deck.picture();
  if (qEnvironmentVariableIsSet("MXL_WAVEFORM_PICTURE")) image.save(qEnvironmentVariable("MXL_WAVEFORM_PICTURE"));
  const QRect r = bar->overviewRect();
  const int mid = r.center().y();
  const int at = bar->xOf(300);
  QVERIFY2(grey(image.pixelColor(bar->xOf(100), mid)), "played: grey");
  QVERIFY2(blue(image.pixelColor(bar->xOf(450), mid)), "to play: blue");
  QVERIFY2(red(image.pixelColor(bar->xOf(800), mid)), "the cue point: red");
  QVERIFY(at > bar->xOf(100) && at < bar->xOf(450));
  // Beat marks at 6 s and 7 s at the top and bottom edges, none half-way between.
  for (int y : {r.top(), r.bottom()}) {
    QVERIFY(yellow(image.pixelColor(bar->xOf(600), y)));
    QVERIFY(yellow(image.pixelColor(bar->xOf(700), y)));
    QVERIFY(!yellow(image.pixelColor(bar->xOf(650), y)));
  }

  // A new cue point moves the mark.
  deck.window.onPlay();  // paused at 3 s
  deck.window.onCue();   // CUE while paused: the cue point is where the deck stands
  const QImage moved = deck.picture();
  QVERIFY(!red(moved.pixelColor(bar->xOf(800), mid)));
  QCOMPARE(bar->cuePosition(), std::optional<int>(deck.window.song().cuePosition));
}

void DeckWaveformTest::aPeriodRepaintsOnlyTheColumnsItMoved() {
  MapAnalysisLookup lookup;
  lookup.store(fakeAnalysis(kSong, 10));
  HandDeck deck(pack_, 0, &lookup);
  deck.load(kSong);
  deck.window.onPlay();
  deck.fake->stepCs = 500;
  deck.period();
  QVERIFY(QTest::qWaitForWindowExposed(&deck.window));
  settle();
  DeckWaveformBar* bar = deck.bar();
  PaintRegions regions(bar);

  deck.fake->stepCs = 1;  // a centisecond: the same pixel
  for (int i = 0; i < 3; ++i) deck.period();
  settle();
  QVERIFY2(regions.rects.isEmpty(), "a period within a pixel repaints nothing");

  deck.fake->stepCs = 20;  // 1000 cs on about 150 px: a pixel or more a period
  for (int i = 0; i < 3; ++i) {
    deck.period();
    settle();
  }
  QVERIFY(!regions.rects.isEmpty());
  const int thumb = bar->style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, bar);
  for (const QRect& rect : regions.rects)
    QVERIFY2(rect.width() <= std::max(thumb, 12) + 8 && rect.width() < bar->width() / 4,
             qPrintable(QStringLiteral("%1 px of %2").arg(rect.width()).arg(bar->width())));
}

enum class Seek { ClickRight, ClickLeft, DragThumb, KeyRight, KeyLeft, KeyEnd, KeyHome, PageDown };
Q_DECLARE_METATYPE(Seek)

void DeckWaveformTest::seekingIsAsOnTheBarAlone_data() {
  QTest::addColumn<Seek>("seek");
  QTest::newRow("click right of the thumb") << Seek::ClickRight;
  QTest::newRow("click left of the thumb") << Seek::ClickLeft;
  QTest::newRow("drag the thumb") << Seek::DragThumb;
  QTest::newRow("Right") << Seek::KeyRight;
  QTest::newRow("Left") << Seek::KeyLeft;
  QTest::newRow("End") << Seek::KeyEnd;
  QTest::newRow("Home") << Seek::KeyHome;
  QTest::newRow("Page Down") << Seek::PageDown;
}

void DeckWaveformTest::seekingIsAsOnTheBarAlone() {
  QFETCH(Seek, seek);
  MapAnalysisLookup lookup;
  lookup.store(fakeAnalysis(kSong, 10));
  HandDeck plain(pack_, 0, nullptr);
  HandDeck wave(pack_, 260, &lookup);
  QList<int> values;
  for (HandDeck* deck : {&plain, &wave}) {
    deck->load(kSong);
    deck->window.onPosition(ScrollCode::ThumbPosition, 400);
    QVERIFY(QTest::qWaitForWindowExposed(&deck->window));
    QScrollBar* bar = deck->bar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QPoint mid(thumb.center().x(), bar->height() / 2);
    bar->setFocus();
    switch (seek) {
      case Seek::ClickRight: QTest::mouseClick(bar, Qt::LeftButton, {}, mid + QPoint(30, 0)); break;
      case Seek::ClickLeft: QTest::mouseClick(bar, Qt::LeftButton, {}, mid - QPoint(30, 0)); break;
      case Seek::DragThumb:
        QTest::mousePress(bar, Qt::LeftButton, {}, mid);
        QTest::mouseMove(bar, mid + QPoint(25, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, mid + QPoint(25, 0));
        break;
      case Seek::KeyRight: QTest::keyClick(bar, Qt::Key_Right); break;
      case Seek::KeyLeft: QTest::keyClick(bar, Qt::Key_Left); break;
      case Seek::KeyEnd: QTest::keyClick(bar, Qt::Key_End); break;
      case Seek::KeyHome: QTest::keyClick(bar, Qt::Key_Home); break;
      case Seek::PageDown: QTest::keyClick(bar, Qt::Key_PageDown); break;
    }
    QTest::qWait(20);
    values << deck->window.positionBarValue();
  }
  QVERIFY(wave.window.showsWaveform());
  QVERIFY2(values[0] != 400 || seek == Seek::KeyHome, "the seek moved the deck");
  QCOMPARE(values[1], values[0]);
}

void DeckWaveformTest::aNewSongWithoutARowShowsTheBarAlone() {
  MapAnalysisLookup lookup;
  lookup.store(fakeAnalysis(kSong, 10));
  HandDeck deck(pack_, 0, &lookup);
  deck.load(kSong);
  QVERIFY(deck.window.showsWaveform());
  deck.load(kOther);
  QCOMPARE(deck.window.song().path, kOther);
  QVERIFY(!deck.window.showsWaveform());
  deck.window.setAnalysisLookup(nullptr);
  QVERIFY(lookup.listeners.empty());
  deck.load(kSong);
  QVERIFY(!deck.window.showsWaveform());
}

QTEST_MAIN(DeckWaveformTest)
#include "DeckWaveformTest.moc"
