// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The program entry: App, the single instance, the main window, the event loop.
// "--home" (the desktop entry's start) first enters the Mixtrel folder (HomeFolder.h).
#include "app/App.h"
#include "settings/HomeFolder.h"

#include <QApplication>

#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--home") == 0 && !enterMixtrelHome()) return 1;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mixtrel"));
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's end ends the program
  // Qt's own dialogs (open, save, print, message boxes) speak the language pack's
  // language, not the system's: App installs the pack's copy of Qt's catalogue.
  int code = 0;
  {
    App app;
    if (app.claimSingleInstance() && !app.quitRequested()) {
      app.createMainWindow();
      code = app.run();
    }
  }
  return code;
}
