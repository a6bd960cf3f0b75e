// The main window's song list, the library scan, the tag editor and sending the current
// song to the playlist or the decks. UI thread only.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "app/App.h"
#include "ui/lang/WriteMessages.h"
#include "windows/deck/PlayerWindow.h"
#include "library/SongDatabase.h"
#include "windows/scan/ScanDialog.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"
#include "windows/songlist/SongList.h"
#include "windows/songlist/TagEditor.h"

namespace {

SongList* asSongList(QWidget* widget) { return qobject_cast<SongList*>(widget); }

}  // namespace

QWidget* App::createSongList(QWidget* parent, const std::array<QLineEdit*, 4>& searchBoxes) {
  auto* list = new SongList(database(), pack(), parent);
  list->resize(528, 327);
  list->attachSearchBoxes(searchBoxes);
  QObject::connect(list, &SongList::sendRequested, list, [this] { sendCurrentSong(); });
  return list;
}

void App::runLibraryScan() {
  if (database().isReadOnly()) {
    refuseLibraryWrite();
    return;
  }
  {
    ScanDialog scan(database(), pack());
    scan.run(mainWindow());
  }
  database().setSortKey("Artist");
  if (SongList* list = asSongList(songList())) list->setRowCount(database().count());
  setTitleCount(database().count());
}

void App::refuseLibraryWrite() {
  showNotWritable(mainWindow(), pack(), QString::fromStdString(database().databasePath()));
}

void App::openTagEditor() {
  if (database().isReadOnly()) {
    refuseLibraryWrite();
    return;
  }
  auto* editor = new TagEditor(database(), pack(), mainWindow());
  QPointer<QWidget> list = songList();
  // After edits the indexes are new: the song list draws its rows in the new order.
  QObject::connect(editor, &TagEditor::closed, editor, [this, list](bool indexesRebuilt) {
    if (SongList* songs = asSongList(list); songs && indexesRebuilt) songs->setRowCount(database().count());
  });
  editor->open();
}

void App::sendCurrentSong() {
  if (database().count() <= 0) return;
  PlaylistWindow& playlist = this->playlist();
  if (playlist.isOpen()) {
    playlist.addSong(database().copyCurrent());
    return;
  }
  // A deck that plays or seeks ignores the load.
  if (PlayerWindow* left = mixer().leftDeck()) left->loadSong();
  if (PlayerWindow* right = mixer().rightDeck()) right->loadSong();
}
