// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/playlist/PlaylistWindow.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "settings/IniFile.h"
#include "ui/CommandIds.h"
#include "ui/FileDialogFit.h"
#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "settings/WindowSettings.h"
#include "ui/UiFont.h"
#include "ui/WindowPlacement.h"
#include "ui/lang/ReadMessages.h"
#include "ui/lang/WriteMessages.h"
#include "ui/help/Help.h"
#include "ui/lang/LanguagePack.h"
#include "library/SongRecord.h"
#include "library/TextCodec.h"
#include "mixer/AutoMixer.h"
#include "windows/playlist/PlaylistDelegate.h"
#include "playlist/PlaylistFile.h"
#include "windows/playlist/PlaylistModel.h"

namespace {

constexpr int kHelpContext = 50;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonRowHeight = 30;   // the list leaves this much below it
constexpr int kButtonTopOffset = 27;   // buttons' top above the client area's bottom
constexpr int kDragStep = 11;          // pixels the mouse passes before entries move
constexpr int kTextCapacity = 259;
constexpr int kCaptionCapacity = 64;
constexpr int kTitleCapacity = 49;
constexpr int kQuestionCapacity = 254;

// The playlist file filters: the name's text and the pattern, the own format first.
struct FilterSpec {
  int text;
  const char* pattern;
};
constexpr FilterSpec kFilters[] = {{text::playlist::kOwnFormat, "*.mxp"}, {text::playlist::kM3uFormat, "*.m3u"}};
constexpr int kFilterCapacity = 100;

// Keys of the list (the mouse has its own ways, onListMouse).
QShortcut* listKey(QListView* list, const QKeySequence& key) {
  auto* shortcut = new QShortcut(key, list);
  shortcut->setContext(Qt::WidgetShortcut);
  return shortcut;
}

// The four buttons from left to right: identifier and the pack's string for its caption.
struct ButtonSpec {
  int id;
  int string;
};
constexpr ButtonSpec kButtons[] = {
    {control::playlist::kStartButton, text::playlist::kStart},
    {control::playlist::kSaveButton, text::playlist::kSave},
    {control::playlist::kCloseButton, text::playlist::kClose},
    {control::playlist::kHelpButton, text::kHelp},
};

// The entries' fonts: the windows' font (ui/UiFont.h), normal or bold.
QFont playlistFont(int weight) {
  QFont font = uiFont();
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace

PlaylistWindow::PlaylistWindow(AutoMixer& mixer, const LanguagePack& pack, IniFile& ini)
    : mixer_(mixer),
      pack_(pack),
      ini_(ini),
      helpFile_(resolveHelpFileName(pack)),
      model_(std::make_unique<PlaylistModel>()),
      normalFont_(playlistFont(400)),
      boldFont_(playlistFont(900)) {
  // Every change of the entries is what a close would lose until the list is saved.
  const auto changed = [this] { changed_ = true; };
  connect(model_.get(), &QAbstractItemModel::rowsInserted, this, changed);
  connect(model_.get(), &QAbstractItemModel::rowsRemoved, this, changed);
  connect(model_.get(), &QAbstractItemModel::rowsMoved, this, changed);
}

PlaylistWindow::~PlaylistWindow() {
  if (window_ != nullptr) {
    disconnect(window_, nullptr, this, nullptr);
    delete window_;
  }
}

// --- window ---------------------------------------------------------------------------

void PlaylistWindow::create() {
  if (window_ != nullptr) {
    window_->raise();
    window_->activateWindow();
    return;
  }
  model_->clear();
  buildWindow();
  const WindowPlace stored = PlaylistSettings(ini_).place();
  if (PlaylistSettings::hasPosition(stored)) {
    // The stored outer rectangle, brought back onto a screen when it lies off every one.
    constexpr WindowPlace standard = PlaylistSettings::kDefaultPlace;
    placeWindow(window_, reachableRect(toRect(stored), QSize(standard.width, standard.height), QSize(200, 120),
                                       QPoint(0, 0)));
  } else if (firstPlace_.isValid()) {
    placeWindow(window_, reachableRect(firstPlace_, firstPlace_.size(), QSize(200, 120), firstPlace_.topLeft()));
  } else {
    window_->resize(stored.width, stored.height);  // the window system chooses the place
  }
  window_->show();
}

void PlaylistWindow::setFirstPlace(const QRect& outer) { firstPlace_ = outer; }

void PlaylistWindow::buildWindow() {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QStringLiteral("Playlist"));
  window_->setWindowTitle(pack_.text(text::playlist::kTitle, kTitleCapacity));
  window_->setAttribute(Qt::WA_DeleteOnClose);
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, QColor(192, 192, 192));  // light grey
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);
  window_->installEventFilter(this);
  connect(window_, &QObject::destroyed, this, &PlaylistWindow::windowDestroyed);

  list_ = new QListView(window_);
  list_->setObjectName(QStringLiteral("PlaylistList"));
  list_->setModel(model_.get());
  list_->setItemDelegate(new PlaylistDelegate(normalFont_, boldFont_, [this] { return nextEntry_; }, list_));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setFrameShape(QFrame::StyledPanel);
  list_->setFrameShadow(QFrame::Sunken);
  listViewport_ = list_->viewport();
  listViewport_->installEventFilter(this);

  for (const ButtonSpec& spec : kButtons) {
    auto* button = new QPushButton(pack_.text(spec.string, kCaptionCapacity), window_);
    button->setObjectName(QString::number(spec.id));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id = spec.id] { carryOut(id); });
  }

  popup_ = pack_.createPopupMenu(QStringLiteral("PLAYLISTPOPUP"), window_);
  if (popup_ != nullptr) {
    connect(popup_, &QMenu::triggered, this, [this](QAction* action) { carryOut(action->data().toInt()); });
  }
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window_);
  connect(help, &QShortcut::activated, this, &PlaylistWindow::showHelp);
  connect(listKey(list_, QKeySequence::Delete), &QShortcut::activated, this, &PlaylistWindow::deleteSelected);
  for (const QKeyCombination key : {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)})
    connect(listKey(list_, key), &QShortcut::activated, this, &PlaylistWindow::markCurrentEntry);
  connect(listKey(list_, Qt::CTRL | Qt::Key_Up), &QShortcut::activated, this, [this] { moveSelectionByKey(-1); });
  connect(listKey(list_, Qt::CTRL | Qt::Key_Down), &QShortcut::activated, this, [this] { moveSelectionByKey(+1); });
  for (const QKeyCombination key : {QKeyCombination(Qt::Key_Menu), Qt::SHIFT | Qt::Key_F10}) {
    auto* popupKey = new QShortcut(key, window_);
    connect(popupKey, &QShortcut::activated, this, &PlaylistWindow::showPopupByKey);
  }
}

