// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The program's decks (DeckSet) on a hand-driven sound device: names with the lowest free
// number, the mixer's list in step with the set, the sections the save writes, a deck that
// goes leaving both, and the bounds of a new deck.
#include <QTest>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "app/DeckSet.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "deck/DeckSongSource.h"
#include "mixer/AutoMixer.h"
#include "settings/DeckSettings.h"
#include "settings/IniFile.h"
#include "ui/lang/LanguagePack.h"
#include "windows/deck/PlayerWindow.h"

namespace {

class NoLibrary : public MixerLibrary {
 public:
  std::optional<DeckSong> songAt(const std::string&) override { return std::nullopt; }
  std::optional<DeckSong> selectedSong() override { return std::nullopt; }
  void picksEnded(const std::string&) override {}
};

class NoSongs : public DeckSongSource {
 public:
  std::optional<DeckSong> currentSong() override { return std::nullopt; }
  bool storeCuePoint(const DeckSong&, int) override { return false; }
};

}  // namespace

class DeckSetTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<IniFile> ini_;
  LanguagePack pack_ = LanguagePack::load(QStringLiteral("leng.dll"));
  NoLibrary library_;
  std::unique_ptr<AutoMixer> mixer_;
  std::unique_ptr<SoundSystem> sound_;
  std::unique_ptr<SoundDevice> device_;
  std::vector<QWidget*> sourcesMadeFor_;
  std::unique_ptr<DeckSet> decks_;

  QStringList names() const {
    QStringList list;
    for (int i = 0; i < decks_->count(); ++i) list << decks_->at(i)->name();
    return list;
  }
  QStringList mixerNames() const {
    QStringList list;
    for (int i = 0; i < mixer_->deckCount(); ++i) list << QString::fromStdString(mixer_->deckName(i));
    return list;
  }
  PlayerWindow* add() { return decks_->add(nullptr, device_.get(), nullptr); }

 private slots:
  void init() {
    ini_ = std::make_unique<IniFile>(dir_.filePath(QStringLiteral("mxl.ini")).toStdString());
    mixer_ = std::make_unique<AutoMixer>(library_, 7, 5, true);
    sound_ = SoundSystem::create("manual");
    device_ = sound_->open("");
    QVERIFY(device_);
    sourcesMadeFor_.clear();
    decks_ = std::make_unique<DeckSet>(pack_, *ini_, *mixer_, [this](QWidget& deck) {
      sourcesMadeFor_.push_back(&deck);
      return std::make_unique<NoSongs>();
    });
  }
  void cleanup() {
    decks_.reset();
    QCOMPARE(mixer_->deckCount(), 0);  // every deck left the mixer as it went
    device_.reset();
    sound_.reset();
    mixer_.reset();
    ini_.reset();
  }

  // Decks are named with the lowest free number; the mixer lists them in the set's order,
  // its pair the first two; a deck that goes leaves both lists, and its number is free.
  void namesTakeTheLowestFreeNumber() {
    for (int i = 0; i < 3; ++i) QVERIFY(add());
    QCOMPARE(names(), QStringList({"Player 00", "Player 01", "Player 02"}));
    QCOMPARE(mixerNames(), names());
    QCOMPARE(mixer_->left(), static_cast<MixerDeck*>(decks_->at(0)));
    QCOMPARE(mixer_->right(), static_cast<MixerDeck*>(decks_->at(1)));
    QCOMPARE(sourcesMadeFor_, (std::vector<QWidget*>{decks_->at(0), decks_->at(1), decks_->at(2)}));
    QCOMPARE(decks_->at(2)->frameGeometry().topLeft(), QPoint(20, 20));  // the third steps down

    delete decks_->at(1);
    QCOMPARE(names(), QStringList({"Player 00", "Player 02"}));
    QCOMPARE(mixerNames(), names());
    QCOMPARE(mixer_->right(), nullptr);
    QCOMPARE(decks_->nextNumber(), 1);
    QVERIFY(add());
    QCOMPARE(names(), QStringList({"Player 00", "Player 02", "Player 01"}));
    QCOMPARE(mixerNames(), names());

    decks_->destroyAll();
    QCOMPARE(decks_->count(), 0);
    QCOMPARE(mixer_->deckCount(), 0);
    QCOMPARE(decks_->nextNumber(), 0);
  }

  // The save writes each deck's section in list order and then the count; a deck starts
  // from its stored section.
  void saveWritesTheSectionsAndTheCount() {
    ini_->writeInt("Player 01", "elapse", 0);
    ini_->writeInt("Player 01", "AutoCue", 1);
    QVERIFY(add());
    QVERIFY(add());
    QVERIFY(!decks_->at(1)->showElapsed());
    QVERIFY(decks_->at(1)->cueLoadChecked());
    QVERIFY(decks_->at(0)->showElapsed());
    QVERIFY(!decks_->at(0)->cueLoadChecked());
    QVERIFY(decks_->save());
    const DeckSettings stored(*ini_);
    QCOMPARE(stored.count(), 2);
    const DeckSettings::Deck first = stored.deck("Player 00", -1, -1);
    QCOMPARE(first.elapse, 1);
    QCOMPARE(first.autoCue, 0);
    QCOMPARE(first.place.width, 250);
    QCOMPARE(first.place.height, 300);
    const DeckSettings::Deck second = stored.deck("Player 01", -1, -1);
    QCOMPARE(second.elapse, 0);
    QCOMPARE(second.autoCue, 1);
    QCOMPARE(second.place.left, 250);
    QCOMPARE(second.place.top, 0);
  }

  // No deck without a main device, and none beyond the most the program runs.
  void aNewDeckNeedsADeviceAndRoom() {
    QCOMPARE(decks_->add(nullptr, nullptr, nullptr), nullptr);
    QCOMPARE(decks_->count(), 0);
    for (int i = 0; i < DeckSettings::kMostDecks; ++i) QVERIFY(add());
    QCOMPARE(add(), nullptr);
    QCOMPARE(decks_->count(), DeckSettings::kMostDecks);
    QCOMPARE(mixer_->deckCount(), DeckSettings::kMostDecks);
    QCOMPARE(decks_->at(DeckSettings::kMostDecks - 1)->name(), QStringLiteral("Player 31"));
  }
};

QTEST_MAIN(DeckSetTest)
#include "DeckSetTest.moc"
