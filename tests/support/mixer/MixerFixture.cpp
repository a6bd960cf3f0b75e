// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "MixerFixture.h"

#include <QFile>
#include <QTest>

#include "LibraryBuilder.h"
#include "library/SongRecord.h"

// Sets up a mixer with two fake decks, a playlist window and a library of six songs, all in a
// temporary working folder. The objects hold references to one another, so the constructor builds
// them in order of need and the destructor takes the mixer side apart by hand. Tests choose songs
// through the view, which both the decks and fillPlaylist read.
const std::vector<std::string>& MixerFixture::songs() {
  static const std::vector<std::string> paths = {"/music/1.mp3", "/music/2.mp3", "/music/3.mp3",
                                                 "/music/4.mp3", "/music/5.mp3", "/music/6.mp3"};
  return paths;
}

MixerFixture::MixerFixture() : oldDir(QDir::currentPath()) {
  // The relative names below, "leng.dll" and "Data", are looked up in the working folder, so it
  // must change before they are used.
  QDir::setCurrent(dir.path());
  for (const char* name : {"leng.dll", "mxl_e.hlp"}) {
    QFile::copy(QStringLiteral(MIXTREL_RUNTIME_DIR "/") + name, dir.filePath(QString::fromLatin1(name)));
  }
  pack = LanguagePack::load(QStringLiteral("leng.dll"));
  ini = std::make_unique<IniFile>(dir.filePath(QStringLiteral("mxl.ini")).toStdString());
  database = std::make_unique<SongDatabase>("Data");
  view = std::make_unique<LibraryView>(*database);
  database->load();
  std::vector<SongRecord> records;
  // Index 7 is the digit after "/music/": "/music/3.mp3" gives "Artist 3" and "Song 3", so sorting
  // by artist keeps the order of songs().
  for (const std::string& path : songs())
    records.push_back(songRecord("Artist " + path.substr(7, 1), "Song " + path.substr(7, 1), "", "", path));
  commitLibrary(*database, records);
  view->setSortKey("Artist");
  library = std::make_unique<AppMixerLibrary>(*database, *view);
  mixer = std::make_unique<MixerDialog>(pack, *ini, *library);
  mixer->driveTimersByHand(true);
  // The window needs the mixer's autoMixer(), which in turn gets the window as its queue, so the
  // queue can only be set once both exist.
  playlistWindow = std::make_unique<PlaylistWindow>(mixer->autoMixer(), pack, *ini);
  mixer->autoMixer().setQueue(playlistWindow.get());
  mixer->create();
  left = newDeck();
  right = newDeck();
  mixer->registerDeck(QStringLiteral("Player 00"), left.get());
  mixer->registerDeck(QStringLiteral("Player 01"), right.get());
}

std::unique_ptr<FakeDeck> MixerFixture::newDeck() const {
  LibraryView* shown = view.get();
  // Runs at each loadSong(), so the deck gets the record that is current then. The pointer is not
  // owned: the view must outlive such loads.
  return std::make_unique<FakeDeck>([shown] { return std::string(shown->copyCurrent().pathText()); });
}

MixerFixture::~MixerFixture() {
  // The queue is detached before its window goes, and the window goes before the mixer whose
  // autoMixer() it was given. The decks, freed after this body, outlast the mixer they are
  // registered with.
  mixer->autoMixer().setQueue(nullptr);
  playlistWindow.reset();
  mixer.reset();
  QDir::setCurrent(oldDir);
}

void MixerFixture::fillPlaylist(const std::vector<std::string>& paths) {
  PlaylistWindow& playlist = *playlistWindow;
  playlist.create();
  for (const std::string& p : paths) {
    view->selectByPath(p);
    SongRecord r = view->copyCurrent();
    // The current record can be a different song when the path was not found, hence the
    // comparison. The replacement carries the path alone, its other fields left at their defaults.
    if (r.pathText() != p) {  // a song the library does not hold (any more)
      r = SongRecord{};
      SongRecord::setField(r.path, p);
    }
    playlist.addSong(r);
  }
}
