// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// App::createMainWindow: the main window's creation sequence, its menu and accelerators.
#include "app/App.h"

#include "windows/main/MainWindow.h"
#include "ui/TextIds.h"
#include "ui/WindowPlacement.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "settings/DeckSettings.h"
#include "settings/DeskLayout.h"
#include "settings/WindowSettings.h"
#include "app/DeckSet.h"
#include "windows/playlist/PlaylistWindow.h"
#include "windows/mixer/MixerDialog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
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

// What a window manager's frame adds to a window's inner size, at most (title bar and
// borders): the plan reserves it around the mixer, which is placed by its inner size.
constexpr QSize kFrameAllowance(8, 32);

// The first start's plan on the primary screen's work area (settings/DeskLayout.h).
DeskPlan planDesk(int deckCount) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize mixer = MixerDialog::windowSize() + kFrameAllowance;
  return deskLayout({area.left(), area.top(), area.width(), area.height()}, deckCount, mixer.width(), mixer.height());
}

}  // namespace

// Every window whose section holds no place takes its place in one plan of the screen: the
// decks side by side at the top, the mixer and the playlist beside them, the main window
// the rest. A window with a stored place keeps it.
void App::planFirstPlaces() {
  const DeskPlan plan = planDesk(DeckSettings(ini_).count());
  std::vector<QRect> decks;
  for (const WindowPlace& deck : plan.decks) decks.push_back(toRect(deck));
  decks_->setFirstPlaces(std::move(decks));
  mixer_->setFirstPlace(QPoint(plan.mixer.left, plan.mixer.top));
  playlist_->setFirstPlace(toRect(plan.playlist));
  mainFirstPlace_ = toRect(plan.main);
}

void App::createMainWindow() {
  // 1. Menu and accelerators (the windows' font is the application's, ui/UiFont.h).
  auto* window = new MainWindow(helpFileName_);
  mainWindow_ = window;
  QMenuBar* menu = pack_.createMenuBar(QStringLiteral("MAINMENU"), window);
  const QList<Accelerator> accelerators = pack_.accelerators(QStringLiteral("MAINACCELERATOR"));

  // 2. The stored place and size.
  window->setWindowTitle(QStringLiteral("Mixtrel  (Alpha 4)"));
  planFirstPlaces();
  constexpr WindowPlace standard = MainWindowSettings::kDefaultPlace;
  const QRect stored = hasStoredPlace(ini_, "MainWnd") ? toRect(MainWindowSettings(ini_).place()) : mainFirstPlace_;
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
