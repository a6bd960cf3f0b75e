// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "DeckWindowFixture.h"

#include "deck/DeckLayout.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <fstream>

#include "LibraryBuilder.h"
#include "deck/DatabaseSongSource.h"
#include "deck/DeckController.h"
#include "deck/DeckLayout.h"
#include "deck/EnginePlayback.h"

// Builds a real deck window over a temporary song library and manually rendered sound outputs, so
// that tests decide when time passes. The constructor opens the outputs, stores one missing and
// two real songs, then creates the deck on top of them. After that, advance() renders sound and
// runs a timer period by hand, while status() lets pending events finish before reading the deck's
// state; loadCurrent() and playToEnd() rely on both.
DeckWindowFixture::DeckWindowFixture(bool withPrelisten, const QString& packFile) : pack(LanguagePack::load(packFile)) {
  sound_ = SoundSystem::create("manual");
  main_ = sound_->open("");
  if (withPrelisten) {
    const auto devices = sound_->devices();
    // With a single device, prelisten opens with the same empty identity as the main output.
    prelisten_ = sound_->open(devices.size() > 1 ? devices[1].identity : "");
  }
  const std::string data = dir_.filePath(QStringLiteral("Data")).toStdString();
  database_ = std::make_unique<SongDatabase>(data);
  view_ = std::make_unique<LibraryView>(*database_);
  database_->load();
  // The songs are copied beside the missing one, so that their record numbers (sorted by
  // path) do not depend on where the build folder lies.
  QFile::copy(QStringLiteral(DECK_FIXTURES "/short.mp3"), songPath(Short));
  QFile::copy(QStringLiteral(DECK_FIXTURES "/tone.mp3"), songPath(Tone));
  database_->addToWorkingList(songRecord("Nobody", "Gone", "", "", dir_.filePath(QStringLiteral("a-missing.mp3")).toStdString()));
  database_->addToWorkingList(songRecord("Tester", "Short one", "", "", songPath(Short).toStdString()));
  database_->addToWorkingList(songRecord("Tester", "Tone", "", "", songPath(Tone).toStdString()));
  database_->commitWorkingList();
  database_->rewriteFiles();
  database_->rebuildIndexes();
  // The enum value serves as the record number, so it must match the path order: a-missing, short,
  // tone.
  view_->setCurrent(Tone);
  deck_ = new PlayerWindow(pack);
  deck_->attach(std::make_unique<DatabaseSongSource>(*view_, *database_), nullptr);
  deck_->create(nullptr, main_.get(), prelisten_.get(), 0, 0, 250, 300, QStringLiteral("Player 00"),
                PlayerWindow::Start{});
}

DeckWindowFixture::~DeckWindowFixture() {
  // The deck goes first because it was given raw pointers to both outputs.
  delete deck_.data();
  prelisten_.reset();
  main_.reset();
}

QString DeckWindowFixture::songPath(Song song) const {
  switch (song) {
    case Short: return dir_.filePath(QStringLiteral("short.mp3"));
    case Tone: return dir_.filePath(QStringLiteral("tone.mp3"));
    default: return dir_.filePath(QStringLiteral("a-missing.mp3"));
  }
}

std::string DeckWindowFixture::dataFile() const { return dir_.filePath(QStringLiteral("Data/Data.sdb")).toStdString(); }

int DeckWindowFixture::storedCue(int recordNumber) const {
  std::ifstream in(dataFile(), std::ios::binary);
  // Records of 360 bytes follow 8 leading bytes, with the cue at byte 348 of each: record 2 is
  // read at 8 + 720 + 348 = 1076.
  in.seekg(8 + recordNumber * 360 + 348);
  std::int32_t cue = -1;
  in.read(reinterpret_cast<char*>(&cue), sizeof cue);
  // A missing file or short read gives -1.
  return in ? cue : -1;
}

DeckEngine& DeckWindowFixture::engine() {
  // The reference cast throws std::bad_cast if the deck runs on another kind of playback.
  return dynamic_cast<EnginePlayback&>(deck_->controller().playback()).engine();
}

SoundBuffer* DeckWindowFixture::mainPlayBuffer() { return engine().playBuffer(0); }
SoundBuffer* DeckWindowFixture::prelistenPlayBuffer() { return engine().playBuffer(1); }

void DeckWindowFixture::advance(int ms) {
  // 100 ms renders 4410 frames; the sound must move before the period below can notice it.
  main_->render(static_cast<std::size_t>(44100 * ms / 1000));
  if (prelisten_) prelisten_->render(static_cast<std::size_t>(44100 * ms / 1000));
  deck_->controller().onTimerPeriod();
  QCoreApplication::processEvents();
}

bool DeckWindowFixture::loadCurrent() {
  deck_->loadSong();
  return status() == QLatin1String("loaded") && mainPlayBuffer() != nullptr;
}

bool DeckWindowFixture::playToEnd() {
  // Gives up after 400 steps of 100 ms, 40 s of sound, so a stuck deck cannot hang the test.
  for (int i = 0; i < 400 && status() == QLatin1String("playing"); ++i) advance(100);
  return status() == QLatin1String("ended");
}

QList<QWidget*> DeckWindowFixture::controls() const {
  QList<QWidget*> list;
  for (QObject* child : deck_->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // Children come in creation order, which lets callers index the list by DeckControl; separate
    // windows are skipped.
    if (widget && !widget->isWindow() && list.size() < static_cast<int>(kDeckControlCount)) list.append(widget);
  }
  return list;
}

QString DeckWindowFixture::status() {
  QCoreApplication::processEvents();
  // processEvents() may leave deferred deletions waiting, so they are forced here before deck_ is
  // tested.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!deck_) return QStringLiteral("(closed)");
  return deck_->statusText();
}
