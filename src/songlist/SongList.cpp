/*
 * Shows the song database as a table with one highlighted row, moved by keys, left clicks and four
 * search boxes. Keys and clicks go through moveTo, which stores the position, highlights the row
 * and tells the database which record is current; a search highlights the row its find returned.
 * Focusing a search box changes the sort key, after which setRowCount looks the current record up
 * in the new order. The view's own key and click selection is bypassed, so these methods move the
 * highlight.
 */
#include "songlist/SongList.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "library/SongDatabase.h"
#include "library/TextCodec.h"
#include "songlist/SongColumns.h"
#include "songlist/SongListModel.h"
#include "songlist/SongViewSetup.h"

namespace {

constexpr int kNothing = -1;  // the key does nothing at all

// The keyboard table: the new position from (position, rows, page), or kNothing.
struct KeyMove {
  int key;
  // Needs rows above 0: on an empty list End would return -1, the same value as kNothing.
  int (*next)(int position, int rows, int page);
};

// Page moves stop at the ends: with 12 rows and a page of 10, position 5 goes to 11 or 0. Up on
// the first row returns that row, so it is made current again, while Down on the last row does
// nothing.
constexpr KeyMove kKeyMoves[] = {
    {Qt::Key_PageUp, [](int p, int, int page) { return p - page > 0 ? p - page : 0; }},
    {Qt::Key_PageDown, [](int p, int n, int page) { return p + page < n ? p + page : n - 1; }},
    {Qt::Key_End, [](int, int n, int) { return n - 1; }},
    {Qt::Key_Home, [](int, int, int) { return 0; }},
    {Qt::Key_Up, [](int p, int, int) { return p > 0 ? p - 1 : p; }},
    {Qt::Key_Down, [](int p, int n, int) { return p < n - 1 ? p + 1 : kNothing; }},
};

// The find of each search box's column.
using Find = int (*)(SongDatabase&, std::string_view);
// Indexed by search box number, so the order must match the boxes given to attachSearchBoxes.
constexpr Find kFinds[] = {
    [](SongDatabase& db, std::string_view key) { return db.findArtist(key); },
    [](SongDatabase& db, std::string_view key) { return db.findSongname(key); },
    [](SongDatabase& db, std::string_view key) { return db.findGenre(key); },
    [](SongDatabase& db, std::string_view key) { return db.findYear(key); },
};

constexpr int kSearchTextCapacity = 254;  // characters read from a search box
constexpr int kNearTopMargin = 10;       // pixels the found row stays below the top page

}  // namespace

SongList::SongList(SongDatabase& database, const LanguagePack& pack, QWidget* parent)
    : QTableView(parent), database_(database), model_(new SongListModel(database, pack, this)) {
  model_->setRowCount(database.count());
  setModel(model_);
  setUpSongView(this);
}

void SongList::setRowCount(int rows) {
  // Asked before the model changes, since a change of rows can drop the selection.
  const bool hadSelection = selectionModel()->hasSelection();
  model_->setRowCount(rows);
  position_ = std::clamp(position_, 0, std::max(0, rows - 1));
  if (!hadSelection || rows <= 0) return;
  // The highlighted row must stay the song that commands act on.
  const int row = rowOfCurrentSong();
  // The current record is in no row, so the clamped position stays and nothing is marked.
  if (row < 0) return;
  position_ = row;
  markRow(row);
}

int SongList::rowCount() const { return model_->rowCount(); }

void SongList::refreshTexts() { viewport()->update(); }

int SongList::pageRows() const { return rowsPerPage(this); }

void SongList::attachSearchBoxes(const std::array<QLineEdit*, 4>& boxes) {
  boxes_ = boxes;
  for (std::size_t c = 0; c < boxes.size(); ++c) {
    QLineEdit* box = boxes[c];
    // A skipped null box does not shift the others: the index selects both sort column and find.
    if (!box) continue;
    box->installEventFilter(this);
    const int column = static_cast<int>(c);
    connect(box, &QLineEdit::textChanged, this, [this, column](const QString& text) { searchTextChanged(column, text); });
  }
}