// The list fills the client area above a row of four buttons.
void PlaylistWindow::layoutControls() {
  if (window_ == nullptr) return;
  const int cw = window_->width();
  const int ch = window_->height();
  list_->setGeometry(0, 0, cw, std::max(0, ch - kButtonRowHeight));
  int i = 0;
  for (const ButtonSpec& spec : kButtons) {
    if (auto* button = window_->findChild<QPushButton*>(QString::number(spec.id))) {
      button->setGeometry(kButtonWidth * i, ch - kButtonTopOffset, kButtonWidth, kButtonHeight);
    }
    ++i;
  }
}

// Either way of closing loses the entries.
void PlaylistWindow::windowDestroyed() {
  window_ = nullptr;
  list_ = nullptr;
  listViewport_ = nullptr;
  popup_ = nullptr;
  model_->clear();
}

bool PlaylistWindow::isOpen() const { return window_ != nullptr; }
QWidget* PlaylistWindow::window() const { return window_; }
QListView* PlaylistWindow::listView() const { return list_; }

// --- entries --------------------------------------------------------------------------

void PlaylistWindow::addSong(const SongRecord& record) {
  QString text = QString::fromStdString(displayUtf8(record.artistText())) + QStringLiteral(" - ") +
                 QString::fromStdString(displayUtf8(record.songnameText()));
  text.truncate(kTextCapacity);
  model_->append({text, std::string(record.pathText())});
}

