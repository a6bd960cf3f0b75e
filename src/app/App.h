// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The application object: lives from the start of the program to its end, owns the
// language pack, mxl.ini, the song database and its main view, the mixer and its library,
// the deck set, the playlist window, the sound devices, the single-instance lock and the
// main window, and tears them down in a fixed order.
//
// Start-up (the program entry, app/main.cpp):
//   App app;                      // the lock tried, leftovers of interrupted writes
//                                 // removed (Leftovers.h), default language, folders,
//                                 // first start, database and main view, the mixer's
//                                 // library, mixer object, deck set, playlist object,
//                                 // help file name
//   if (!app.claimSingleInstance()) return 0;   // a second instance stops here
//   app.createMainWindow();       // the main window, database load, devices and decks
//   return app.run();             // the event loop until the main window is gone
// ~App: the main window if it is still there (tests; the decks go with it), the decks
// still there, the song list's printer, then the language pack (Qt's catalogue from it
// first), the main view, the database, the devices (closeDevices: pre-listening device,
// then the list), the playlist, the deck set, the mixer and its library, the device list,
// in that order; the single-instance lock last, so a new instance never meets this one's
// open files.
// Signals: SIGINT and SIGTERM end modal dialogs one by one and then close the main window,
// as its close box does (exit code 0).
//
// Threads: UI thread only (every member). Nothing here is touched by the audio or deck
// timer threads; deck timers reach the UI only through the decks' refresh tick
// (DeckRefreshTick).
//
// Hooks: the members under "hooks" are defined in the files of the subsystems that own
// the work (AppDecks.cpp, AppLibrary.cpp, AppPlaylist.cpp, AppDevices.cpp); App calls
// them from start-up and from its command table (AppCommands.cpp).
#pragma once

#include "audio/SongLevels.h"
#include "settings/IniFile.h"
#include "ui/CommandIds.h"
#include "ui/lang/LanguagePack.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class AnalysisLibrary;
class AppMixerLibrary;
class DeckSet;
class DeckSongSource;
class MainWindow;
class MixerDialog;
class PlaylistWindow;
class OutputDevice;
class PackLocale;
class QAction;
class QTimer;
class QLineEdit;
class QMenuBar;
class QWidget;
class QuitSignals;
class LibraryView;
class SingleInstance;
class SongDatabase;
class SongListPrinter;

