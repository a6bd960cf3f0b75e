// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The main window's command table: every menu entry, accelerator and program-sent
// command comes through App::dispatch.
#include "app/App.h"

#include "windows/main/AboutBox.h"
#include "windows/main/LanguageDialog.h"
#include "ui/help/Help.h"
#include "windows/mixer/MixRecordPanel.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/songlist/SongListPrinter.h"

#include <QWidget>

// Turns a command id into a call on App: dispatch searches kCommands and runs the handler of the
// row whose range holds the id. Handlers keep no state of their own and reach everything through
// the App they are given. Printing and print setup share one SongListPrinter, made at the first
// request for either and kept in printer_.
SongListPrinter& App::songListPrinter() {
  if (!printer_) printer_ = std::make_unique<SongListPrinter>(mainView(), pack());
  return *printer_;
}

namespace {

// Only a result of 1 from the dialog brings up the restart notice; any other result ends the
// command silently.
void runLanguageDialog(App& app) {
  LanguageDialog dialog(app.pack());
  if (dialog.run(app.mainWindow()) == 1) app.showRestartNotice();
}

void runDevices(App& app) {
  if (app.runDeviceDialog(app.mainWindow()) == 1) app.showRestartNotice();
}

// Exit goes through QWidget::close, so the window gets its close event and can still refuse;
// without a main window nothing happens.
void closeMainWindow(App& app) {
  if (QWidget* window = app.mainWindow()) window->close();
}

struct Command {
  int first;  // a range of ids, first..last
  int last;
  // A plain function pointer, so the table's lambdas cannot capture anything.
  void (*run)(App& app, int id);
};

// 103, the search boxes' numbers (they report to the song list themselves) and every
// other id do nothing.
using namespace command;
// Rows spanning several ids depend on the numbering in `command`: an id added inside such a span
// goes to that row's handler. deckCommand also tells left from right partly by order, with ids up
// to kCueLeftDeck counting as left.
constexpr Command kCommands[] = {
    {kAddDeck, kAddDeck, [](App& app, int) { app.addDeck(); }},
    {kScanLibrary, kScanLibrary, [](App& app, int) { app.runLibraryScan(); }},
    {kEditTags, kEditTags, [](App& app, int) { app.openTagEditor(); }},
    {kPrint, kPrint, [](App& app, int) { app.songListPrinter().runPrintDialog(app.mainWindow()); }},
    {kPrintSetup, kPrintSetup, [](App& app, int) { app.songListPrinter().runSetupDialog(app.mainWindow()); }},
    {kExit, kExit, [](App& app, int) { closeMainWindow(app); }},
    {kShowPlaylist, kShowPlaylist, [](App& app, int) { app.showPlaylistWindow(); }},
    {kOpenPlaylist, kOpenPlaylist, [](App& app, int) { app.openPlaylist(); }},
    {kSoundDevices, kSoundDevices, [](App& app, int) { runDevices(app); }},
    {kLanguage, kLanguage, [](App& app, int) { runLanguageDialog(app); }},
    {kMixer, kMixer, [](App& app, int) { app.toggleMixer(); }},
    {kSaveConfiguration, kSaveConfiguration, [](App& app, int) { app.saveConfiguration(); }},
    {kRecordMix, kRecordMix, [](App& app, int) { app.mixer().recording().toggle(); }},
    {kLengthColumn, kBpmColumn, [](App& app, int id) { app.toggleSongColumn(id); }},
    {kHelpContents, kHelpContents, [](App& app, int) { showHelpContents(app.mainWindow(), app.helpFileName()); }},
    {kHelpIndex, kHelpIndex, [](App& app, int) { showHelpIndex(app.mainWindow(), app.helpFileName()); }},
    {kAbout, kAbout, [](App& app, int) { AboutBox::run(app.pack(), app.mainWindow()); }},
    {kSendSong, kSendSong, [](App& app, int) { app.sendCurrentSong(); }},
    {kLoadLeftDeck, kSyncRightDeck, [](App& app, int id) { app.deckCommand(id); }},
    {kKeyLockLeftDeck, kKeyLockRightDeck, [](App& app, int id) { app.deckCommand(id); }},
};

}  // namespace

void App::dispatch(int id) {
  for (const Command& command : kCommands)
    if (id >= command.first && id <= command.last) {
      // The id is passed on for the range rows: 162 matches the column row, 161 to 163, and
      // toggleSongColumn finds its column by it.
      command.run(*this, id);
      return;
    }
}