void SongList::searchFocused(int column) {
  if (column < 0 || column >= static_cast<int>(kSongColumns.size())) return;
  database_.setSortKey(kSongColumns[static_cast<std::size_t>(column)].sortKey);
  // Called even if the count is unchanged, because after the re-sort the old position may hold
  // another song.
  setRowCount(database_.count());
}

void SongList::searchTextChanged(int column, const QString& text) {
  if (column < 0 || column >= static_cast<int>(std::size(kFinds))) return;
  // The cut counts UTF-16 units, and 254 letters such as é take 508 UTF-8 bytes, so storedBytes
  // gets the limit as well.
  const QByteArray utf8 = text.left(kSearchTextCapacity).toUtf8();
  const std::string key = storedBytes(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                                      kSearchTextCapacity);
  const int row = kFinds[column](database_, key);
  if (row < 0 || row >= rowCount()) return;
  position_ = row;
  markRow(row);
  // A found row on the last line of the page is scrolled near the top (list coordinates
  // count the header, as the rows lie below it).
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  const int page = pageRows();
  const QRect rect = visualRect(model_->index(row, 0));
  const int bottom = horizontalHeader()->height() + rect.y() + rect.height();
  if (bottom > page * rowHeight) {
    QScrollBar* bar = verticalScrollBar();
    // With 20 rows of 16 pixels the step is (320 - 10) / 16 = 19, one less than the page; the bar
    // keeps the value within its range.
    bar->setValue(bar->value() + (page * rowHeight - kNearTopMargin) / rowHeight);
  }
}

void SongList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    event->ignore();  // the main window shows its help
    return;
  }
  event->accept();  // every key not in the table is swallowed
  const auto move = std::find_if(std::begin(kKeyMoves), std::end(kKeyMoves),
                                 [event](const KeyMove& m) { return m.key == event->key(); });
  const int rows = rowCount();
  if (move == std::end(kKeyMoves) || rows <= 0) return;
  const int next = move->next(position_, rows, pageRows());
  if (next != kNothing) moveTo(next);
}

void SongList::mousePressEvent(QMouseEvent* event) {
  event->accept();  // not passed on: the view would select on its own
  if (event->button() != Qt::LeftButton) return;
  // A click below the last row gives -1 and changes nothing.
  const int row = rowAt(static_cast<int>(event->position().y()));
  if (row >= 0 && row < rowCount()) moveTo(row);
}

void SongList::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
}

void SongList::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rowCount() > 0) emit sendRequested();
}

void SongList::mouseMoveEvent(QMouseEvent* event) {
  // Dragging with a button held would select rows: songs are not dragged out either.
  if (event->buttons() != Qt::NoButton) {
    event->accept();
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void SongList::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) fitRowHeight(this);
}

bool SongList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    const auto box = std::find(boxes_.begin(), boxes_.end(), watched);
    if (box != boxes_.end()) searchFocused(static_cast<int>(box - boxes_.begin()));
  }
  return QTableView::eventFilter(watched, event);
}

void SongList::moveTo(int row) {
  position_ = row;
  markRow(row);
  // The database gets the record number, not the row, which lets rowOfCurrentSong find the song
  // again after a re-sort.
  database_.setCurrent(database_.recordNumberAt(row));
}

// Changes only the view: callers set position_ themselves. ClearAndSelect with Rows leaves exactly
// this one row highlighted.
void SongList::markRow(int row) {
  const QModelIndex index = model_->index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

int SongList::rowOfCurrentSong() const {
  const int current = database_.current();
  // The smaller count keeps the scan inside both the model and the database when they differ for a
  // moment.
  const int rows = std::min(rowCount(), database_.count());
  for (int p = 0; p < rows; ++p)
    if (database_.recordNumberAt(p) == current) return p;
  return -1;
}
