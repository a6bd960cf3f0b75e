// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The tag editor window ("IdEdit", title text 3101 "Id3Editor", 500 x 300): the whole library in a
// list with the song list's four columns, edited in place. A press on a cell opens a cell
// editor over it (artist and song name 30 characters, genre 10, year 4); moving to another
// cell, pressing on the list or closing the window commits a change: the edited field
// alone is written into the song's file's tags (writeTag, Tags.h: ID3v1, and ID3v2 when
// it has one), then into its record (SongDatabase::updateRecord). A text typed as it was
// writes nothing. A tag that cannot be written leaves the record as it was (message
// 2301; a full disk, a used-up quota, a read-only disk or missing rights: message 3112
// with the reason; a copy that did not read back as the song: 3171); a record that
// cannot be written gets its old tags back, byte for byte (undoTagWrite; message 2300).
// A song whose ID3v2 tag could not be written safely gets the change in ID3v1 alone and
// message 3170. Before the first commit of an opening the index files are removed (SongDatabase::retireIndexFiles), so that a
// program killed while the window is open, or while it rebuilds them at its close, starts
// next time with indexes rebuilt from the records. Text typed is stored as Windows-1252
// when every character has a byte there, else UTF-8. Closing after a commit rebuilds the
// four indexes and writes their files; closing without one writes nothing. Rows keep
// their place while the window is open.
//
// Cell editor keys (n rows, page = whole rows shown; "make current" selects the row's song):
//   Tab        next column; from the year column the artist column of the next row
//   Shift+Tab  previous column; from the artist column the year column of the row above
//   Up, Down   the row above / below; nothing at all on the first / last row
//   Page Up    row - page, or 0;  Page Down  row + page if below n, else n - 1
// Each commits a pending change first; at the edges Tab and Shift+Tab stay on the cell.
// Every other key goes to the cell editor. F1 shows help topic 80.
//
// While the window is open the main window takes no input (the editor is modal to it);
// other windows (decks, mixer) stay usable.
//
// Threads: UI thread only. Ownership: a window owned by `owner`; it deletes itself when
// closed. The database, the view and the pack must outlive it.

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "library/SongRecord.h"

class LanguagePack;
class QKeyEvent;
class LibraryView;
class QTableView;
class SongDatabase;
class SongListModel;

class TagEditor : public QWidget {
  Q_OBJECT

 public:
  // The list shows the view's order; a press makes its row's song the view's current
  // record, and the cell editor edits the record that is current when it opens.
  TagEditor(SongDatabase& database, LibraryView& view, const LanguagePack& pack, QWidget* owner);
  ~TagEditor() override;

  // Shows the window, modal to its owner. Keys: F2, Enter or a typed character open the
  // list's current cell; Escape closes the window as its close box does.
  void open();

  // For the owner and for tests: the list, the open cell editor (nullptr when none), and
  // the cell it edits (column 0 artist ... 3 year).
  QTableView* list() const { return list_; }
  QLineEdit* cellEditor() const { return editor_; }
  int editedRow() const { return row_; }
  int editedColumn() const { return column_; }

 signals:
  // The window is closing; indexesRebuilt is true when edits were committed.
  void closed(bool indexesRebuilt);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool pressOnList(const QPoint& viewportPos);
  bool keyInEditor(int key, Qt::KeyboardModifiers modifiers);
  void moveTab(bool backwards);
  void moveToRow(int row);
  void openCellEditor(int column, int row);
  bool keyOnList(const QKeyEvent& key);
  void placeEditor();
  void commit();
  void store(const SongRecord& record, unsigned fields);
  void showTagFailure(const SongRecord& record, int error);
  void finish();
  void makeCurrent(int row);
  int columnAt(int contentX) const;

  SongDatabase& database_;
  LibraryView& view_;
  const LanguagePack& pack_;
  QString helpFile_;
  QTableView* list_ = nullptr;
  SongListModel* model_ = nullptr;
  QPointer<QLineEdit> editor_;
  int editedRecord_ = -1;  // the record the open editor edits
  int row_ = -1;
  int column_ = 0;
  bool dirty_ = false;
  bool indexFilesRetired_ = false;  // this opening removed them: its close rebuilds them
  bool finished_ = false;
};
