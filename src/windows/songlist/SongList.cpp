// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/songlist/SongList.h"

#include <QEvent>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/SongFinder.h"
#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"
#include "library/TextCodec.h"
#include "library/TextOrder.h"
#include "windows/songlist/SongColumns.h"
#include "windows/songlist/SongListModel.h"
#include "windows/songlist/SongViewSetup.h"

namespace {

constexpr int kNothing = -1;  // the key does nothing at all

// The keyboard table: the new position from (position, rows, page), or kNothing.
struct KeyMove {
  int key;
  int (*next)(int position, int rows, int page);
};

constexpr KeyMove kKeyMoves[] = {
    {Qt::Key_PageUp, [](int p, int, int page) { return p - page > 0 ? p - page : 0; }},
    {Qt::Key_PageDown, [](int p, int n, int page) { return p + page < n ? p + page : n - 1; }},
    {Qt::Key_End, [](int, int n, int) { return n - 1; }},
    {Qt::Key_Home, [](int, int, int) { return 0; }},
    {Qt::Key_Up, [](int p, int, int) { return p > 0 ? p - 1 : p; }},
    {Qt::Key_Down, [](int p, int n, int) { return p < n - 1 ? p + 1 : kNothing; }},
};

// The find of each search box's column.
using Find = int (*)(LibraryView&, std::string_view);
constexpr Find kFinds[] = {
    [](LibraryView& view, std::string_view key) { return view.findArtist(key); },
    [](LibraryView& view, std::string_view key) { return view.findSongname(key); },
    [](LibraryView& view, std::string_view key) { return view.findGenre(key); },
    [](LibraryView& view, std::string_view key) { return view.findYear(key); },
};

// Where a record stands in one index: a binary search for its text, then along the
// entries of equal text; -1 when the index holds another text for it (edited meanwhile).
template <class Entry>
int positionIn(const SongIndex<Entry>& index, std::string_view text, int record) {
  const auto& entries = index.entries();
  for (std::size_t p = index.lowerBound(text); p < entries.size(); ++p) {
    const Entry& entry = entries[p];
    if (entry.recordNumber == record) return static_cast<int>(p);
    if (textCompare(std::string_view(entry.text, strnlen(entry.text, Entry::textWidth)), text) != 0) break;
  }
  return -1;
}

// The position of a record in the index of each search box's column.
using PositionOf = int (*)(const SongDatabase&, int record);
constexpr PositionOf kPositionsOf[] = {
    [](const SongDatabase& db, int r) { return positionIn(db.artistIndex(), db.record(r).artistText(), r); },
    [](const SongDatabase& db, int r) { return positionIn(db.songnameIndex(), db.record(r).songnameText(), r); },
    [](const SongDatabase& db, int r) { return positionIn(db.genreIndex(), db.record(r).genreText(), r); },
    [](const SongDatabase& db, int r) { return positionIn(db.yearIndex(), db.record(r).yearText(), r); },
};
static_assert(std::size(kPositionsOf) == kSongColumns.size());

// Where the sort key's index (or the given order of an analysis column) holds the record,
// or -1 (the key "Path" has no index).
int indexedPosition(const LibraryView& view, int record) {
  for (std::size_t c = 0; c < kSongColumns.size(); ++c)
    if (kSongColumns[c].sortKey == view.sortKey()) return kPositionsOf[c](view.store(), record);
  return view.givenPosition(record);
}

constexpr int kFirstAnalysisSection = static_cast<int>(kSongColumns.size());
// A sort by an analysis column reads the values not read yet in slices of this many
// lookups, for at most this long per turn of the event loop.
constexpr int kLookupsPerSlice = 2000;
constexpr int kSliceMs = 10;
int sectionOf(AnalysisColumn column) { return kFirstAnalysisSection + static_cast<int>(column); }

constexpr int kSearchTextCapacity = 254;  // characters read from a search box
constexpr int kFindTextCapacity = 254;    // characters read from the find box
constexpr int kNoSongCapacity = 100;
constexpr int kNoSongTop = 8;             // pixels between the list's top and "no song"
const QColor kMissBase(255, 208, 208);    // a search or find box whose text finds no song

// A box that found nothing turns red and says so when pointed at; else as it was.
void showMiss(QLineEdit* box, bool miss, const QString& noSong) {
  if (!box) return;
  if (!miss) {
    box->setPalette(QPalette());
    box->setToolTip(QString());
    return;
  }
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, kMissBase);
  palette.setColor(QPalette::Text, Qt::black);
  box->setPalette(palette);
  box->setToolTip(noSong);
}

// Whether a key press types text (no Ctrl, Alt or Meta; a printable first character).
bool typesText(const QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
}

