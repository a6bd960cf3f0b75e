// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What a deck window repaints when its timer's periods come: decks on a stand-in engine
// whose periods this test runs by hand on a thread of its own (as the deck timer would),
// every paint of the deck's controls counted by an event filter. A period that changed
// nothing shown repaints nothing and wakes no tick; a changed time or thumb is shown by
// the next tick, and only that control is repainted; one tick serves every deck with news;
// the final time of a pause, a CUE and the end of the song is shown without a later period.
#include <QLabel>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <thread>
#include <vector>

#include "FakePlayback.h"
#include "deck/DeckController.h"
#include "deck/DeckTimer.h"
#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"
#include "windows/deck/DeckRefreshTick.h"
#include "windows/deck/PlayerWindow.h"

namespace {

// A timer that never runs a period of its own: the test runs them.
class HandTimer : public DeckTimer {
 public:
  bool start(Period) override { return true; }
  void stop() override {}
  void requestStop() override {}
};

// Counts the paint events of a window and each of its controls.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& window) {
    window.installEventFilter(this);
    for (QWidget* control : window.findChildren<QWidget*>()) control->installEventFilter(this);
  }
  void reset() { counts_.clear(); }
  // "class name: count" of every painted widget, for a failure's message.
  QString describe() const {
    QStringList parts;
    for (auto it = counts_.begin(); it != counts_.end(); ++it)
      parts << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(it.key()->metaObject()->className()), it.key()->objectName()).arg(it.value());
    return parts.join(QStringLiteral(", "));
  }
  int of(const QObject* widget) const { return counts_.value(widget); }
  int total() const {
    int sum = 0;
    for (int n : counts_) sum += n;
    return sum;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts_[watched];
    return false;
  }

 private:
  QHash<const QObject*, int> counts_;
};

// A deck window on the stand-in engine and the hand-run timer, with a 10 s song loaded.
struct HandDeck {
  explicit HandDeck(const LanguagePack& pack, int left) : window(pack) {
    auto playback = std::make_unique<FakePlayback>();
    fake = playback.get();
    window.create(nullptr, std::move(playback), false, left, 0, 250, 300, QStringLiteral("Player 00"),
                  PlayerWindow::Start{},
                  std::make_unique<HandTimer>());
    window.loadDroppedFile(QStringLiteral("/music/drop.MP3"));
  }
  // One period on a thread that is not the UI thread, as the deck timer runs it.
  void period() {
    std::thread([this] { window.controller().onTimerPeriod(); }).join();
  }
  QLabel* timeDisplay() const {
    for (QLabel* label : window.findChildren<QLabel*>())
      if (label->text() == window.timeDisplayText()) return label;
    return nullptr;
  }
  QScrollBar* positionBar() const {
    return window.findChild<QScrollBar*>(QString::number(control::deck::kPositionBar));
  }

  PlayerWindow window;
  FakePlayback* fake = nullptr;
};

// Lets every posted event, tick and paint run until the tick is idle again (a tick that
// finds no news ends its run, at most one and a half periods after the last post).
void settle() { QTest::qWait(3 * DeckRefreshTick::kTickMs); }

}  // namespace

class DeckRepaintTest : public QObject {
  Q_OBJECT

 private slots:
  void periodsRepaintOnlyWhatTheyChanged_data();
  void periodsRepaintOnlyWhatTheyChanged();
  void oneTickServesEveryDeckWithNews();
  void theFinalTimeShowsAtOnce_data();
  void theFinalTimeShowsAtOnce();

 private:
  LanguagePack pack_ = LanguagePack::load(QStringLiteral("leng.dll"));
};

enum class Start { Playing, Paused };
Q_DECLARE_METATYPE(Start)

void DeckRepaintTest::periodsRepaintOnlyWhatTheyChanged_data() {
  QTest::addColumn<Start>("start");
  QTest::addColumn<int>("stepCs");      // how far each period moves the song
  QTest::addColumn<bool>("ends");       // the period reaches the end of the song
  QTest::addColumn<QString>("time");    // shown after the periods
  QTest::addColumn<bool>("timePainted");
  QTest::addColumn<bool>("barPainted");
  QTest::addColumn<bool>("othersPainted");  // status field, buttons, titles, other bars

  // Three periods each from 5 s into the 10 s song (a pixel of the thumb is > 1 cs).
  QTest::newRow("paused: nothing") << Start::Paused << 10 << false << "500" << false << false << false;
  QTest::newRow("playing, the cursor did not move") << Start::Playing << 0 << false << "500" << false << false << false;
  QTest::newRow("playing, 1 cs a period: the time, not the thumb")
      << Start::Playing << 1 << false << "503" << true << false << false;
  QTest::newRow("playing, 1 s a period: the time and the thumb")
      << Start::Playing << 100 << false << "800" << true << true << false;
  QTest::newRow("playing to the end: state, buttons, time and thumb")
      << Start::Playing << 100 << true << "0" << true << true << true;
}

