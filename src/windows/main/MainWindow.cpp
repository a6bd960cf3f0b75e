// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/main/MainWindow.h"

#include <QStatusBar>

#include "ui/ControlIds.h"
#include "ui/help/Help.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QShortcut>
#include <QStatusBar>


namespace {

// The search boxes Artist, Songname, Genre and Year: they line up with the song list's
// columns and keep their place when the window is resized.
struct SearchBoxPlace {
  // Also the box's objectName, written as decimal text.
  int id;
  QRect rect;
};
// One free pixel separates the boxes: 181 + 180 + 1 = 362, and 362 + 71 + 1 = 434.
// createSearchBoxes() reads the entries by index, so their order is that of the array it returns.
constexpr SearchBoxPlace kSearchBoxes[] = {
    {control::mainwindow::kArtistSearch, QRect(0, 0, 180, 21)},
    {control::mainwindow::kSongNameSearch, QRect(181, 0, 180, 21)},
    {control::mainwindow::kGenreSearch, QRect(362, 0, 71, 21)},
    {control::mainwindow::kYearSearch, QRect(434, 0, 33, 21)},
};

constexpr int kSongListTop = 22;
constexpr int kFindBoxWidth = 180;  // in the menu bar's right corner
constexpr QRect kFindBoxWithoutMenu(468, 0, kFindBoxWidth, 21);  // right of the search boxes
constexpr int kHelpContext = 60;
const QColor kBackground(192, 192, 192);  // the light grey stock brush

}  // namespace

MainWindow::MainWindow(const QString& helpFileName) : helpFileName_(helpFileName) {
  setObjectName(QStringLiteral("MainWnd"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(false);
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("MainWndClient"));
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, kBackground);
  client_->setPalette(palette);
  // A child widget does not fill its own background by default; without this the palette's grey
  // would not be painted.
  client_->setAutoFillBackground(true);
  // The client is watched, not the window, because its size also changes when the status line
  // appears or goes while the window keeps its size.
  client_->installEventFilter(this);
  setCentralWidget(client_);
}

QWidget* MainWindow::client() const { return client_; }

const std::array<QLineEdit*, 4>& MainWindow::createSearchBoxes() {
  for (std::size_t i = 0; i < searchBoxes_.size(); ++i) {
    auto* box = new QLineEdit(client_);
    box->setObjectName(QString::number(kSearchBoxes[i].id));
    box->setGeometry(kSearchBoxes[i].rect);
    box->setFocusPolicy(Qt::StrongFocus);
    searchBoxes_[i] = box;
  }
  return searchBoxes_;
}

QLineEdit* MainWindow::createFindBox(const QString& placeholder) {
  // menuWidget() is asked because menuBar() would create an empty bar where there is none, and the
  // box would then never land beside the search boxes.
  auto* bar = qobject_cast<QMenuBar*>(menuWidget());  // none without a pack's menu
  findBox_ = new QLineEdit(bar ? static_cast<QWidget*>(bar) : client_);
  findBox_->setObjectName(QString::number(control::find::kFindBox));
  findBox_->setPlaceholderText(placeholder);
  findBox_->setClearButtonEnabled(true);
  findBox_->setFocusPolicy(Qt::StrongFocus);
  findBox_->setFixedWidth(kFindBoxWidth);
  if (bar)
    bar->setCornerWidget(findBox_, Qt::TopRightCorner);
  else
    findBox_->setGeometry(kFindBoxWithoutMenu);
  auto* find = new QShortcut(QKeySequence::Find, this);
  // Works while this window is active, whichever of its children has the focus.
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    findBox_->setFocus(Qt::ShortcutFocusReason);
    findBox_->selectAll();
  });
  return findBox_;
}

// Null only ends the fitting: the former list is neither hidden nor deleted. A new list gets its
// place before it is shown, so it does not appear at another size first.
void MainWindow::setSongList(QWidget* songList) {
  songList_ = songList;
  if (!songList_) return;
  songList_->setFocusPolicy(Qt::StrongFocus);
  fitSongList();
  songList_->show();
}

void MainWindow::fitSongList() {
  if (!songList_) return;
  // A client 300 pixels high gives a list of 278; below 22 the height stays at 0 instead of
  // turning negative.
  songList_->setGeometry(0, kSongListTop, client_->width(), std::max(0, client_->height() - kSongListTop));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) fitSongList();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // F1 with a modifier, such as Shift+F1, goes on to QMainWindow, as do the other keys.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    showHelpTopic(this, helpFileName_, kHelpContext);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::setProgressText(const QString& text) {
  if (text.isEmpty()) {
    // Looks for an existing bar because statusBar() would create one just to hide it. Direct
    // children only, so a status bar inside an owned window is left alone.
    if (QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) bar->hide();
    return;
  }
  QStatusBar* bar = statusBar();   // made at the first progress
  bar->setObjectName(QStringLiteral("ProgressLine"));
  bar->setSizeGripEnabled(false);
  if (bar->currentMessage() != text) bar->showMessage(text);
  bar->show();
}
