// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// App::createMainWindow: the main window's creation sequence, its menu and accelerators.
#include "app/App.h"

#include "windows/main/MainWindow.h"
#include "ui/TextIds.h"
#include "ui/WindowPlacement.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "settings/WindowSettings.h"
#include "windows/mixer/MixerDialog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {

constexpr int kFindPlaceholderCapacity = 100;

// Every command entry of `menu` and its submenus runs `run(id)`. Qt flips a checkable
// entry before it reports the trigger; the flip is undone so that the command decides
// the check mark (the mixer command, 131, reads it to know whether to show or hide the mixer).
template <typename Run>
void connectMenu(const QList<QAction*>& actions, QObject* context, const Run& run) {
  for (QAction* action : actions) {
    if (QMenu* sub = action->menu()) {
      connectMenu(sub->actions(), context, run);
      continue;
    }
    const int id = action->data().toInt();
    if (id <= 0) continue;
    QObject::connect(action, &QAction::triggered, context, [action, id, run](bool checked) {
      if (action->isCheckable()) action->setChecked(!checked);
      run(id);
    });
  }
}

}  // namespace

void App::createMainWindow() {
  // 1. Menu and accelerators (the windows' font is the application's, ui/UiFont.h).
  auto* window = new MainWindow(helpFileName_);
  mainWindow_ = window;
  QMenuBar* menu = pack_.createMenuBar(QStringLiteral("MAINMENU"), window);
  const QList<Accelerator> accelerators = pack_.accelerators(QStringLiteral("MAINACCELERATOR"));

  // 2. The stored place and size.
  window->setWindowTitle(QStringLiteral("Mixtrel  (Alpha 4)"));
  constexpr WindowPlace standard = MainWindowSettings::kDefaultPlace;
  const QRect stored = toRect(MainWindowSettings(ini_).place());
  placeWindow(window, reachableRect(stored, QSize(standard.width, standard.height), QSize(200, 120),
                                    QPoint(standard.left, standard.top)));

  // 3. Menu and search boxes. Accelerators work in every window of the program that is
  // not blocked by a modal dialog, as the main loop's accelerator table did.
  if (menu) {
    window->setMenuBar(menu);
    menuBar_ = menu;
    connectMenu(menu->actions(), window, [this](int id) { dispatch(id); });
  }
  for (const Accelerator& accelerator : accelerators) {
    auto* shortcut = new QShortcut(accelerator.key, window);
    shortcut->setContext(Qt::ApplicationShortcut);
    const int id = accelerator.command;
    QObject::connect(shortcut, &QShortcut::activated, window, [this, id] { dispatch(id); });
  }
  searchBoxes_ = window->createSearchBoxes();
  findBox_ = window->createFindBox(pack_.text(text::find::kPlaceholder, kFindPlaceholderCapacity));

  // 4. The database, the mixer window, the song list and the title.
  loadLibrary();
  mixer_->create();
  songList_ = createSongList(window->client(), searchBoxes_);
  window->setSongList(songList_);
  mainView_->setSortKey("Artist");
  setTitleCount(database_->count());

  // 5. to 7.
  window->show();
  loadConfiguration();
  if (database_->count() == 0 && startupGoesOn()) dispatch(command::kScanLibrary);
}
