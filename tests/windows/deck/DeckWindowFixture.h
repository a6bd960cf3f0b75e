// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A deck window on a hand-driven sound device, with a small song library in a temporary
// folder: a record whose file is missing ("a-missing.mp3") and copies of the songs "short"
// (1 s) and "tone" (2 s), all three in that folder so that they sort by path in this order.
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

#include "ui/lang/LanguagePack.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "windows/deck/PlayerWindow.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"

class DeckEngine;
class SoundBuffer;

class DeckWindowFixture {
 public:
  enum Song { Missing = 0, Short = 1, Tone = 2 };  // record numbers (sorted by path)

  // The deck speaks the language of `packFile` (a built pack in the working directory).
  explicit DeckWindowFixture(bool withPrelisten = false, const QString& packFile = QStringLiteral("leng.dll"));
  ~DeckWindowFixture();

  PlayerWindow& deck() { return *deck_; }
  bool deckExists() const { return !deck_.isNull(); }
  std::string folder() const { return dir_.path().toStdString(); }
  SongDatabase& database() { return *database_; }
  LibraryView& view() { return *view_; }  // the main list's view, whose current record a load takes
  void select(Song song) { view_->setCurrent(song); }
  // Loads the current record on the deck; false unless the deck shows "loaded" (so a test
  // stops there rather than reaching for buffers that do not exist).
  bool loadCurrent();
  QString songPath(Song song) const;
  std::string dataFile() const;
  // The cue point as Data/Data.sdb holds it for record n.
  int storedCue(int recordNumber) const;
  // Plays on the hand-driven device until the deck shows "ended" (false when it did not).
  bool playToEnd();
  // Renders `ms` of sound and runs one deck period.
  void advance(int ms);
  DeckEngine& engine();
  SoundBuffer* mainPlayBuffer();
  SoundBuffer* prelistenPlayBuffer();
  SoundDevice& mainDevice() { return *main_; }
  // The deck's controls in their order of creation.
  QList<QWidget*> controls() const;
  // The deck's state after one more trip through the event loop.
  QString status();

  LanguagePack pack;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<SoundSystem> sound_;
  std::unique_ptr<SoundDevice> main_;
  std::unique_ptr<SoundDevice> prelisten_;
  std::unique_ptr<SongDatabase> database_;
  std::unique_ptr<LibraryView> view_;
  QPointer<PlayerWindow> deck_;  // a deck closes itself for good
};
