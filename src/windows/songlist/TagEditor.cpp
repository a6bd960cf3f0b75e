// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/songlist/TagEditor.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <algorithm>
#include <cerrno>
#include <string>

#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/Help.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/WriteMessages.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/Tags.h"
#include "library/TextCodec.h"
#include "windows/songlist/SongColumns.h"
#include "windows/songlist/SongListModel.h"
#include "windows/songlist/SongViewSetup.h"
#include "windows/songlist/StoredTextValidator.h"

namespace {

constexpr int kNothing = -1;
constexpr int kHelpContext = 80;
constexpr int kEditorExtraHeight = 5;
constexpr int kEditorTextCapacity = 254;
constexpr int kTitleCapacity = 49;
// The tag fields of the columns, in kSongColumns' order.
constexpr unsigned kColumnFields[] = {kTagArtist, kTagSongname, kTagGenre, kTagYear};
const QColor kBackground(192, 192, 192);  // the light grey stock brush

// Tab and Shift+Tab: from a column to the next cell; rowStep moves to the row below or
// above, and at the list's edge the editor stays on its cell.
struct TabMove {
  int column;
  bool backwards;
  int nextColumn;
  int rowStep;
};
constexpr TabMove kTabMoves[] = {
    {0, false, 1, 0}, {1, false, 2, 0}, {2, false, 3, 0}, {3, false, 0, +1},
    {0, true, 3, -1}, {1, true, 0, 0},  {2, true, 1, 0},  {3, true, 2, 0},
};

// Up, Down, Page Up, Page Down: the new row from (row, rows, page), or kNothing.
struct RowMove {
  int key;
  int (*next)(int row, int rows, int page);
};
constexpr RowMove kRowMoves[] = {
    {Qt::Key_Up, [](int r, int, int) { return r > 0 ? r - 1 : kNothing; }},
    {Qt::Key_Down, [](int r, int n, int) { return r < n - 1 ? r + 1 : kNothing; }},
    {Qt::Key_PageUp, [](int r, int, int page) { return r - page > 0 ? r - page : 0; }},
    {Qt::Key_PageDown, [](int r, int n, int page) { return r + page < n ? r + page : n - 1; }},
};

}  // namespace

TagEditor::TagEditor(SongDatabase& database, LibraryView& view, const LanguagePack& pack, QWidget* owner)
    : QWidget(owner, Qt::Window), database_(database), view_(view), pack_(pack), helpFile_(resolveHelpFileName(pack)) {
  setObjectName(QStringLiteral("IdEdit"));
  setWindowTitle(pack_.text(text::tags::kTitle, kTitleCapacity));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(false);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBackground);
  setPalette(palette);
  resize(500, 300);

  list_ = new QTableView(this);
  model_ = new SongListModel(view_, pack, list_);
  model_->setRowCount(database_.count());
  list_->setModel(model_);
  setUpSongView(list_);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);  // F2, Enter and typing open the current cell
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TagEditor::placeEditor);
  connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TagEditor::placeEditor);

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WidgetWithChildrenShortcut);
  connect(help, &QShortcut::activated, this, [this] { showHelpTopic(this, helpFile_, kHelpContext); });
  // Escape closes the window from the keyboard, as its close box does (a pending cell is
  // committed by the close).
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

TagEditor::~TagEditor() { finish(); }

void TagEditor::open() {
  // Modal to the main window alone, as a disabled owner is: the decks stay usable.
  setWindowModality(Qt::WindowModal);
  show();
  raise();
  activateWindow();
}

void TagEditor::closeEvent(QCloseEvent* event) {
  finish();
  event->accept();
}

void TagEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  list_->setGeometry(rect());
  placeEditor();
}

