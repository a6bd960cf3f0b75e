// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The main window's song list: every song of the library, one row per song, in the order
// of its view's sort key (LibraryView), with the four search boxes above it.
//
// Keyboard (position = the row the keyboard moves from, n rows, page = whole rows shown):
//   Page Up  position - page, or 0        Page Down  position + page if below n, else n - 1
//   Home     0                            End        n - 1
//   Up       position - 1 if above 0      Down       position + 1 if below n - 1, else nothing
// Each selects and focuses the new row, scrolls it into view and makes its song current.
// With a find box attached, a typed character (no Ctrl, Alt or Meta) goes to the find box,
// which takes the focus, and Escape clears a find box that holds text. Every other key is
// swallowed, except F1 (help of the main window) and Tab navigation.
// Mouse: a left press on a row selects it and makes it current (a press below the last row
// changes nothing); the release gives the list the focus; a left double-click asks for the
// current song to be sent (sendRequested). Other presses and drags change nothing.
// Search boxes: focus, other than by Tab or Shift+Tab, sets the sort key of the box's
// column and gives the list the row count again; a text change sets that key too when
// another one is on, then finds the first song at or after the text in that column,
// selects it and scrolls it near the top. A find that lands on a text not starting with
// the typed one is a miss: the box turns red and names it ("no song"), the list still
// goes there. Down and Page Down in a box give the list the focus on the current song.
// Find box (attachFindBox): its text filters the rows live, in the current sort order, to
// the songs whose artist, song name, genre or year hold every typed word, case and accents
// aside (SongFinder); the current song stays selected when it is among them, otherwise
// the first row becomes current. No row: "no song" shows in the list and the box turns
// red. Escape clears the box; Down, Page Down and Return give the list the focus. A change
// of the sort key by anyone filters again. shownChanged tells the rows shown.
// Changes that others make to the view (a playlist opened, the mixer picking the next
// song, the tag editor) are followed once the command that made them has finished: the rows
// are drawn in the new sort order, and when the current record moved, or a row was
// highlighted, the current record's row is selected, scrolled into view and becomes the
// position, so the highlighted row is always the song that commands act on (none is
// highlighted when the current record has no row).
//
// Columns of the analysis store ("Length", "Loudness", "BPM"; SongColumns.h) follow the
// four, hidden until shown (setAnalysisColumnShown, the View menu). Their cells come from
// the lookup (AnalysisColumns: each record's values read once, again when the store tells
// that its row was stored). A left press on one of their headers orders the list by that
// column (LibraryView::setGivenOrder: lowest first, songs without a value last); a press
// on the four other headers does nothing, as before: their search boxes order the list.
//
// Threads: UI thread, except the find box's preparation (SongFinder), which runs on the
// finder's own thread and posts its end to the list (queued, see libraryChanged).
// Ownership: a child widget of its parent; the view, its store and the language pack must
// outlive it; the search boxes and the find box are not owned (the find box is watched: it
// may go first); the list owns its finder. The list listens to the view
// (LibraryView::addChangeListener) from construction to destruction.

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <array>
#include <memory>
#include <string>

#include "analysis/AnalysisColumns.h"
#include "analysis/AnalysisLookup.h"

class AnalysisLookup;
class LanguagePack;
class LibraryView;
class QLabel;
class QTimer;
class SongFinder;
class SongListModel;

class SongList : public QTableView {
  Q_OBJECT

 public:
  // Starts with the store's count() rows and no row selected.
  SongList(LibraryView& view, const LanguagePack& pack, QWidget* parent = nullptr);
  ~SongList() override;
  SongList(const SongList&) = delete;
  SongList& operator=(const SongList&) = delete;