class App {
 public:
  // Start-up steps 1 to 6: default language, mxl.ini path, the single-instance lock tried
  // and, when this process got it, the temporaries of interrupted writes removed (before
  // anything reads the folder), folders "Playlist" and "Data",
  // first start (writes [MainWnd] "Language" and runs the device dialog without owner)
  // or the stored language (its pack installs Qt's catalogue and the default locale
  // for the App's lifetime, PackLocale.h), the SongDatabase and its main LibraryView, the
  // mixer's library (AppMixerLibrary), the MixerDialog object, the DeckSet, the
  // PlaylistWindow object, the help file name. Pre: a QApplication exists; the working
  // directory is the program's home.
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The single instance: true when this process now holds the lock "MXL.EXE" (kept until
  // ~App); false when another instance holds it.
  bool claimSingleInstance();

  // True when SIGINT or SIGTERM arrived before the main window existed: the entry then
  // skips the main window and exits with 0.
  bool quitRequested() const;

  // The main window with menu, accelerators, search boxes, database load, mixer window,
  // song list, title; shown; then loadConfiguration(); an empty library runs the scan command
  // (command::kScanLibrary, 102).
  // Called once, after claimSingleInstance().
  void createMainWindow();

  // The event loop until the main window has been destroyed; returns its exit code (0).
  // Returns 0 at once when the main window is already gone (a quit during start-up).
  int run();

  // Runs command `id` of the main window's command table (menus, accelerators and the
  // program itself all come here; the ids are those of ui/CommandIds.h). For a checkable
  // menu entry (the mixer command, 131) the check mark is as it was before the command:
  // the command decides it. Unknown ids do nothing.
  void dispatch(int id);

  // Accessors. References stay valid for App's lifetime; mainWindow(), menuBar() and
  // songList() are nullptr before createMainWindow() and after the main window is gone.
  IniFile& ini();
  const LanguagePack& pack() const;
  SongDatabase& database();
  // The main window's view of the library: the song list's order, current record and
  // finds, which the tag editor, the printer, the decks' load and the mixer's picks share.
  LibraryView& mainView();
  MixerDialog& mixer();
  // The decks: created, counted, named, saved and destroyed there (DeckSet.h).
  DeckSet& decks();
  // The playlist window object (no window until it is opened); the mixer plays from it.
  PlaylistWindow& playlist();
  QWidget* mainWindow() const;
  const QString& helpFileName() const;
  std::vector<std::unique_ptr<OutputDevice>>& devices();
  OutputDevice& prelistenDevice();
  QMenuBar* menuBar();
  QWidget* songList() const;
  const std::array<QLineEdit*, 4>& searchBoxes() const;
  // The printer of "Print..." and "Print setup..." (the print and print-setup commands,
  // 105 and 106), made at its first use and kept, so that both work on one printer.
  SongListPrinter& songListPrinter();

  // The main menu's entry `id` (objectName = decimal id); nullptr without menu or entry.
  QAction* menuAction(int id) const;

  // Sets the main window's title to text 900 followed by `records` and text 3100 (" Songs"),
  // and the read-only mark (text 2302) when the library cannot be written. After a scan
  // too: text 900 is "Mixtrel (Alpha 4) " in every pack, the title a scan writes.
  void setTitleCount(int records);
  // While the find box filters: text 900 followed by text 3400 ("12 of 173 songs") and the
  // read-only mark; otherwise setTitleCount(total).
  void setTitleShown(int shown, int total, bool filtered);

  // The notice after the device or language dialog: warning box owned by the main
  // window, text 901, caption 902 of the pack, one OK button. Modal.
  void showRestartNotice();

  // ---- hooks, each defined in its owner's file ----
  // AppDecks.cpp: devices and decks at start-up, the add-deck command (101), the save
  // command (132) and the deck commands (load, play and CUE of each side, 1002-1007, and
  // key lock of each side, 1020 and 1021). At
  // most 32 decks, and in the device-per-deck mode no more devices than the system lists;
  // a quit signal or the main window's close during the start-up ends it (startupGoesOn).
  void loadConfiguration();
  bool startupGoesOn();
  void addDeck();
  void saveConfiguration();
  void deckCommand(int id);
  // AppLibrary.cpp: the song list placed at (0,22) and resized with the client area;
  // library scan (102), tag editor (104), sending the current song (the send-song
  // command, 1001).
  QWidget* createSongList(QWidget* parent, const std::array<QLineEdit*, 4>& searchBoxes);
  // A read-only library (SongDatabase::isReadOnly) refuses the scan and the tag editor
  // with the message that Data.sdb cannot be written, before anything starts.
  void runLibraryScan();
  void openTagEditor();
  void refuseLibraryWrite();
  void sendCurrentSong();
  // The library's start-up: the files mapped and shown at once (SongDatabase::
  // loadInBackground), the checks on other threads; their end is handed to the UI thread,
  // which applies the outcome and, when it changed the rows, redraws the song list.
  void loadLibrary();
  void libraryChecked();

  // AppAnalysis.cpp: the song-analysis store and its pool, the decks' levels at load and
  // the main window's progress line.
  void openAnalysis();
  void analyseLibrary();
  void analysisReady();
  void showAnalysisProgress();
  SongLevels songLevels(const std::string& path);
  void stopAnalysis();
  // AppPlaylist.cpp: playlist window (111), open a playlist (112), the mixer command (131).
  void showPlaylistWindow();
  void openPlaylist();
  void toggleMixer();
  void toggleSongColumn(int id);  // the View menu's column commands, 161 to 163
  bool saveSongColumns();         // [SongList] of mxl.ini, in the save command; false: a write failed
  // AppMainWindow.cpp: hands the first start's places to the windows without a stored one.
  void planFirstPlaces();
  // AppDevices.cpp: the device dialog (first start: owner nullptr; the sound-devices
  // command, 121); returns 1 when confirmed, 0 when cancelled. closeDevices(): the
  // pre-listening device, then every device of the list in list order (shutdown).
  // watchSoundDevices(): the sound notice in the main window's title (SoundNotice),
  // after the devices were opened.
  int runDeviceDialog(QWidget* owner);
  void closeDevices();
  void watchSoundDevices();

 private:
  void requestQuit();
  std::unique_ptr<DeckSongSource> makeDeckSongSource(QWidget& deck);
  void joinMixerToWindows();

  std::unique_ptr<QuitSignals> quitSignals_;
  bool quitRequested_ = false;
  IniFile ini_;
  LanguagePack pack_;
  std::unique_ptr<PackLocale> packLocale_;  // Qt's own texts and number formats follow pack_
  std::unique_ptr<SongDatabase> database_;
  std::unique_ptr<LibraryView> mainView_;  // reads database_; goes before it
  // Receives the library checks' end on the UI thread; goes right after database_ (which
  // waits for the checks), so a call still queued for it is dropped with it.
  std::unique_ptr<QObject> libraryChecks_;
  // The analyses: the store, the pool and the lookup the decks and the song list read.
  // Outlives every deck and the song list (their listeners leave it as they go).
  std::unique_ptr<AnalysisLibrary> analysis_;
  std::unique_ptr<QObject> analysisPosts_;   // the UI-thread context the pool posts to
  QTimer* analysisProgress_ = nullptr;       // child of analysisPosts_
  std::unique_ptr<AppMixerLibrary> mixerLibrary_;   // the store and main view, for the mixer
  std::unique_ptr<MixerDialog> mixer_;
  std::unique_ptr<DeckSet> decks_;
  QRect mainFirstPlace_;  // the main window's place in the first start's plan
  std::unique_ptr<PlaylistWindow> playlist_;
  std::vector<std::unique_ptr<OutputDevice>> devices_;
  std::unique_ptr<OutputDevice> prelisten_;
  QString helpFileName_;
  std::unique_ptr<SingleInstance> instance_;
  QPointer<MainWindow> mainWindow_;
  QPointer<QMenuBar> menuBar_;
  std::array<QLineEdit*, 4> searchBoxes_{};
  QLineEdit* findBox_ = nullptr;  // the main window's find box (owned by the main window)
  QPointer<QWidget> songList_;
  std::unique_ptr<SongListPrinter> printer_;
};