bool movesIntoList(int key) { return key == Qt::Key_Down || key == Qt::Key_PageDown; }
constexpr int kNearTopMargin = 10;       // pixels the found row stays below the top page

}  // namespace

SongList::SongList(LibraryView& view, const LanguagePack& pack, QWidget* parent)
    : QTableView(parent),
      analysisColumns_(view.store()),
      view_(view),
      model_(new SongListModel(view, pack, this)),
      knownCurrent_(view.current()) {
  model_->setAnalysisColumns(&analysisColumns_);
  model_->setRowCount(view.store().count());
  setModel(model_);
  setUpSongView(this);
  noSongText_ = pack.text(text::find::kNoSong, kNoSongCapacity);
  noSong_ = new QLabel(noSongText_, viewport());
  noSong_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  noSong_->hide();
  // Crossing: the finder calls this on its preparing thread; it only posts findPrepared()
  // to the UI thread. ~SongList destroys the finder (joining that thread) first, and a
  // call still queued goes with the list.
  finder_ = std::make_unique<SongFinder>(
      [this] { QMetaObject::invokeMethod(this, &SongList::findPrepared, Qt::QueuedConnection); });
  libraryChanged();
  for (const AnalysisSongColumn& c : kAnalysisSongColumns) {
    horizontalHeader()->resizeSection(sectionOf(c.value), c.width);
    setColumnHidden(sectionOf(c.value), true);
  }
  horizontalHeader()->viewport()->installEventFilter(this);  // presses on the analysis headers
  sortReader_ = new QTimer(this);
  sortReader_->setInterval(0);
  connect(sortReader_, &QTimer::timeout, this, &SongList::readForSort);
  view_.addChangeListener(this, [this] { viewChanged(); });
}

SongList::~SongList() {
  finder_.reset();
  view_.removeChangeListener(this);
  if (analysis_) analysis_->removeListener(&follower_);
}

void SongList::setRowCount(int rows) {
  analysisColumns_.forgetAll();  // a commit may have renumbered the records
  applyRowCount(rows);
}

// The rows in the order now on: the find box's rows while it filters, else every row.
void SongList::applyRowCount(int rows) {
  if (isFiltered() && finder_->isReady()) {
    applyFilter(true);
    return;
  }
  showAllRows(rows);
}

void SongList::showAllRows(int rows) {
  const bool hadSelection = selectionModel()->hasSelection();
  model_->setRowCount(rows);
  noSong_->hide();
  position_ = std::clamp(position_, 0, std::max(0, rows - 1));
  if (!hadSelection || rows <= 0) return;
  // The highlighted row must stay the song that commands act on.
  const int row = rowOfCurrentSong();
  if (row < 0) return;
  position_ = row;
  markRow(row);
}

int SongList::rowCount() const { return model_->rowCount(); }

void SongList::setAnalysisLookup(AnalysisLookup* lookup) {
  if (lookup == analysis_) return;
  if (analysis_) analysis_->removeListener(&follower_);
  analysis_ = lookup;
  if (analysis_) analysis_->addListener(&follower_);
  cancelPendingSort();
  analysisColumns_.setLookup(lookup);
  viewport()->update();
}

void SongList::AnalysisFollower::analysisStored(const std::string& path) {
  list_.analysisColumns_.forget(path);
  list_.viewport()->update();  // the rows shown ask again; the others when they show
}

void SongList::setAnalysisColumnShown(AnalysisColumn column, bool shown) { setColumnHidden(sectionOf(column), !shown); }

bool SongList::analysisColumnShown(AnalysisColumn column) const { return !isColumnHidden(sectionOf(column)); }

void SongList::sortByAnalysisColumn(AnalysisColumn column) {
  pendingSort_ = column;
  if (analysisColumns_.fill(kLookupsPerSlice)) {
    applyAnalysisOrder(column);
    return;
  }
  if (!sortReader_->isActive()) {
    viewport()->setCursor(Qt::BusyCursor);
    sortReader_->start();
  }
}

bool SongList::sortPending() const { return sortReader_->isActive(); }

void SongList::cancelPendingSort() {
  if (!sortReader_->isActive()) return;
  sortReader_->stop();
  viewport()->unsetCursor();
}

// One turn of the event loop's worth of lookups; the order applies once all are read.
void SongList::readForSort() {
  QElapsedTimer slice;
  slice.start();
  bool done = false;
  while (!(done = analysisColumns_.fill(kLookupsPerSlice)) && slice.elapsed() < kSliceMs) {
  }
  if (!done) return;
  sortReader_->stop();
  viewport()->unsetCursor();
  applyAnalysisOrder(pendingSort_);
}

