// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/DeckSettings.h"

#include <algorithm>

#include "settings/IniFile.h"

// Maps a deck's settings to one section of the ini file, key by key through IniFile. The text from
// deckName can serve as the section that deck and writeDeck take. The elapse, AutoCue and Keylock
// values pass through as plain ints.
std::string DeckSettings::deckName(int number) {
  return std::string(kNamePrefix) + (number < 10 ? "0" : "") + std::to_string(number);
}

DeckSettings::DeckSettings(IniFile& ini) : ini_(ini) {}

// The bounds apply on reading only: a stored 40 gives 32 and -3 gives 0, while writeCount stores
// its argument as it is.
int DeckSettings::count() const { return std::clamp(ini_.readInt("Player", "Count", kDefaultCount), 0, kMostDecks); }

bool DeckSettings::writeCount(int count) { return ini_.writeInt("Player", "Count", count); }

DeckSettings::Deck DeckSettings::deck(std::string_view section, int defaultLeft, int defaultTop) const {
  Deck deck;
  deck.place = readWindowPlace(ini_, section, {defaultLeft, defaultTop, kDefaultWidth, kDefaultHeight});
  deck.elapse = ini_.readInt(section, "elapse", 1);
  deck.autoCue = ini_.readInt(section, "AutoCue", 0);
  deck.keyLock = ini_.readInt(section, "Keylock", 0);
  return deck;
}

bool DeckSettings::writeDeck(std::string_view section, const Deck& deck) {
  // The && chain stops at the first failure, and keys already written keep their new values.
  return writeWindowPlace(ini_, section, deck.place) && ini_.writeInt(section, "elapse", deck.elapse) &&
         ini_.writeInt(section, "AutoCue", deck.autoCue) && ini_.writeInt(section, "Keylock", deck.keyLock);
}
