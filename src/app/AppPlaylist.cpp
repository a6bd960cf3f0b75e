// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The playlist window (the show-playlist command, 111), opening a playlist file (the
// open-playlist command, 112) and the mixer's visibility (the mixer command, 131). UI thread.
#include "ui/FileDialogFit.h"
#include "app/App.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <fstream>

#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/SongRecord.h"
#include "windows/mixer/MixerDialog.h"
#include "playlist/PlaylistFile.h"
#include "windows/playlist/PlaylistWindow.h"
#include "windows/songlist/SongList.h"

namespace {

// The song list reads every row through the sort key: after the key changed, it lays
// out its rows again (keeping the current song selected).
void redrawSongList(App& app) {
  if (auto* list = qobject_cast<SongList*>(app.songList())) list->setRowCount(app.database().count());
}

QString askPlaylistName(const LanguagePack& pack, QWidget* owner) {
  QFileDialog dialog(owner, QString(), QDir::current().filePath(QStringLiteral("Playlist")));
  dialog.setObjectName(QStringLiteral("OpenPlaylistDialog"));
  const QStringList filters = PlaylistWindow::fileFilters(pack);  // the own format first
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.constFirst());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("mxp"));
  fitFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

void App::showPlaylistWindow() {
  PlaylistWindow& playlist = this->playlist();
  if (!playlist.isOpen()) playlist.create();
}

void App::openPlaylist() {
  const QString name = askPlaylistName(pack(), mainWindow());
  if (name.isEmpty()) return;
  mainView().setSortKey("Path");
  redrawSongList(*this);
  const std::string fileName = QFile::encodeName(name).toStdString();
  if (PlaylistFile::typeOf(fileName) == PlaylistFile::Type::None) return;
  if (!std::ifstream(fileName, std::ios::binary)) return;
  PlaylistWindow& playlist = this->playlist();
  if (!playlist.isOpen()) playlist.create();
  playlist.clear();
  database().waitForChecks();  // the lookups by path need the path order
  const std::vector<std::string> paths = PlaylistFile::readPaths(fileName);
  const std::vector<SongRecord> songs = PlaylistFile::songsAt(paths, database());
  // The main list shows where the lookups of the file's lines end: each line's song, or
  // the song after it, becomes current in turn (the list follows the last).
  for (const std::string& path : paths) mainView().selectByPath(path);
  for (const SongRecord& song : songs) playlist.addSong(song);
  playlist.setUnchanged();  // the list is the file's: a close loses nothing
}

void App::toggleMixer() {
  QAction* entry = menuAction(command::kMixer);
  const bool checked = entry != nullptr ? entry->isChecked() : mixer().isShown();
  if (checked) {
    mixer().hide();
  } else {
    mixer().show();
  }
  if (entry != nullptr) entry->setChecked(!checked);
}
