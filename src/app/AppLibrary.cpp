// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The main window's song list, the library scan, the tag editor and sending the current
// song to the playlist or the decks. UI thread only.
#include <QAction>
#include <QLineEdit>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "analysis/AnalysisLibrary.h"
#include "app/App.h"
#include "ui/lang/WriteMessages.h"
#include "windows/deck/PlayerWindow.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "windows/scan/ScanDialog.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"
#include "windows/songlist/SongList.h"
#include "windows/songlist/SongColumns.h"
#include "settings/SongColumnSettings.h"
#include "windows/songlist/TagEditor.h"

namespace {

SongList* asSongList(QWidget* widget) { return qobject_cast<SongList*>(widget); }

}  // namespace

void App::loadLibrary() {
  // Threads: `checked` runs on the database's last checking thread; it only posts the
  // call below to the UI thread's event loop, through libraryChecks_ (a QObject of the UI
  // thread). ~App resets the database first, which waits for the checks, so nothing posts
  // while libraryChecks_ goes, and its going drops a call still queued.
  libraryChecks_ = std::make_unique<QObject>();
  QObject* context = libraryChecks_.get();
  const auto checked = [this, context] {
    QMetaObject::invokeMethod(context, [this] { libraryChecked(); }, Qt::QueuedConnection);
  };
  // Index files that are missing or of the wrong size are rebuilt now: the rebuild waits
  // for the records' checks. Indexes the checks reject later are rebuilt by libraryChecked.
  if (database().loadInBackground(checked) == SongDatabase::LoadResult::IndexesMissing) database().rebuildIndexes();
}

void App::libraryChecked() {
  if (!database_) return;
  const bool changed = database_->finishChecks();
  analyseLibrary();   // the paths in their checked order
  if (!changed) return;
  // Repaired or renumbered records, rebuilt indexes: the rows are drawn again.
  if (SongList* list = asSongList(songList())) {
    list->libraryChanged();
    list->setRowCount(database_->count());
  }
}

QWidget* App::createSongList(QWidget* parent, const std::array<QLineEdit*, 4>& searchBoxes) {
  auto* list = new SongList(mainView(), pack(), parent);
  list->setAnalysisLookup(analysis_.get());
  list->resize(528, 327);
  list->attachSearchBoxes(searchBoxes);
  list->attachFindBox(findBox_);
  QObject::connect(list, &SongList::shownChanged, list,
                   [this](int shown, int total, bool filtered) { setTitleShown(shown, total, filtered); });
  QObject::connect(list, &SongList::sendRequested, list, [this] { sendCurrentSong(); });
  // The columns of the analysis store as mxl.ini last had them, with the View menu's marks.
  const SongColumnSettings columns = SongColumnSettings::read(ini());
  for (std::size_t c = 0; c < kAnalysisSongColumns.size(); ++c) {
    list->setAnalysisColumnShown(kAnalysisSongColumns[c].value, columns.shown[c]);
    if (QAction* entry = menuAction(kAnalysisSongColumns[c].command)) entry->setChecked(columns.shown[c]);
  }
  return list;
}

// The View menu's column commands (161 to 163): the column shown or hidden, and its check
// mark; the save command (132) writes them to mxl.ini (saveSongColumns).
void App::toggleSongColumn(int id) {
  for (std::size_t c = 0; c < kAnalysisSongColumns.size(); ++c) {
    if (kAnalysisSongColumns[c].command != id) continue;
    SongList* list = asSongList(songList());
    if (!list) return;
    const bool shown = !list->analysisColumnShown(kAnalysisSongColumns[c].value);
    list->setAnalysisColumnShown(kAnalysisSongColumns[c].value, shown);
    if (QAction* entry = menuAction(id)) entry->setChecked(shown);
    return;
  }
}

bool App::saveSongColumns() {
  SongList* list = asSongList(songList());
  if (!list) return true;  // no list: nothing to say
  SongColumnSettings columns;
  for (std::size_t c = 0; c < kAnalysisSongColumns.size(); ++c)
    columns.shown[c] = list->analysisColumnShown(kAnalysisSongColumns[c].value);
  return columns.write(ini());
}

void App::runLibraryScan() {
  if (database().isReadOnly()) {
    refuseLibraryWrite();
    return;
  }
  database().waitForChecks();  // the working list copies checked records
  {
    ScanDialog scan(database(), pack());
    scan.setFolderSettings(&ini_);  // the folders the user added, kept in [Scan]
    scan.run(mainWindow());
  }
  mainView().setSortKey("Artist");
  setTitleCount(database().count());
  if (SongList* list = asSongList(songList())) {
    list->libraryChanged();
    list->setRowCount(database().count());
  }
  analyseLibrary();   // the new songs, and any file that changed
}

void App::refuseLibraryWrite() {
  showNotWritable(mainWindow(), pack(), QString::fromStdString(database().databasePath()));
}

void App::openTagEditor() {
  if (database().isReadOnly()) {
    refuseLibraryWrite();
    return;
  }
  database().waitForChecks();  // the editor reads checked records
  auto* editor = new TagEditor(database(), mainView(), pack(), mainWindow());
  QPointer<QWidget> list = songList();
  // After edits the indexes are new: the song list draws its rows in the new order.
  QObject::connect(editor, &TagEditor::closed, editor, [this, list](bool indexesRebuilt) {
    if (SongList* songs = asSongList(list); songs && indexesRebuilt) {
      songs->libraryChanged();  // edited texts: the find box's index is prepared again
      songs->setRowCount(database().count());
    }
  });
  editor->open();
}

void App::sendCurrentSong() {
  if (database().count() <= 0) return;
  PlaylistWindow& playlist = this->playlist();
  if (playlist.isOpen()) {
    playlist.addSong(mainView().copyCurrent());
    return;
  }
  // A deck that plays or seeks ignores the load.
  if (MixerDeck* left = mixer().leftDeck()) left->loadSong();
  if (MixerDeck* right = mixer().rightDeck()) right->loadSong();
}