void PlaylistWindow::clear() { model_->clear(); }
int PlaylistWindow::count() const { return model_->count(); }
std::string PlaylistWindow::path(int index) const { return model_->entry(index).path; }
QString PlaylistWindow::text(int index) const { return model_->entry(index).text; }

QString PlaylistWindow::drawnText(int index) const {
  if (index < 0 || index >= count()) return {};
  return PlaylistDelegate::lineText(index, text(index));
}

bool PlaylistWindow::isBold(int index) const { return index >= 0 && index < count() && index == nextEntry_; }

int PlaylistWindow::nextEntry() const { return nextEntry_; }

void PlaylistWindow::setNextEntry(int index) {
  redrawEntry(nextEntry_);
  nextEntry_ = std::max(0, index);
  redrawEntry(nextEntry_);
}

int PlaylistWindow::nextIndex() {
  redrawEntry(nextEntry_);
  if (nextEntry_ >= count()) nextEntry_ = 0;
  return nextEntry_;
}

void PlaylistWindow::redrawEntry(int index) { model_->redraw(index); }

void PlaylistWindow::markUnplayable(int index, Unplayable reason) {
  // A file that fails is named with the reason it did not play.
  model_->setUnplayable(index, reason == Unplayable::NotInLibrary
                                   ? pack_.text(text::playlist::kNotInLibrary, 259)
                                   : entryPassedOverText(pack_, model_->entry(index).path));
}

void PlaylistWindow::markPlayable(int index) {
  if (!unplayableText(index).isEmpty()) model_->setUnplayable(index, QString());
}

QString PlaylistWindow::unplayableText(int index) const { return model_->entry(index).unplayable; }

// --- commands -------------------------------------------------------------------------