void SongList::applyAnalysisOrder(AnalysisColumn column) {
  const AnalysisSongColumn& c = kAnalysisSongColumns[static_cast<std::size_t>(column)];
  {
    const QScopedValueRollback own(changingView_, true);
    view_.setGivenOrder(c.sortKey, analysisColumns_.order(column));
  }
  applyRowCount(view_.store().count());
}

bool SongList::headerPressed(int logicalIndex) {
  if (logicalIndex < kFirstAnalysisSection || logicalIndex >= kFirstAnalysisSection + static_cast<int>(kAnalysisSongColumns.size()))
    return false;
  sortByAnalysisColumn(kAnalysisSongColumns[static_cast<std::size_t>(logicalIndex - kFirstAnalysisSection)].value);
  return true;
}

void SongList::refreshTexts() { viewport()->update(); }

int SongList::pageRows() const { return rowsPerPage(this); }

void SongList::attachSearchBoxes(const std::array<QLineEdit*, 4>& boxes) {
  boxes_ = boxes;
  for (std::size_t c = 0; c < boxes.size(); ++c) {
    QLineEdit* box = boxes[c];
    if (!box) continue;
    box->installEventFilter(this);
    const int column = static_cast<int>(c);
    connect(box, &QLineEdit::textChanged, this, [this, column](const QString& text) { searchTextChanged(column, text); });
  }
}

void SongList::attachFindBox(QLineEdit* box) {
  findBox_ = box;
  if (!box) return;
  box->setMaxLength(kFindTextCapacity);
  box->installEventFilter(this);
  connect(box, &QLineEdit::textChanged, this, [this] { applyFilter(true); });
}

void SongList::libraryChanged() { finder_->libraryChanged(view_.store()); }

void SongList::waitForFindPreparation() {
  finder_->waitForPreparation();
  applyFilter(true);
}

void SongList::findPrepared() {
  if (finder_->takePrepared()) applyFilter(true);
}

bool SongList::isFiltered() const { return model_->isFiltered(); }

void SongList::applyFilter(bool mayMoveCurrent) {
  const QString typed = findBox_ ? findBox_->text().left(kFindTextCapacity) : QString();
  const int total = view_.store().count();
  if (typed.trimmed().isEmpty() || !finder_->isReady()) {
    // No word, or the index is being prepared: every row (the filter follows when ready).
    const bool wasFiltered = model_->isFiltered();
    if (wasFiltered) showAllRows(total);
    showMiss(findBox_, false, noSongText_);
    noSong_->hide();
    if (wasFiltered || typed.trimmed().isEmpty()) emit shownChanged(rowCount(), total, false);
    return;
  }
  const QByteArray utf8 = typed.toUtf8();
  filterKey_ = view_.sortKey();
  model_->setFilteredRows(finder_->positions(view_, std::string_view(utf8.constData(), std::size_t(utf8.size()))));
  showFilteredRows(mayMoveCurrent);
}

void SongList::showFilteredRows(bool mayMoveCurrent) {
  const int rows = rowCount();
  const int row = rowOfCurrentSong();
  if (row >= 0) {
    position_ = row;
    markRow(row);
  } else if (rows > 0 && mayMoveCurrent) {
    moveTo(0);  // the song commands act on is always one shown
  } else {
    position_ = 0;
    selectionModel()->clear();
  }
  showMiss(findBox_, rows == 0, noSongText_);
  noSong_->setGeometry(viewport()->rect().adjusted(0, kNoSongTop, 0, 0));
  noSong_->setVisible(rows == 0);
  emit shownChanged(rows, view_.store().count(), true);
}

void SongList::enterList() {
  setFocus(Qt::OtherFocusReason);
  if (rowCount() <= 0) return;
  const int row = rowOfCurrentSong();
  if (row < 0) {
    moveTo(std::clamp(position_, 0, rowCount() - 1));
    return;
  }
  position_ = row;
  markRow(row);
}

void SongList::searchFocused(int column) {
  if (column < 0 || column >= static_cast<int>(kSongColumns.size())) return;
  cancelPendingSort();  // the box's order is the user's latest choice
  {
    const QScopedValueRollback own(changingView_, true);
    view_.setSortKey(kSongColumns[static_cast<std::size_t>(column)].sortKey);
  }
  applyRowCount(view_.store().count());
}