  // Gives the list a row count (after start-up, a scan, a search box's focus). A list
  // that had a selected row keeps the current song selected, in its new place.
  void setRowCount(int rows);
  int rowCount() const;
  // Where the list reads its songs' analyses for the analysis columns (not owned; null:
  // none, and those columns stay empty). UI thread. The list listens to the lookup until
  // another is set or the list goes (the lookup outlives the list or is replaced first).
  void setAnalysisLookup(AnalysisLookup* lookup);
  AnalysisLookup* analysisLookup() const { return analysis_; }
  // Shows or hides an analysis column (hidden at construction).
  void setAnalysisColumnShown(AnalysisColumn column, bool shown);
  bool analysisColumnShown(AnalysisColumn column) const;
  // Orders the list by an analysis column, as a press on its header does. Values not read
  // yet are read first, a slice per turn of the event loop (a busy cursor meanwhile), so a
  // large library keeps the window answering; the order then applies at once.
  // sortPending() tells whether an order still waits for its values; a search box's focus
  // or a new lookup drops it.
  void sortByAnalysisColumn(AnalysisColumn column);
  bool sortPending() const;
  // Draws every visible row again, for texts edited in place.
  void refreshTexts();

  // The row the keyboard moves from.
  int position() const { return position_; }
  // Whole rows shown.
  int pageRows() const;

  // Connects the four search boxes (Artist, Songname, Genre, Year); nullptr entries are
  // skipped. The boxes must outlive the list or be destroyed with the same parent.
  void attachSearchBoxes(const std::array<QLineEdit*, 4>& boxes);

  // Connects the find box (any widget of the same window).
  void attachFindBox(QLineEdit* box);
  // The library's songs or their texts changed (a load's checks, a scan, the tag editor):
  // the find box's index is prepared again off the UI thread; until it is ready the list
  // shows every row, and then filters again. Also called by the constructor.
  void libraryChanged();
  // Waits for that preparation and filters again; for tests and tools.
  void waitForFindPreparation();
  // Whether the find box's filter is on (its text has a word and the index is ready).
  bool isFiltered() const;

  // What the search boxes do, for box `column` (0 Artist ... 3 Year).
  void searchFocused(int column);
  void searchTextChanged(int column, const QString& text);

 signals:
  // A double-click on the list: send the current song (the press made it current).
  void sendRequested();
  // The rows shown changed: `shown` of the library's `total` songs, `filtered` while the
  // find box's filter is on.
  void shownChanged(int shown, int total, bool filtered);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Hears the lookup's stored rows (UI thread, see AnalysisLookup.h).
  class AnalysisFollower : public AnalysisListener {
   public:
    explicit AnalysisFollower(SongList& list) : list_(list) {}
    void analysisStored(const std::string& path) override;

   private:
    SongList& list_;
  };

  AnalysisLookup* analysis_ = nullptr;
  AnalysisColumns analysisColumns_;
  AnalysisFollower follower_{*this};
  bool headerPressed(int logicalIndex);  // true: an analysis column's header, handled
  void applyRowCount(int rows);          // setRowCount, the analysis values kept
  void readForSort();                    // one slice of the pending sort's lookups
  void applyAnalysisOrder(AnalysisColumn column);
  void cancelPendingSort();              // a search box's order, or a new lookup, comes first
  QTimer* sortReader_ = nullptr;         // runs readForSort while a sort waits
  AnalysisColumn pendingSort_ = AnalysisColumn::Length;
  void moveTo(int row);
  void markRow(int row);
  int rowOfCurrentSong() const;
  int recordAtRow(int row) const;
  void showAllRows(int rows);
  // Filters again; the first row becomes current when the current song is not shown and
  // mayMoveCurrent holds.
  void applyFilter(bool mayMoveCurrent);
  void showFilteredRows(bool mayMoveCurrent);
  void findPrepared();
  void enterList();
  bool boxKeyPressed(QObject* watched, QKeyEvent* event);
  // The view's change listener: the list's own changes are in step already; others are
  // followed once, after the command that made them (however many lookups it made).
  void viewChanged();
  void followView();

  LibraryView& view_;
  SongListModel* model_;
  std::array<QLineEdit*, 4> boxes_{};
  QPointer<QLineEdit> findBox_;
  QLabel* noSong_ = nullptr;              // "no song" over the empty filtered list
  QString noSongText_;
  std::unique_ptr<SongFinder> finder_;
  std::string filterKey_;                 // the sort key the filtered rows were taken under
  int position_ = 0;
  bool changingView_ = false;     // while the list itself sets the sort key or the current record
  bool followPending_ = false;    // a followView() call is queued
  int knownCurrent_;              // the current record as the list last knew it
};
