// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A mixer in a temporary working folder with the English language pack, a small library,
// the playlist window object it plays from (no window yet) and two fake decks registered
// as the pair; the timers are driven by hand.
#pragma once

#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "FakeDeck.h"
#include "app/AppMixerLibrary.h"
#include "settings/IniFile.h"
#include "ui/lang/LanguagePack.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"

class MixerFixture {
 public:
  // Songs of the library, in path order.
  static const std::vector<std::string>& songs();

  MixerFixture();
  ~MixerFixture();

  // Opens the playlist window and fills it with the library's songs in `paths` order.
  void fillPlaylist(const std::vector<std::string>& paths);
  PlaylistWindow& playlist() { return *playlistWindow; }
  // A fake deck whose load button loads the main view's current record.
  std::unique_ptr<FakeDeck> newDeck() const;
  // The control `id` of the mixer dialog.
  template <class Control>
  Control* control(int id) const {
    return qobject_cast<Control*>(findControl(mixer->dialog(), id));
  }

  QTemporaryDir dir;
  QString oldDir;
  LanguagePack pack;
  std::unique_ptr<IniFile> ini;
  std::unique_ptr<SongDatabase> database;
  std::unique_ptr<LibraryView> view;  // the main list's view: the picks and the decks' loads
  std::unique_ptr<AppMixerLibrary> library;   // the store and the main view as the mixer's library
  std::unique_ptr<MixerDialog> mixer;
  std::unique_ptr<PlaylistWindow> playlistWindow;
  std::unique_ptr<FakeDeck> left;
  std::unique_ptr<FakeDeck> right;
};
