// The program entry: App, the single instance, the main window, the event loop.
#include "app/App.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mixtrel"));
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's end ends the program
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