void DeckRepaintTest::periodsRepaintOnlyWhatTheyChanged() {
  QFETCH(Start, start);
  QFETCH(int, stepCs);
  QFETCH(bool, ends);
  QFETCH(QString, time);
  QFETCH(bool, timePainted);
  QFETCH(bool, barPainted);
  QFETCH(bool, othersPainted);
  HandDeck deck(pack_, 0);
  QVERIFY(deck.window.isLoaded());
  deck.window.onPlay();
  deck.fake->stepCs = 500;  // to the middle of the song, away from the bar's ends
  deck.period();
  if (start == Start::Paused) deck.window.onPlay();
  QVERIFY(QTest::qWaitForWindowExposed(&deck.window));
  settle();
  QCOMPARE(deck.window.timeDisplayText(), QStringLiteral("500"));
  QLabel* timeDisplay = deck.timeDisplay();
  QVERIFY(timeDisplay);
  QScrollBar* bar = deck.positionBar();
  QVERIFY(bar);
  const std::shared_ptr<DeckRefreshTick> tick = DeckRefreshTick::shared();
  const int ticksBefore = tick->ticks();
  PaintCounter paints(deck.window);

  deck.fake->stepCs = stepCs;
  for (int i = 0; i < 3; ++i) {
    if (ends && i == 2) deck.fake->endAtNextStep = true;
    deck.period();
  }
  const bool news = timePainted || barPainted || othersPainted;
  if (news) {
    QTRY_VERIFY(tick->ticks() > ticksBefore);
    QCOMPARE(deck.window.timeDisplayText(), time);  // shown by the first tick
  }
  settle();

  QCOMPARE(deck.window.timeDisplayText(), time);
  QCOMPARE(paints.of(timeDisplay) > 0, timePainted);
  QCOMPARE(paints.of(bar) > 0, barPainted);
  // The window paints behind its scroll bars, which are not opaque.
  const int others = paints.total() - paints.of(timeDisplay) - paints.of(bar) - paints.of(&deck.window);
  QVERIFY2((others > 0) == othersPainted, qPrintable(paints.describe()));
  QVERIFY2((paints.total() > 0) == news, qPrintable(paints.describe()));
  QCOMPARE(tick->ticks() > ticksBefore, news);
  if (ends) QCOMPARE(deck.window.statusText(), QStringLiteral("ended"));
}

// Four decks with news from periods that came while the UI thread was busy: the first
// wake-up shows all four; a deck that goes with its news pending is left out.
void DeckRepaintTest::oneTickServesEveryDeckWithNews() {
  std::vector<std::unique_ptr<HandDeck>> decks;
  for (int i = 0; i < 5; ++i) {
    decks.push_back(std::make_unique<HandDeck>(pack_, 260 * i));
    decks.back()->window.onPlay();
    decks.back()->fake->stepCs = 10 * (i + 1);
  }
  settle();
  const std::shared_ptr<DeckRefreshTick> tick = DeckRefreshTick::shared();
  const int ticksBefore = tick->ticks();
  for (auto& deck : decks) deck->period();
  decks.erase(decks.begin());  // its news never shows
  for (int i = 0; i < 4; ++i) QCOMPARE(decks[i]->window.timeDisplayText(), QStringLiteral("0"));
  settle();
  QCOMPARE(tick->ticks(), ticksBefore + 1);
  for (int i = 0; i < 4; ++i) QCOMPARE(decks[i]->window.timeDisplayText(), QString::number(10 * (i + 2)));
}

enum class Stop { Pause, Cue, End };
Q_DECLARE_METATYPE(Stop)

void DeckRepaintTest::theFinalTimeShowsAtOnce_data() {
  QTest::addColumn<Stop>("stop");
  QTest::addColumn<QString>("time");
  QTest::addColumn<QString>("status");
  QTest::newRow("pause") << Stop::Pause << "70" << "paused";
  QTest::newRow("CUE") << Stop::Cue << "0" << "cued";
  QTest::newRow("end of the song") << Stop::End << "0" << "ended";
}

// A period's news is still waiting for its tick when the deck stops: the window shows
// the stop's time at once (pause and CUE on the UI thread) or at the next tick (the end,
// on the timer's thread), and no later period is needed for it.
void DeckRepaintTest::theFinalTimeShowsAtOnce() {
  QFETCH(Stop, stop);
  QFETCH(QString, time);
  QFETCH(QString, status);
  HandDeck deck(pack_, 0);
  deck.window.onPlay();
  deck.fake->stepCs = 70;
  if (stop == Stop::End) deck.fake->endAtNextStep = true;
  deck.period();
  if (stop == Stop::Pause) deck.window.onPlay();
  if (stop == Stop::Cue) deck.window.onCue();
  if (stop != Stop::End) QCOMPARE(deck.window.timeDisplayText(), time);
  settle();
  QCOMPARE(deck.window.timeDisplayText(), time);
  QCOMPARE(deck.window.statusText(), status);
}

QTEST_MAIN(DeckRepaintTest)
#include "DeckRepaintTest.moc"