bool TagEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) return pressOnList(mouse->position().toPoint());
    } else if (type == QEvent::MouseMove) {
      return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;  // no drag selection
    }
  } else if (watched == list_ && event->type() == QEvent::KeyPress) {
    return keyOnList(*static_cast<QKeyEvent*>(event));
  } else if (watched == editor_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    return keyInEditor(key->key(), key->modifiers());
  }
  return QWidget::eventFilter(watched, event);
}

// The keyboard's way into a cell, as a click is the mouse's: F2, Enter or Return open the
// list's current cell with its text selected; a typed character opens it with that
// character in place of the text. Other keys move through the list as usual.
bool TagEditor::keyOnList(const QKeyEvent& key) {
  const bool opens = key.key() == Qt::Key_F2 || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  const QString typed = key.text();
  const bool types = !opens && !typed.isEmpty() && typed.at(0).isPrint() &&
                     !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if ((!opens && !types) || model_->rowCount() == 0) return false;
  const QModelIndex at = list_->currentIndex();
  const int row = at.isValid() ? at.row() : 0;
  makeCurrent(row);
  openCellEditor(at.isValid() ? at.column() : 0, row);
  if (types && editor_) {
    editor_->setText(typed);
    dirty_ = editor_->text() == typed;  // the validator may refuse the character
  }
  return true;
}

bool TagEditor::pressOnList(const QPoint& viewportPos) {
  if (dirty_) commit();
  const int row = list_->rowAt(viewportPos.y());
  if (row < 0 || row >= model_->rowCount()) return true;
  makeCurrent(row);
  openCellEditor(columnAt(viewportPos.x() + list_->horizontalScrollBar()->value()), row);
  return true;
}

bool TagEditor::keyInEditor(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Shift) return true;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    moveTab(key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier));
    return true;
  }
  const auto move = std::find_if(std::begin(kRowMoves), std::end(kRowMoves), [key](const RowMove& m) { return m.key == key; });
  if (move == std::end(kRowMoves)) return false;  // to the edit control
  const int next = move->next(row_, model_->rowCount(), rowsPerPage(list_));
  if (next == kNothing) return true;  // the editor and its text stay
  if (dirty_) commit();
  moveToRow(next);
  openCellEditor(column_, row_);
  return true;
}

void TagEditor::moveTab(bool backwards) {
  if (dirty_) commit();
  const auto move = std::find_if(std::begin(kTabMoves), std::end(kTabMoves), [&](const TabMove& m) {
    return m.column == column_ && m.backwards == backwards;
  });
  int column = move->nextColumn;
  if (move->rowStep != 0) {
    const int row = row_ + move->rowStep;
    if (row >= 0 && row < model_->rowCount())
      moveToRow(row);
    else
      column = column_;  // the edge: stay on the cell
  }
  openCellEditor(column, row_);
}

void TagEditor::moveToRow(int row) {
  const int left = row_;
  row_ = row;
  makeCurrent(row);
  list_->scrollTo(model_->index(row, column_));
  // The row left shows its committed text.
  for (int c = 0; c < model_->columnCount(); ++c) list_->update(model_->index(left, c));
}

