// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The mixer with two real decks on a hand-driven sound device: what the cross-fader
// does to the sound, and a fade button press carried through to the decks' states.
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <cmath>

#include "settings/IniFile.h"
#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "deck/DatabaseSongSource.h"
#include "windows/deck/PlayerWindow.h"
#include "LibraryBuilder.h"
#include "MixerFixture.h"
#include "library/SongRecord.h"
#include "windows/playlist/PlaylistWindow.h"

namespace {

const std::string kTone = MIXER_FIXTURES "/tone.mp3";

double rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

}  // namespace

class MixerRealDeckTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MixerFixture> f;
  std::unique_ptr<SoundSystem> sound;
  std::unique_ptr<SoundDevice> device;
  PlayerWindow* left = nullptr;
  PlayerWindow* right = nullptr;

  PlayerWindow* makeDeck(const QString& name, int x) {
    auto* deck = new PlayerWindow(f->pack);
    AutoMixer& mixer = f->mixer->autoMixer();
    deck->attach(std::make_unique<DatabaseSongSource>(*f->view, *f->database), [&mixer] { return mixer.playStartSeconds(); });
    if (!deck->create(nullptr, device.get(), nullptr, x, 0, 250, 300, name, PlayerWindow::Start{})) return nullptr;
    f->mixer->registerDeck(name, deck);
    deck->setGoneListener([this, deck] { f->mixer->unregisterDeck(deck); });   // as the program's deck set does
    return deck;
  }
  // The level the device plays after a change has settled (the gain ramps over a block).
  double level() {
    device->render(2048);
    return rms(device->render(4096));
  }

 private slots:
  void init() {
    f = std::make_unique<MixerFixture>();
    f->mixer->unregisterDeck(f->left.get());
    f->mixer->unregisterDeck(f->right.get());
    // The tone in the library, as the songs' only playable file.
    f->database->clearWorkingList();
    f->database->addToWorkingList(songRecord("Tester", "", "", "", kTone));
    f->database->commitWorkingList();
    f->database->rewriteFiles();
    sound = SoundSystem::create("manual");
    device = sound->open("");
    QVERIFY(device && device->isManual());
    left = makeDeck(QStringLiteral("Player 00"), 0);
    right = makeDeck(QStringLiteral("Player 01"), 260);
    QVERIFY(left && right);
    QCOMPARE(f->mixer->leftDeck(), static_cast<MixerDeck*>(left));
    QCOMPARE(f->mixer->rightDeck(), static_cast<MixerDeck*>(right));
  }
  void cleanup() {
    delete left;
    delete right;
    QCOMPARE(f->mixer->deckCount(), 0);  // each deck left the lists as it went
    device.reset();
    sound.reset();
    f.reset();
  }

  void faderAttenuatesTheLeftDeck() {
    f->view->selectByPath(kTone);
    f->mixer->startLeft();
    QCOMPARE(left->statusText(), QStringLiteral("playing"));
    const double full = level();
    QVERIFY(full > 1000);
    f->mixer->setFader(1500);
    QCOMPARE(left->mainVolumePosition(), 1500);
    QCOMPARE(right->mainVolumePosition(), 0);
    QCOMPARE(qobject_cast<QScrollBar*>(findControl(left, control::deck::kMainVolumeBar))->value(), 1500);  // what the deck shows
    const double attenuated = level();
    QVERIFY2(std::abs(20 * std::log10(attenuated / full) + 15) < 0.5, qPrintable(QString::number(attenuated / full)));
    f->mixer->setFader(2950);
    QVERIFY(level() < 1);  // beyond 2900: silent
    f->mixer->centre();
    QVERIFY(std::abs(level() - full) < 0.05 * full);
  }

  void fadeButtonBringsTheIdleDeckInAndCuesTheOther() {
    f->view->selectByPath(kTone);
    f->mixer->startLeft();
    f->fillPlaylist({kTone});
    f->mixer->fadeButton();
    QCOMPARE(right->statusText(), QStringLiteral("playing"));
    QCOMPARE(right->mainVolumePosition(), 3000);  // from silence
    QCOMPARE(left->mainVolumePosition(), 0);
    for (int step = 0; step < 51 && f->mixer->isFading(); ++step) f->mixer->fadeStep();
    QVERIFY(!f->mixer->isFading());
    QCOMPARE(left->statusText(), QStringLiteral("cued"));
    QCOMPARE(right->statusText(), QStringLiteral("playing"));
    QCOMPARE(right->mainVolumePosition(), 0);
    QCOMPARE(left->mainVolumePosition(), 3000);
    QCOMPARE(qobject_cast<QScrollBar*>(findControl(left, control::deck::kMainVolumeBar))->value(), 3000);
    QCOMPARE(qobject_cast<QScrollBar*>(findControl(right, control::deck::kMainVolumeBar))->value(), 0);
  }

  // A song whose file is gone: automatic playback passes it over without a box and the
  // idle deck keeps its song unplayed; the user's own load of it still gets the warning.
  void automaticPlaybackOpensNoBoxForAMissingFile() {
    const std::string gone = f->dir.filePath(QStringLiteral("gone.mp3")).toStdString();
    f->database->clearWorkingList();
    for (const std::string& path : {kTone, gone}) f->database->addToWorkingList(songRecord("", "", "", "", path));
    f->database->commitWorkingList();
    f->view->selectByPath(kTone);
    right->loadSong();
    left->loadSong();
    QVERIFY(left->nearEnd());  // a 3-second song, play-start 7
    f->fillPlaylist({gone});
    f->mixer->setAutomaticPlayback(true);
    f->mixer->autoCheck();
    QCOMPARE(right->statusText(), QStringLiteral("loaded"));
    QVERIFY(right->findChild<QMessageBox*>(QStringLiteral("deckLoadWarning")) == nullptr);
    QVERIFY(!f->playlist().unplayableText(0).isEmpty());
    f->view->selectByPath(gone);
    right->loadSong();
    QVERIFY(right->findChild<QMessageBox*>(QStringLiteral("deckLoadWarning")) != nullptr);
  }

  // The deck refreshes its near-end flag with its time display ("Time" redraws it).
  void playStartReachesTheDecks() {
    f->view->selectByPath(kTone);
    left->loadSong();
    QVERIFY(left->nearEnd());  // 3 s left, play-start 7
    f->mixer->setPlayStartSeconds(1);
    left->toggleTimeMode();
    QVERIFY(!left->nearEnd());
    f->mixer->setPlayStartSeconds(5);
    left->toggleTimeMode();
    QVERIFY(left->nearEnd());
  }
};

QTEST_MAIN(MixerRealDeckTest)
#include "MixerRealDeckTest.moc"
