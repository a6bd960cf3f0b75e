// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "app/DeckSet.h"

#include <QMessageBox>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <string>

#include "deck/DeckSongSource.h"
#include "mixer/AutoMixer.h"
#include "settings/DeckSettings.h"
#include "ui/TextIds.h"
#include "ui/WindowPlacement.h"
#include "ui/lang/LanguagePack.h"
#include "windows/deck/PlayerWindow.h"

namespace {

// The smallest deck that still shows its controls: half the standard 250 by 300.
constexpr QSize kMinDeckSize(125, 150);
constexpr QSize kStandardDeckSize(DeckSettings::kDefaultWidth, DeckSettings::kDefaultHeight);

// Where deck k (0-based, counting the decks there are) goes without a stored place: the
// first two side by side, the others stepped down from the top-left corner.
QPoint defaultPlace(int k) { return k >= 2 ? QPoint(10 * k, 10 * k) : QPoint(250 * k, 0); }

}  // namespace

DeckSet::DeckSet(const LanguagePack& pack, IniFile& ini, AutoMixer& mixer, SongSourceFactory songs)
    : pack_(pack), ini_(ini), mixer_(mixer), songs_(std::move(songs)) {}

DeckSet::~DeckSet() { destroyAll(); }

void DeckSet::setFirstPlaces(std::vector<QRect> places) { firstPlaces_ = std::move(places); }

int DeckSet::count() const { return static_cast<int>(decks_.size()); }

PlayerWindow* DeckSet::at(int index) const {
  return index >= 0 && index < count() ? decks_[static_cast<std::size_t>(index)] : nullptr;
}

int DeckSet::nextNumber() const {
  const auto taken = [this](int number) {
    const QString name = QString::fromStdString(DeckSettings::deckName(number));
    return std::any_of(decks_.begin(), decks_.end(), [&name](const PlayerWindow* d) { return d->name() == name; });
  };
  int number = 0;
  while (taken(number)) ++number;
  return number;
}

void DeckSet::setLevelSource(std::function<SongLevels(const std::string& path)> levels) {
  levels_ = std::move(levels);
  for (PlayerWindow* deck : decks_) deck->setLevelSource(levels_);
}

void DeckSet::setAnalysisLookup(AnalysisLookup* lookup) {
  analysis_ = lookup;
  for (PlayerWindow* deck : decks_) deck->setAnalysisLookup(lookup);
}

PlayerWindow* DeckSet::add(QWidget* owner, SoundDevice* mainDevice, SoundDevice* prelistenDevice) {
  if (mainDevice == nullptr || count() >= DeckSettings::kMostDecks) return nullptr;
  const std::string section = DeckSettings::deckName(nextNumber());
  const QPoint fallback = defaultPlace(count());
  const DeckSettings::Deck stored = DeckSettings(ini_).deck(section, fallback.x(), fallback.y());
  const auto k = static_cast<std::size_t>(count());
  const QRect wanted = !hasStoredPlace(ini_, section) && k < firstPlaces_.size() ? firstPlaces_[k]
                                                                                     : toRect(stored.place);
  const QRect place = reachableRect(wanted, kStandardDeckSize, kMinDeckSize, fallback);

  auto* deck = new PlayerWindow(pack_);
  deck->attach(songs_ ? songs_(*deck) : nullptr, [this] { return mixer_.playStartSeconds(); });
  deck->setAnalysisLookup(analysis_);
  deck->setLevelSource(levels_);
  const PlayerWindow::Start start{stored.autoCue == 1, stored.elapse != 0, stored.keyLock == 1};
  if (!deck->create(owner, mainDevice, prelistenDevice, place.left(), place.top(), place.width(), place.height(),
                    QString::fromStdString(section), start)) {
    delete deck;
    return nullptr;
  }
  deck->setGoneListener([this, deck] { remove(deck); });
  deck->setSyncHandler([this, deck] { sync(deck, deck); });
  decks_.push_back(deck);
  // Both of the mixer's deck lists, then its default pair: the first deck left, the
  // second right.
  mixer_.registerDeck(section, deck);
  return deck;
}

void DeckSet::remove(PlayerWindow* deck) {
  mixer_.unregisterDeck(deck);
  decks_.erase(std::remove(decks_.begin(), decks_.end(), deck), decks_.end());
}

bool DeckSet::save() {
  DeckSettings settings(ini_);
  for (const PlayerWindow* deck : decks_) {
    const DeckSettings::Deck stored{toPlace(outerRect(deck)), deck->showElapsed() ? 1 : 0,
                                    deck->cueLoadChecked() ? 1 : 0, deck->keyLockOn() ? 1 : 0};
    if (!settings.writeDeck(deck->name().toStdString(), stored)) return false;
  }
  return settings.writeCount(count());
}

void DeckSet::destroyAll() {
  while (!decks_.empty()) delete decks_.front();  // each leaves the list in its destructor
}

// Sync on `deck`: the mixer links it to the other deck of its pair; what kept it from that
// is said in a message over `parent` (the deck, or the main window for its menu command).
void DeckSet::sync(MixerDeck* deck, QWidget* parent) {
  if (deck == nullptr) return;
  const AutoMixer::SyncOutcome outcome = mixer_.sync(deck);
  if (outcome == AutoMixer::SyncOutcome::Linked) return;
  const QString message = outcome == AutoMixer::SyncOutcome::OutOfRange ? pack_.text(text::deck::kSyncOutOfRange, 254)
                                                                          : pack_.text(text::deck::kSyncNoGrid, 254);
  QMessageBox::information(parent, pack_.text(text::kCaption, 49), message);
}
