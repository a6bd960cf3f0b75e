// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The decks in mxl.ini: [Player] "Count", the number of decks the program starts with,
// and each deck's own section, named as the deck is ("Player 00", "Player 01", ...):
//
//   Left, Top, Width, Height   its window's place (WindowSettings); the defaults of
//                              Left and Top are the caller's, Width 250, Height 300
//   elapse                     1 shows the time played, 0 the time left; default 1
//   AutoCue                    1 cues a song on loading; default 0
//   Keylock                    1 key lock on (the pitch changes the tempo, not the key),
//                              0 off; default 0
//
// On top of an IniFile (each call reads or writes the file at once, nothing is cached).
// Threads: UI thread only (like IniFile). Ownership: the IniFile must outlive the object.
#pragma once

#include <string>
#include <string_view>

#include "settings/WindowSettings.h"

class IniFile;

class DeckSettings {
 public:
  // The most decks the program runs, whatever mxl.ini asks for (each has its own window,
  // timer and sound buffers).
  static constexpr int kMostDecks = 32;
  static constexpr int kDefaultCount = 2;
  static constexpr int kDefaultWidth = 250;
  static constexpr int kDefaultHeight = 300;

  struct Deck {
    WindowPlace place;
    int elapse = 1;    // as stored, any int
    int autoCue = 0;   // as stored, any int
    int keyLock = 0;   // "Keylock" as stored, any int: 1 is on
  };

  // A deck's name, which is also its section: this prefix and its number, two digits
  // below 10 ("Player 00", "Player 12").
  static constexpr std::string_view kNamePrefix = "Player ";
  static std::string deckName(int number);

  explicit DeckSettings(IniFile& ini);

  // [Player] "Count" held between 0 and kMostDecks; kDefaultCount when missing.
  int count() const;
  bool writeCount(int count);

  // The deck section `section`, "Left" and "Top" defaulting to the given place.
  Deck deck(std::string_view section, int defaultLeft, int defaultTop) const;
  // Writes Left, Top, Width, Height, elapse, AutoCue, Keylock in this order, each at once; stops
  // at the first write that fails and returns false then.
  bool writeDeck(std::string_view section, const Deck& deck);

 private:
  IniFile& ini_;
};
