// The program entry: App, the single instance, the main window, the event loop.
// "--home" (the desktop entry's start) first enters the Mixtrel folder (HomeFolder.h).
#include "app/App.h"
#include "settings/HomeFolder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--home") == 0 && !enterMixtrelHome()) return 1;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mixtrel"));
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's end ends the program
  // The system's own dialogs (open, save, print) and edit menus speak the system's
  // language, as they do on any desktop; the language pack covers the program's texts.
  QTranslator systemDialogs;
  if (systemDialogs.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&systemDialogs);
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