std::vector<int> PlaylistWindow::selectedIndices() const {
  std::vector<int> rows;
  if (list_ == nullptr) return rows;
  for (const QModelIndex& i : list_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void PlaylistWindow::carryOut(int command) {
  switch (command) {
    case control::playlist::kStartButton: start(); break;
    case control::playlist::kSaveButton: save(); break;
    case control::playlist::kCloseButton: closeByButton(); break;
    case control::playlist::kHelpButton: showHelp(); break;
    case command::kDeleteSelected: deleteSelected(); break;
    default: break;
  }
}

// Arms automatic playback from the first entry; the mixer starts it on an idle deck.
void PlaylistWindow::start() {
  setNextEntry(0);
  mixer_.setAutomaticPlayback(true);
}

void PlaylistWindow::deleteSelected() {
  const std::vector<int> rows = selectedIndices();
  if (rows.empty()) return;
  const int first = *std::min_element(rows.begin(), rows.end());
  model_->removeEntries(rows);
  // The entry that took the place of the first deleted one (or the last, at the end) is
  // current and selected, so the keys go on from there (Delete again, Ctrl+Up, Ctrl+Down).
  if (list_ == nullptr || count() == 0) return;
  const QModelIndex next = model_->index(std::min(first, count() - 1), 0);
  list_->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}

void PlaylistWindow::closeByButton() {
  if (!mayClose()) return;
  closeAnswered_ = true;  // the window's own close asks no more
  nextEntry_ = 0;
  mixer_.setAutomaticPlayback(false);
  if (window_ != nullptr) window_->close();
}

void PlaylistWindow::showHelp() { showHelpTopic(window_, helpFile_, kHelpContext); }

bool PlaylistWindow::isChanged() const { return changed_ && count() > 0; }

void PlaylistWindow::setUnchanged() { changed_ = false; }

// A changed list is not lost without the user's word: Save (the file dialog; cancelling it
// keeps the window), Discard, or Cancel (Escape), which keeps the window and its list.
bool PlaylistWindow::mayClose() {
  if (!isChanged() || window_ == nullptr) return true;
  QMessageBox box(QMessageBox::Question, pack_.text(text::kCaption, kTitleCapacity),
                  pack_.text(text::playlistclose::kQuestion, kQuestionCapacity), QMessageBox::NoButton, window_);
  box.setObjectName(QStringLiteral("PlaylistCloseQuestion"));
  QPushButton* saveButton = box.addButton(pack_.text(text::playlist::kSave, kCaptionCapacity), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(pack_.text(text::playlistclose::kDiscard, kCaptionCapacity),
                                       QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(pack_.text(text::kCancel, kCaptionCapacity), QMessageBox::RejectRole);
  box.setDefaultButton(saveButton);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == discard) return true;
  if (box.clickedButton() == saveButton) return save();
  return false;
}

bool PlaylistWindow::save() {
  QFileDialog dialog(window_, QString(), QDir::current().filePath(QStringLiteral("Playlist")),
                     fileFilters(pack_).constFirst());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("mxp"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // saving over a playlist replaces it
  fitFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString fileName = dialog.selectedFiles().constFirst();
  if (saveTo(fileName)) return true;
  showNotWritable(window_, pack_, fileName);  // names the file
  return false;
}

QStringList PlaylistWindow::fileFilters(const LanguagePack& pack) {
  QStringList filters;
  for (const FilterSpec& filter : kFilters)
    filters << pack.text(filter.text, kFilterCapacity) + QStringLiteral(" (") + QLatin1String(filter.pattern) +
                   QLatin1Char(')');
  return filters;
}

bool PlaylistWindow::saveTo(const QString& fileName) const {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) paths.push_back(path(i));
  const bool written = PlaylistFile::write(QFile::encodeName(fileName).toStdString(), paths);
  if (written) changed_ = false;
  return written;
}

// --- mouse ----------------------------------------------------------------------------

bool PlaylistWindow::eventFilter(QObject* watched, QEvent* event) {
  if (window_ != nullptr && watched == window_) {
    if (event->type() == QEvent::Resize) layoutControls();
    if (event->type() == QEvent::Close && !std::exchange(closeAnswered_, false) && !mayClose()) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      showPopup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    }
    return false;
  }
  // Compared by address only: the list may be in its destruction.
  if (list_ != nullptr && watched == listViewport_) return onListMouse(event);
  return QObject::eventFilter(watched, event);
}

// The left button follows the playlist's own rules; everything else is the list's.
bool PlaylistWindow::onListMouse(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick) {
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  const QModelIndex under = list_->indexAt(pos);
  if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton) {
    showPopup(mouse->globalPosition().toPoint());
  } else if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
    setNextEntry(under.isValid() ? under.row() : count());  // below the list: none marked
  } else if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
    pressOnList(under, pos.y(), mouse->modifiers());
  } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
    if (mouse->buttons() == Qt::NoButton && mouse->modifiers() == Qt::NoModifier && !dragged_) clickOnList(under);
  } else if (type == QEvent::MouseMove && mouse->buttons() == Qt::LeftButton) {
    dragOnList(pos.y());
  } else {
    return false;
  }
  return true;
}