void TagEditor::openCellEditor(int column, int row) {
  editedRecord_ = view_.current() < 0 ? 0 : view_.current();
  if (editor_) {
    editor_->removeEventFilter(this);
    editor_->hide();
    editor_->deleteLater();  // may be inside its own key event
  }
  column_ = std::clamp(column, 0, static_cast<int>(kSongColumns.size()) - 1);
  row_ = row;
  const SongColumn& field = kSongColumns[static_cast<std::size_t>(column_)];
  auto* editor = new QLineEdit(this);
  editor->setObjectName(QString::number(control::tags::kEditor));
  editor->setValidator(new StoredTextValidator(field.capacity, editor));  // bytes as stored
  editor->setText(SongListModel::displayText((view_.copyCurrent().*field.text)()));
  editor->selectAll();
  connect(editor, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
  editor->installEventFilter(this);
  editor_ = editor;
  dirty_ = false;
  placeEditor();
  editor->raise();
  editor->setFocus(Qt::OtherFocusReason);
}

void TagEditor::placeEditor() {
  if (!editor_) return;
  const QRect cell = list_->visualRect(model_->index(row_, column_));
  const QPoint topLeft = list_->viewport()->mapTo(this, cell.topLeft());
  editor_->setGeometry(topLeft.x(), topLeft.y(), cell.width(), cell.height() + kEditorExtraHeight);
  editor_->setVisible(list_->viewport()->rect().intersects(cell));
}

void TagEditor::commit() {
  if (!editor_) return;
  const QByteArray typed = editor_->text().left(kEditorTextCapacity).toUtf8();
  const SongColumn& field = kSongColumns[static_cast<std::size_t>(column_)];
  // The record as stored now (a cue point set by a deck meanwhile is kept), with the field.
  SongRecord record = database_.record(editedRecord_);
  field.store(record, storedBytes(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())),
                                  field.capacity));
  view_.setCurrent(editedRecord_);  // the mixer may have moved it
  dirty_ = false;
  store(record, kColumnFields[static_cast<std::size_t>(column_)]);
  list_->viewport()->update();
}

// The order outlasts a kill at any moment: index files that will not match the records are
// gone before the first record of an opening changes (a start without them rebuilds them);
// the tag is written before the record, so a record never holds a text its file lacks.
void TagEditor::store(const SongRecord& record, unsigned fields) {
  if (!indexFilesRetired_) {
    if (!database_.retireIndexFiles()) {
      showNotWritable(this, pack_, QString::fromStdString(database_.folder()));
      return;
    }
    indexFilesRetired_ = true;
  }
  const SongRecord before = database_.record(editedRecord_);
  if ((before.*kSongColumns[static_cast<std::size_t>(column_)].text)() ==
      (record.*kSongColumns[static_cast<std::size_t>(column_)].text)())
    return;  // the text is as it was: the file is not touched
  TagWriteOptions options;
  options.fields = fields;
  options.copyJournal = database_.folder() + "/" + std::string(kSongCopyJournal);
  const TagWriteResult written = writeTag(record, options);
  if (!written) {
    showTagFailure(record, written.error);
    return;
  }
  if (!database_.updateRecord(editedRecord_, record)) {
    undoTagWrite(std::string(record.pathText()), written.undo, options);  // the file as it was
    showNotWritable(this, pack_, QString::fromStdString(database_.databasePath()));
    return;
  }
  if (written.outcome == TagWriteOutcome::Id3v1Only)
    showTagNotice(this, pack_, text::songtags::kId3v1Only, SongListModel::displayText(record.pathText()));
}

// A full disk, a quota used up, a read-only disk or missing rights are named; a copy that
// did not read back as the song has its own words; anything else the general message.
void TagEditor::showTagFailure(const SongRecord& record, int error) {
  const QString file = SongListModel::displayText(record.pathText());
  if (error == kTagCheckFailed) {
    showTagNotice(this, pack_, text::songtags::kCheckFailed, file);
  } else if (error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM) {
    showWriteFailed(this, pack_, FileStatus::failed("write", std::string(record.pathText()), error), file);
  } else {
    showTagNotWritten(this, pack_, file);
  }
}

void TagEditor::finish() {
  if (finished_) return;
  finished_ = true;
  if (dirty_) commit();
  if (indexFilesRetired_ && !database_.rebuildIndexes())
    showNotWritable(this, pack_, QString::fromStdString(database_.folder()));
  emit closed(indexFilesRetired_);
}

void TagEditor::makeCurrent(int row) { view_.setCurrent(view_.recordNumberAt(row)); }

int TagEditor::columnAt(int contentX) const {
  int right = 0;
  for (int c = 0; c < model_->columnCount() - 1; ++c) {
    right += list_->horizontalHeader()->sectionSize(c);
    if (contentX <= right) return c;
  }
  return model_->columnCount() - 1;
}
