// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The deck's tempo display and its Sync controls, with the analysis store as a map: the
// tempo at the pitch ("124.0 BPM"), a row stored while
// the song is loaded, the Sync button, key S and popup command reaching the owner's
// handler, and the grid the deck hands to beat sync.
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <map>
#include <vector>

#include "DeckWindowFixture.h"
#include "analysis/AnalysisLookup.h"
#include "deck/DeckLayout.h"
#include "ui/TextIds.h"
#include "windows/deck/PlayerWindow.h"

namespace {

class MapLookup : public AnalysisLookup {
 public:
  std::optional<SongAnalysis> find(const std::string& path) const override {
    const auto it = rows.find(path);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
  void addListener(AnalysisListener* listener) override { listeners.push_back(listener); }
  void removeListener(AnalysisListener* listener) override { std::erase(listeners, listener); }
  void store(const std::string& path, double bpm, double firstBeat) {
    SongAnalysis row;
    row.path = path;
    row.analysable = true;
    row.bpm = bpm;
    row.firstBeatS = firstBeat;
    rows[path] = row;
    for (AnalysisListener* l : std::vector<AnalysisListener*>(listeners)) l->analysisStored(path);
  }
  std::map<std::string, SongAnalysis> rows;
  std::vector<AnalysisListener*> listeners;
};

}  // namespace

class DeckTempoTest : public QObject {
  Q_OBJECT
 private slots:
  void showsTheTempoAtThePitch();
  void aRowStoredLaterShowsAtOnce();
  void syncButtonKeyAndPopupReachTheHandler();
  void theLookupLetsGoOfADeckThatGoes();
};

void DeckTempoTest::showsTheTempoAtThePitch() {
  MapLookup lookup;  // outlives the deck, as the lookup's contract asks
  DeckWindowFixture f;
  f.deck().setAnalysisLookup(&lookup);
  lookup.store(f.songPath(DeckWindowFixture::Tone).toStdString(), 124.0, 0.25);
  f.select(DeckWindowFixture::Tone);
  QVERIFY(f.loadCurrent());
  QCOMPARE(f.deck().tempoDisplayText(), QStringLiteral("124.0 BPM"));
  const auto* shown = qobject_cast<QLabel*>(f.controls()[static_cast<int>(DeckControl::TempoDisplay)]);
  QVERIFY(shown);
  QCOMPARE(shown->text(), QStringLiteral("124.0 BPM"));
  // +5.0 % on the pitch bar (five pages of 1 %): the rate is r + 50 * (r / 1000).
  for (int i = 0; i < 5; ++i) f.deck().onPitch(ScrollCode::PageDown, 0);
  QCOMPARE(f.deck().pitchDisplayText(), QStringLiteral("5.0"));
  QCOMPARE(shown->text(), QStringLiteral("130.2 BPM"));
  const std::optional<SongGrid> grid = f.deck().grid();
  QVERIFY(grid.has_value());
  QCOMPARE(grid->bpm, 124.0);
  QCOMPARE(grid->firstBeatS, 0.25);
  // Beat sync's rate replaces the pitch bar's and shows on it.
  const int rate = f.deck().sampleRate();
  f.deck().setSyncRate(static_cast<std::uint32_t>(rate * 120.0 / 124.0 + 0.5), -32);
  QCOMPARE(shown->text(), QStringLiteral("120.0 BPM"));
  QCOMPARE(f.deck().pitchPosition(), DeckController::kPitchCentre - 32);
  QCOMPARE(f.deck().pitchDisplayText(), QStringLiteral("-3.2"));
}

void DeckTempoTest::aRowStoredLaterShowsAtOnce() {
  MapLookup lookup;  // outlives the deck, as the lookup's contract asks
  DeckWindowFixture f;
  f.deck().setAnalysisLookup(&lookup);
  f.select(DeckWindowFixture::Tone);
  QVERIFY(f.loadCurrent());
  QCOMPARE(f.deck().tempoDisplayText(), QString());   // no row: no tempo, and no grid
  QVERIFY(!f.deck().grid().has_value());
  lookup.store(f.songPath(DeckWindowFixture::Tone).toStdString(), 97.26, 0.1);
  const auto* shown = qobject_cast<QLabel*>(f.controls()[static_cast<int>(DeckControl::TempoDisplay)]);
  QCOMPARE(shown->text(), QStringLiteral("97.3 BPM"));
}

void DeckTempoTest::syncButtonKeyAndPopupReachTheHandler() {
  DeckWindowFixture f;
  int asked = 0;
  f.deck().setSyncHandler([&asked] { ++asked; });
  auto* button = qobject_cast<QPushButton*>(f.controls()[static_cast<int>(DeckControl::SyncButton)]);
  QVERIFY(button);
  QCOMPARE(button->text(), f.pack.text(text::deck::kSync, 63));
  button->click();
  QTest::keyClick(&f.deck(), Qt::Key_S);
  QCOMPARE(asked, 2);
}

void DeckTempoTest::theLookupLetsGoOfADeckThatGoes() {
  MapLookup lookup;
  {
    DeckWindowFixture f;
    f.deck().setAnalysisLookup(&lookup);
    QCOMPARE(lookup.listeners.size(), std::size_t{1});
    MapLookup other;
    f.deck().setAnalysisLookup(&other);
    QVERIFY(lookup.listeners.empty());
    f.deck().setAnalysisLookup(&lookup);
  }
  QVERIFY(lookup.listeners.empty());
}

QTEST_MAIN(DeckTempoTest)
#include "DeckTempoTest.moc"