void SongList::searchTextChanged(int column, const QString& text) {
  if (column < 0 || column >= static_cast<int>(std::size(kFinds))) return;
  // Focus by Tab left the order as it was: typing chooses the box's column.
  if (view_.sortKey() != kSongColumns[static_cast<std::size_t>(column)].sortKey) searchFocused(column);
  const QByteArray utf8 = text.left(kSearchTextCapacity).toUtf8();
  const std::string key = storedBytes(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                                      kSearchTextCapacity);
  const QScopedValueRollback own(changingView_, true);
  const int found = kFinds[column](view_, key);
  showMiss(boxes_[static_cast<std::size_t>(column)], !view_.lastFindMatched(), noSongText_);
  const int row = model_->rowAtOrAfter(found);
  if (found < 0 || row >= rowCount()) return;
  if (model_->isFiltered()) view_.setCurrent(recordAtRow(row));  // the find's song may not be shown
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
    bar->setValue(bar->value() + (page * rowHeight - kNearTopMargin) / rowHeight);
  }
}

void SongList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    event->ignore();  // the main window shows its help
    return;
  }
  event->accept();  // every key not in the table is swallowed
  if (findBox_ && event->key() == Qt::Key_Escape && !findBox_->text().isEmpty()) {
    findBox_->clear();
    return;
  }
  if (findBox_ && typesText(event)) {
    findBox_->setFocus(Qt::ShortcutFocusReason);
    findBox_->deselect();
    findBox_->end(false);
    findBox_->insert(event->text());
    return;
  }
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

void SongList::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  noSong_->setGeometry(viewport()->rect().adjusted(0, kNoSongTop, 0, 0));
}

bool SongList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton &&
        headerPressed(horizontalHeader()->logicalIndexAt(static_cast<int>(press->position().x()))))
      return true;
  }
  const auto box = std::find(boxes_.begin(), boxes_.end(), watched);
  if (event->type() == QEvent::FocusIn && box != boxes_.end()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
      searchFocused(static_cast<int>(box - boxes_.begin()));
  }
  if (event->type() == QEvent::KeyPress && (box != boxes_.end() || (watched == findBox_ && findBox_)) &&
      boxKeyPressed(watched, static_cast<QKeyEvent*>(event)))
    return true;
  return QTableView::eventFilter(watched, event);
}

bool SongList::boxKeyPressed(QObject* watched, QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int key = event->key();
  const bool inFindBox = watched == findBox_;
  if (movesIntoList(key) || (inFindBox && (key == Qt::Key_Return || key == Qt::Key_Enter))) {
    enterList();
    return true;
  }
  if (inFindBox && key == Qt::Key_Escape && !findBox_->text().isEmpty()) {
    findBox_->clear();
    return true;
  }
  return false;
}

void SongList::moveTo(int row) {
  position_ = row;
  markRow(row);
  const QScopedValueRollback own(changingView_, true);
  view_.setCurrent(recordAtRow(row));
}

int SongList::recordAtRow(int row) const {
  const int position = model_->positionAt(row);
  return position < 0 ? 0 : view_.recordNumberAt(position);
}

void SongList::markRow(int row) {
  const QModelIndex index = model_->index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

int SongList::rowOfCurrentSong() const {
  const int current = view_.current();
  const int rows = model_->isFiltered() ? rowCount() : std::min(rowCount(), view_.store().count());
  if (current < 0 || current >= view_.store().count()) return -1;  // not a song of the list
  // The likely rows first, each checked: where the list stands, where the sort key's index
  // holds the song's text, the record's own number (the path order); then every row.
  const int indexed = indexedPosition(view_, current);
  for (const int row : {position_, indexed < 0 ? -1 : model_->rowAtOrAfter(indexed), model_->rowAtOrAfter(current)})
    if (row >= 0 && row < rows && recordAtRow(row) == current) return row;
  for (int row = 0; row < rows; ++row)
    if (recordAtRow(row) == current) return row;
  return -1;
}

void SongList::viewChanged() {
  if (changingView_) {
    knownCurrent_ = view_.current();
    return;
  }
  if (followPending_) return;
  followPending_ = true;
  // Queued on the UI thread itself (no thread crossing): a playlist opened looks up each
  // of its songs, and the list follows only the last of them.
  QMetaObject::invokeMethod(this, &SongList::followView, Qt::QueuedConnection);
}

void SongList::followView() {
  followPending_ = false;
  // The filter's rows in the order now on; the current song is another window's choice.
  if (isFiltered() && view_.sortKey() != filterKey_) applyFilter(false);
  viewport()->update();  // every row is read through the sort key as it is drawn
  const bool currentMoved = view_.current() != knownCurrent_;
  knownCurrent_ = view_.current();
  if (!currentMoved && !selectionModel()->hasSelection()) return;
  const int row = rowOfCurrentSong();
  if (row < 0) {
    selectionModel()->clear();
    return;
  }
  position_ = row;
  markRow(row);
}
