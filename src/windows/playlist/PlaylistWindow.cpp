#include "windows/playlist/PlaylistWindow.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

#include "settings/IniFile.h"
#include "ui/CommandIds.h"
#include "ui/ControlIds.h"
#include "settings/WindowSettings.h"
#include "ui/UiFont.h"
#include "ui/WindowPlacement.h"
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

// The four buttons from left to right: identifier and caption (a string of the pack, or
// the fixed text when the string is 0).
struct ButtonSpec {
  int id;
  int string;
  const char* fixedText;
};
constexpr ButtonSpec kButtons[] = {
    {control::playlist::kStartButton, 0, "&Start"},
    {control::playlist::kSaveButton, 922, ""},
    {control::playlist::kCloseButton, 919, ""},
    {control::playlist::kHelpButton, 920, ""},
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
      boldFont_(playlistFont(900)) {}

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
  } else {
    window_->resize(stored.width, stored.height);  // the window system chooses the place
  }
  window_->show();
}

void PlaylistWindow::buildWindow() {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QStringLiteral("Playlist"));
  window_->setWindowTitle(QStringLiteral("Playlist"));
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
    const QString caption = spec.string != 0 ? pack_.text(spec.string, kCaptionCapacity) : QString::fromUtf8(spec.fixedText);
    auto* button = new QPushButton(caption, window_);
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
  auto* remove = new QShortcut(QKeySequence::Delete, list_);
  remove->setContext(Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &PlaylistWindow::deleteSelected);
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
  model_->setUnplayable(index, pack_.text(reason == Unplayable::NotInLibrary ? 2101 : 2100, 259));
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
  model_->removeEntries(rows);
}

void PlaylistWindow::closeByButton() {
  nextEntry_ = 0;
  mixer_.setAutomaticPlayback(false);
  if (window_ != nullptr) window_->close();
}

void PlaylistWindow::showHelp() { showHelpTopic(window_, helpFile_, kHelpContext); }

bool PlaylistWindow::save() {
  QFileDialog dialog(window_, QString(), QDir::current().filePath(QStringLiteral("Playlist")),
                     QStringLiteral("Mixtrel Playlist (*.mxp)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("mxp"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // saving over a playlist replaces it
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return saveTo(dialog.selectedFiles().constFirst());
}

bool PlaylistWindow::saveTo(const QString& fileName) const {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) paths.push_back(path(i));
  return PlaylistFile::write(QFile::encodeName(fileName).toStdString(), paths);
}

// --- mouse ----------------------------------------------------------------------------

bool PlaylistWindow::eventFilter(QObject* watched, QEvent* event) {
  if (window_ != nullptr && watched == window_) {
    if (event->type() == QEvent::Resize) layoutControls();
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
// nothing moves (false) when the selection already touches that end. nextEntry stays.
bool PlaylistWindow::moveSelection(int direction) {
  std::vector<int> rows = selectedIndices();
  if (rows.empty()) return false;
  if (direction < 0 && rows.front() == 0) return false;
  if (direction > 0 && rows.back() == count() - 1) return false;
  if (direction > 0) std::reverse(rows.begin(), rows.end());
  QItemSelectionModel* selection = list_->selectionModel();
  selection->clearSelection();
  for (int row : rows) model_->swapWithNext(direction < 0 ? row - 1 : row);
  for (int row : rows) selection->select(model_->index(row + direction), QItemSelectionModel::Select);
  return true;
}

void PlaylistWindow::showPopup(const QPoint& globalPos) {
  if (popup_ != nullptr) popup_->popup(globalPos);
}
