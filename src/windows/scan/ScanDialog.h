// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The scan dialog ("SCANDLG" of the language pack): the volume roots in list 703 (each
// mounted disk, removable medium and network share with its label, the home and music
// folders, then the folders the user added), scan of the selected roots (701) or removal
// of the songs whose file is gone (702), each ending in the commit and closing the dialog;
// "Add folder..." (705) chooses any folder, adds it to the list selected and keeps it in
// mxl.ini ([Scan], ScanFolderSettings) for the next scans; cancel (2, Escape, the close
// box) closes without committing, also while the walk runs; help (9, F1) shows topic 30.
// Status 704 shows the folder or song being worked on with running counts in the pack's
// number format (texts 3110, 3111: "412 folders, 3,210 songs"), then the commit steps (3107 "Building indexes", 3108 "Sorting", 3109
// "Writing files" in English). A commit that cannot be written is told with the file and
// the pack's reason (showWriteFailed).
//
// Threads and the crossing between them:
//  - Everything here runs on the UI thread, except the walk (LibraryScanner::scan) and the
//    removal test (LibraryScanner::findMissing), which run on one worker thread started by
//    701 or 702. The worker gets copies of what it needs (the roots, the working list's
//    paths) and reads only the database's containsPath(), which the database allows while
//    the UI thread keeps to its reads: the dialog is modal to the main window, so no command
//    that writes the library can run; the decks and the mixer keep playing meanwhile, and
//    the mixer (which has no owner) stays usable, its automatic playback included.
//  - The worker never waits for the UI thread: a UI timer reads the scanner's progress
//    (copied under its mutex) and the worker's atomic "finished" flag (release/acquire);
//    when it has set the flag, the worker posts one queued poll() (wakeUi), so the UI thread
//    need not wait for the next tick. Once finished, the UI thread joins the worker and
//    only then takes the result, changes the working list and commits. The commit runs on
//    the UI thread (its sorts and file writes on threads of the database's own, joined
//    before it returns: SongDatabase.h).
//  - Cancel (button 2, Escape, the close box) sets the scanner's atomic cancel flag; the
//    dialog closes at once and the worker is joined after the dialog's loop has ended (it
//    stops at its next directory entry); nothing is committed.
// Ownership: the database and the pack are not owned and must outlive the object. The
// object lives for one showing: the working list is prepared by the constructor.
// The scan works on the records in path order (record numbers) and touches no view: the
// main window's order and current record stay as they are.

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/lang/LanguagePack.h"
#include "library/SongRecord.h"
#include "library/scan/LibraryScanner.h"
#include "library/scan/ScanSession.h"
#include "library/scan/VolumeRoots.h"

class IniFile;

class SongDatabase;

class ScanDialog : public QObject {
  Q_OBJECT

 public:
  // Copies every record into the database's working list and resolves the help file name.
  ScanDialog(SongDatabase& database, const LanguagePack& pack);
  // Cancels and joins a worker that still runs.
  ~ScanDialog() override;

  // The roots list 703 offers; by default the mount points of real file systems plus the
  // home and music folders with their labels (systemVolumes, VolumeRoots.h). Call before
  // run(); setVolumeRoots gives roots without labels.
  void setVolumeRoots(std::vector<std::string> roots);
  void setVolumes(std::vector<VolumeRoot> roots);
  // Where the added folders are kept (not owned; it must outlive the dialog; null: kept
  // for this showing only). The folders it holds that exist join the list after the
  // volumes, in the order added. Call before run().
  void setFolderSettings(IniFile* ini);
  // How "Add folder..." asks for a folder: the chosen folder's path, or "" when the user
  // cancelled. By default Qt's folder dialog, owned by `parent`, with `title` (text 3403).
  using FolderChooser = std::function<QString(QWidget* parent, const QString& title)>;
  void setFolderChooser(FolderChooser chooser);

  // Runs "SCANDLG" modally, owned by owner. Returns 0 when the dialog closed, -1 when the
  // pack has no such dialog (nothing happens then).
  int run(QWidget* owner);
  // The same on a dialog made elsewhere (controls found by their decimal objectName).
  // The caller keeps the dialog.
  int runDialog(QDialog* dialog);

 signals:
  // Every text shown in status 704, as it is shown (live progress and commit steps).
  void statusShown(const QString& text);

 private:
  enum class Action { Scan, Remove };

  void fillDriveList();
  void addRoot(const VolumeRoot& root, bool selected);
  void addFolder();
  QString number(std::size_t n) const;
  void start(Action action);
  void poll();
  void wakeUi();  // worker thread
  void finish();
  void commit();
  void showStatus(const QString& text, bool paintNow);
  void showProgress();
  void showHelp();
  void cancel();
  void joinWorker();

  SongDatabase& database_;
  LanguagePack pack_;
  QString helpFile_;
  ScanSession session_;
  std::vector<VolumeRoot> roots_;
  IniFile* ini_ = nullptr;
  FolderChooser chooseFolder_;
  QPointer<QDialog> dialog_;
  QPointer<QLabel> status_;
  QPointer<QListWidget> drives_;
  QString shownStatus_;
  QTimer poller_;
  Action action_ = Action::Scan;
  std::unique_ptr<LibraryScanner> scanner_;
  std::thread worker_;
  std::atomic<bool> finished_{false};
  std::vector<SongRecord> found_;          // written by the worker; read after join
  std::vector<std::size_t> missing_;       // written by the worker; read after join
};