// Without keys: the press starts a possible drag and keeps a selection it lands in.
// Shift selects from the first selected entry to this one; Ctrl adds this one.
void PlaylistWindow::pressOnList(const QModelIndex& under, int y, Qt::KeyboardModifiers keys) {
  QItemSelectionModel* selection = list_->selectionModel();
  list_->setFocus(Qt::MouseFocusReason);
  if (keys.testFlag(Qt::ShiftModifier)) {
    const std::vector<int> rows = selectedIndices();
    if (under.isValid()) {
      const int first = rows.empty() ? under.row() : rows.front();
      const QItemSelection range(model_->index(std::min(first, under.row())), model_->index(std::max(first, under.row())));
      selection->select(range, QItemSelectionModel::Select);
    }
  } else if (keys.testFlag(Qt::ControlModifier)) {
    if (under.isValid()) selection->select(under, QItemSelectionModel::Select);
  } else {
    dragY_ = y;
    dragged_ = false;
    if (!under.isValid() || !selection->isSelected(under)) selection->clearSelection();
    if (under.isValid()) selection->select(under, QItemSelectionModel::Select);
  }
  if (under.isValid()) selection->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
}

// A release without a drag leaves the entry under the mouse selected alone.
void PlaylistWindow::clickOnList(const QModelIndex& under) {
  QItemSelectionModel* selection = list_->selectionModel();
  if (under.isValid() && selection->isSelected(under)) selection->clearSelection();
  if (under.isValid()) selection->select(under, QItemSelectionModel::Select);
}

// Each time the mouse has gone more than 11 pixels up or down, the selection moves one place.
void PlaylistWindow::dragOnList(int y) {
  if (selectedIndices().empty() || y == dragY_) return;
  dragged_ = true;
  const int direction = y < dragY_ - kDragStep ? -1 : y > dragY_ + kDragStep ? +1 : 0;
  if (direction != 0 && moveSelection(direction)) dragY_ = y;
}

// Every selected entry moves one place up (-1) or down (+1), keeping its selection;
// nothing moves (false) when the selection already touches that end. nextEntry stays,
// unless `markFollows`: then the mark stays on its entry wherever that entry goes.
bool PlaylistWindow::moveSelection(int direction, bool markFollows) {
  std::vector<int> rows = selectedIndices();
  if (rows.empty()) return false;
  if (direction < 0 && rows.front() == 0) return false;
  if (direction > 0 && rows.back() == count() - 1) return false;
  if (direction > 0) std::reverse(rows.begin(), rows.end());
  QItemSelectionModel* selection = list_->selectionModel();
  selection->clearSelection();
  int mark = nextEntry_;
  for (int row : rows) {
    const int upper = direction < 0 ? row - 1 : row;
    model_->swapWithNext(upper);
    mark = mark == upper ? upper + 1 : mark == upper + 1 ? upper : mark;
  }
  for (int row : rows) selection->select(model_->index(row + direction), QItemSelectionModel::Select);
  if (markFollows) setNextEntry(mark);
  return true;
}

// Ctrl+Up, Ctrl+Down: the selection moves, and the current entry and the mark with it.
void PlaylistWindow::moveSelectionByKey(int direction) {
  const QModelIndex current = list_->currentIndex();
  const bool currentMoves = current.isValid() && list_->selectionModel()->isSelected(current);
  if (!moveSelection(direction, true) || !currentMoves) return;
  const QModelIndex moved = model_->index(current.row() + direction);
  list_->selectionModel()->setCurrentIndex(moved, QItemSelectionModel::NoUpdate);
  list_->scrollTo(moved);
}

// Enter: the current entry becomes the next one, as a double-click on it does.
void PlaylistWindow::markCurrentEntry() {
  const QModelIndex current = list_->currentIndex();
  if (current.isValid()) setNextEntry(current.row());
}

// The Menu key and Shift+F10: the popup opens below the list's current entry, or at the
// list's top-left corner when it has none.
void PlaylistWindow::showPopupByKey() {
  if (list_ == nullptr) return;
  const QModelIndex current = list_->currentIndex();
  const QRect entry = current.isValid() ? list_->visualRect(current) : QRect();
  const QPoint corner = current.isValid() ? entry.bottomLeft() : QPoint(0, 0);
  showPopup(list_->viewport()->mapToGlobal(corner));
}

void PlaylistWindow::showPopup(const QPoint& globalPos) {
  if (popup_ != nullptr) popup_->popup(globalPos);
}
