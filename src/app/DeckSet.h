// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// DeckSet: the program's decks. It creates, counts, names, saves and destroys them, and
// registers each with the mixer, whose two selectors are the list of decks the user sees.
//
// Invariants:
// 1. The set holds every deck it made that still exists, in the order they were made,
//    which is the order the mixer lists them in.
// 2. A new deck is named "Player NN" with the lowest number no deck holds (a closed
//    deck's number is taken again) and takes its place and start from the mxl.ini section
//    of that name (DeckSettings); its default place depends on how many decks there are.
// 3. There are at most DeckSettings::kMostDecks decks.
// 4. A deck that goes (its close, the main window's end, destroyAll) leaves the set and
//    the mixer in its destructor, after its timer stopped.
// 5. save() writes each deck's section in list order, then [Player] "Count": the keys and
//    values the program has always written.
//
// Threads: UI thread only.
// Ownership: the deck windows are top-level children of the window given to add() (the
// main window) and go with it; destroyAll() and the destructor destroy those still there.
// The language pack, mxl.ini and the mixer must outlive the set; each deck owns the song
// source the factory made for it.
#pragma once

#include <QRect>
#include <QString>

#include "audio/SongLevels.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnalysisLookup;
class AutoMixer;
class DeckSongSource;
class IniFile;
class LanguagePack;
class MixerDeck;
class PlayerWindow;
class QWidget;
class SoundDevice;

class DeckSet {
 public:
  // Makes the song source of a new deck (its load button's songs, its cue points); the
  // deck's window is given for messages the source asks to show.
  using SongSourceFactory = std::function<std::unique_ptr<DeckSongSource>(QWidget& deckWindow)>;

  DeckSet(const LanguagePack& pack, IniFile& ini, AutoMixer& mixer, SongSourceFactory songs);
  ~DeckSet();  // destroyAll()
  DeckSet(const DeckSet&) = delete;
  DeckSet& operator=(const DeckSet&) = delete;

  // The analysis store every deck made from now on reads (not owned; null: none), handed
  // to the decks that exist too.
  void setAnalysisLookup(AnalysisLookup* lookup);
  // Where every deck, made now or later, takes its songs' levels at each load
  // (PlayerWindow::setLevelSource). UI thread.
  void setLevelSource(std::function<SongLevels(const std::string& path)> levels);

  // The outer rectangles of the first start's plan (settings/DeskLayout.h), by the deck's
  // place in the list: a deck whose section holds no place (hasStoredPlace) takes the one of its
  // index, with its size; beyond the list it takes the standard place.
  void setFirstPlaces(std::vector<QRect> places);

  int count() const;
  // Deck `index` in list order; nullptr out of range.
  PlayerWindow* at(int index) const;
  // The number a new deck takes now: the lowest that no deck's name holds.
  int nextNumber() const;
  // Creates deck nextNumber() on the devices (the main one must not be null; the
  // pre-listening one may), parented to `owner`, shown, registered with the mixer.
  // nullptr, and nothing changed, when kMostDecks decks exist, without a main device or
  // when the window cannot be made.
  PlayerWindow* add(QWidget* owner, SoundDevice* mainDevice, SoundDevice* prelistenDevice);
  // Invariant 5; stops at the first write that fails and returns false then.
  bool save();
  // Destroys every deck, the first first.
  void destroyAll();
  // Sync on `deck` (AutoMixer::sync); when it does not link, a message over `parent`
  // says why (the tempo beyond the pitch range, or a deck or grid missing).
  void sync(MixerDeck* deck, QWidget* parent);

 private:
  void remove(PlayerWindow* deck);

  const LanguagePack& pack_;
  IniFile& ini_;
  AutoMixer& mixer_;
  SongSourceFactory songs_;
  std::vector<PlayerWindow*> decks_;
  std::vector<QRect> firstPlaces_;
  AnalysisLookup* analysis_ = nullptr;
  std::function<SongLevels(const std::string&)> levels_;
};
