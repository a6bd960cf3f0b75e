// The main window's command table: every menu entry, accelerator and program-sent
// command comes through App::dispatch.
#include "app/App.h"

#include "windows/main/AboutBox.h"
#include "windows/main/LanguageDialog.h"
#include "ui/help/Help.h"
#include "windows/mixer/MixRecordPanel.h"
#include "windows/mixer/MixerDialog.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace {

// The system print dialog with all pages chosen, no selection choice, collate on and one
// copy. Whatever the user picks, nothing is printed; the printer goes with the dialog.
void runPrintDialog(App& app) {
  QPrinter printer;
  printer.setPrintRange(QPrinter::AllPages);
  printer.setCollateCopies(true);
  printer.setCopyCount(1);
  QPrintDialog dialog(&printer, app.mainWindow());
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  dialog.exec();
}

void runLanguageDialog(App& app) {
  LanguageDialog dialog(app.pack());
  if (dialog.run(app.mainWindow()) == 1) app.showRestartNotice();
}

void runDevices(App& app) {
  if (app.runDeviceDialog(app.mainWindow()) == 1) app.showRestartNotice();
}

void closeMainWindow(App& app) {
  if (QWidget* window = app.mainWindow()) window->close();
}

struct Command {
  int first;  // a range of ids, first..last
  int last;
  void (*run)(App& app, int id);
};

// 103, 191-194 (the search boxes report to the song list themselves) and every other id
// do nothing.
constexpr Command kCommands[] = {
    {101, 101, [](App& app, int) { app.addDeck(); }},
    {102, 102, [](App& app, int) { app.runLibraryScan(); }},
    {104, 104, [](App& app, int) { app.openTagEditor(); }},
    {105, 106, [](App& app, int) { runPrintDialog(app); }},
    {107, 107, [](App& app, int) { closeMainWindow(app); }},
    {111, 111, [](App& app, int) { app.showPlaylistWindow(); }},
    {112, 112, [](App& app, int) { app.openPlaylist(); }},
    {121, 121, [](App& app, int) { runDevices(app); }},
    {122, 122, [](App& app, int) { runLanguageDialog(app); }},
    {131, 131, [](App& app, int) { app.toggleMixer(); }},
    {132, 132, [](App& app, int) { app.saveConfiguration(); }},
    {150, 150, [](App& app, int) { app.mixer().recording().toggle(); }},
    {141, 141, [](App& app, int) { showHelpContents(app.mainWindow(), app.helpFileName()); }},
    {142, 142, [](App& app, int) { showHelpIndex(app.mainWindow(), app.helpFileName()); }},
    {143, 143, [](App& app, int) { AboutBox::run(app.pack(), app.mainWindow()); }},
    {1001, 1001, [](App& app, int) { app.sendCurrentSong(); }},
    {1002, 1007, [](App& app, int id) { app.deckCommand(id); }},
};

}  // namespace

void App::dispatch(int id) {
  for (const Command& command : kCommands)
    if (id >= command.first && id <= command.last) {
      command.run(*this, id);
      return;
    }
}
