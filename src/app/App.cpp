// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "app/App.h"

#include "settings/LanguageSetting.h"
#include "settings/Leftovers.h"
#include "windows/main/MainWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "ui/lang/SystemLanguage.h"
#include "ui/CommandIds.h"
#include "ui/TextIds.h"
#include "ui/UiFont.h"
#include "ui/help/Help.h"
#include "ui/lang/PackLocale.h"
#include "ui/lang/RuntimeFile.h"
#include "ui/lang/WriteMessages.h"
#include "audio/devices/OutputDevice.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "analysis/AnalysisLibrary.h"
#include "app/AppMixerLibrary.h"
#include "app/DeckSet.h"
#include "deck/DatabaseSongSource.h"
#include "windows/deck/PlayerWindow.h"
#include "windows/mixer/MixRecordPanel.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"
#include "windows/songlist/SongList.h"
#include "windows/songlist/SongListPrinter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

namespace {

constexpr const char* kInstanceName = "MXL.EXE";
constexpr int kNoticeTextCapacity = 254;
constexpr int kNoticeCaptionCapacity = 49;
constexpr int kTitleCapacity = 259;
constexpr int kSongCountCapacity = 49;
constexpr int kShownOfTotalCapacity = 100;
constexpr int kModalRetryMs = 50;

// Creates `name` in the working directory unless it exists as a folder; failures are
// ignored (the program runs on; saving a playlist there will report its own error).
void makeFolder(const QString& name) {
  if (!QFileInfo(name).isDir()) QDir().mkdir(name);
}

}  // namespace

App::App()
    : quitSignals_(std::make_unique<QuitSignals>([this] { requestQuit(); })),
      ini_(QDir::current().absoluteFilePath(QStringLiteral("mxl.ini")).toStdString()),
      prelisten_(std::make_unique<OutputDevice>()) {
  applyUiFont();  // one font in every window, dialog and menu, before the first of them
  const QString detected = defaultLanguagePack();
  // What a killed write left behind goes before anything reads the folder; only the
  // holder of the lock removes it, as another running instance may be writing it now.
  if (claimSingleInstance()) removeInterruptedWrites(QDir::currentPath().toStdString());
  makeFolder(QStringLiteral("Playlist"));
  makeFolder(QStringLiteral("Data"));
  if (ini_.isPresent()) {
    QString stored = QString::fromStdString(LanguageSetting(ini_).read());
    if (!isPlainFileName(stored)) stored = QString::fromLatin1(LanguageSetting::kDefaultPack);  // a path counts as missing
    pack_ = LanguagePack::load(stored);
    packLocale_ = std::make_unique<PackLocale>(pack_);
  } else {
    // First start: the language is on file before any window exists.
    pack_ = LanguagePack::load(detected);
    packLocale_ = std::make_unique<PackLocale>(pack_);  // the device dialog speaks it too
    LanguageSetting(ini_).write(detected.toStdString());
    runDeviceDialog(nullptr);
  }
  database_ = std::make_unique<SongDatabase>("Data");
  mainView_ = std::make_unique<LibraryView>(*database_);
  mixerLibrary_ = std::make_unique<AppMixerLibrary>(*database_, *mainView_);
  mixer_ = std::make_unique<MixerDialog>(pack_, ini_, *mixerLibrary_);
  decks_ = std::make_unique<DeckSet>(pack_, ini_, mixer_->autoMixer(),
                                     [this](QWidget& deck) { return makeDeckSongSource(deck); });
  joinMixerToWindows();
  // Only the holder of the lock opens the analysis store: a second start, which ends at
  // once, must never set aside or rebuild the store a running instance is using.
  if (claimSingleInstance()) openAnalysis();
  helpFileName_ = resolveHelpFileName(pack_);
}

App::~App() {
  stopAnalysis();             // at once: the rows finished are stored, the rest is dropped
  delete mainWindow_.data();  // normally gone already: its close ended the event loop
  // Decks left without the main window (tests) go before the pack and the database, which
  // they use; each leaves the mixer as it goes.
  if (decks_) decks_->destroyAll();
  printer_.reset();           // holds the pack and reads the database
  packLocale_.reset();
  pack_ = LanguagePack();
  mainView_.reset();
  analysis_.reset();          // after the decks and the song list, which read it
  analysisPosts_.reset();
  database_.reset();
  libraryChecks_.reset();
  closeDevices();
  if (mixer_) mixer_->autoMixer().setQueue(nullptr);
  playlist_.reset();
  decks_.reset();
  mixer_.reset();
  mixerLibrary_.reset();
  devices_.clear();
  prelisten_.reset();
  // The lock goes last, so that a new instance never meets this one's open files.
  instance_.reset();
  quitSignals_.reset();
}

bool App::claimSingleInstance() {
  if (!instance_) instance_ = std::make_unique<SingleInstance>(SingleInstance::defaultLockPath(kInstanceName));
  return instance_->claim();
}

bool App::quitRequested() const { return quitRequested_; }

int App::run() {
  if (!mainWindow_) return 0;
  // The main window's end ends the event loop with 0. exit(), not quit(): Qt's quit first
  // asks every window to close, and a window that refuses (the mixer hides instead)
  // would cancel it.
  QObject::connect(mainWindow_.data(), &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
  return QApplication::exec();
}

// SIGINT/SIGTERM, on the UI thread: modal dialogs are ended one at a time (each returns
// to the code that ran it), then the main window closes as its close box would.
void App::requestQuit() {
  quitRequested_ = true;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    QTimer::singleShot(kModalRetryMs, quitSignals_.get(), [this] { requestQuit(); });
    return;
  }
  if (mainWindow_) mainWindow_->close();
}

// The mixer reaches the decks and the playlist window only through its interfaces; App,
// which knows every window, joins them: the playlist the mixer plays, and the song list
// that follows a round of picks that put the library in path order.
void App::joinMixerToWindows() {
  mixerLibrary_->setOrderListener([this] {
    if (auto* list = qobject_cast<SongList*>(songList())) list->setRowCount(database().count());
  });
  playlist_ = std::make_unique<PlaylistWindow>(mixer_->autoMixer(), pack_, ini_);
  mixer_->autoMixer().setQueue(playlist_.get());
  // The mixer's close box runs the mixer command, so the menu entry's check mark follows.
  mixer_->setCloseListener([this] { dispatch(command::kMixer); });
}

// A deck's load button takes the main view's current record and stores its cue points by
// path; a read-only library refuses them with the message that Data.sdb cannot be written.
std::unique_ptr<DeckSongSource> App::makeDeckSongSource(QWidget& deck) {
  auto source = std::make_unique<DatabaseSongSource>(*mainView_, *database_);
  // Called inside a deck transition, which holds the engine's lock: the message waits
  // for the event loop, and goes with the deck.
  source->setRefusalHandler([this, &deck] {
    QTimer::singleShot(0, &deck, [this, &deck] {
      if (database_) showNotWritable(&deck, pack_, QString::fromStdString(database_->databasePath()));
    });
  });
  return source;
}

IniFile& App::ini() { return ini_; }
const LanguagePack& App::pack() const { return pack_; }
SongDatabase& App::database() { return *database_; }
LibraryView& App::mainView() { return *mainView_; }
MixerDialog& App::mixer() { return *mixer_; }
DeckSet& App::decks() { return *decks_; }
PlaylistWindow& App::playlist() { return *playlist_; }
QWidget* App::mainWindow() const { return mainWindow_; }
const QString& App::helpFileName() const { return helpFileName_; }
std::vector<std::unique_ptr<OutputDevice>>& App::devices() { return devices_; }
OutputDevice& App::prelistenDevice() { return *prelisten_; }
QMenuBar* App::menuBar() { return menuBar_; }
QWidget* App::songList() const { return songList_; }
const std::array<QLineEdit*, 4>& App::searchBoxes() const { return searchBoxes_; }

QAction* App::menuAction(int id) const {
  if (!menuBar_) return nullptr;
  const QString name = QString::number(id);
  for (QAction* action : menuBar_->findChildren<QAction*>())
    if (action->objectName() == name) return action;
  return nullptr;
}

void App::setTitleCount(int records) {
  if (!mainWindow_) return;
  const QString mark = database_ && database_->isReadOnly() ? readOnlyMark(pack_) : QString();
  mainWindow_->setWindowTitle(pack_.text(text::mainwindow::kTitle, kTitleCapacity) + QString::number(records) +
                              pack_.text(text::mainwindow::kSongCount, kSongCountCapacity) + mark);
}

void App::setTitleShown(int shown, int total, bool filtered) {
  if (!filtered) {
    setTitleCount(total);
    return;
  }
  if (!mainWindow_) return;
  const QString mark = database_ && database_->isReadOnly() ? readOnlyMark(pack_) : QString();
  mainWindow_->setWindowTitle(pack_.text(text::mainwindow::kTitle, kTitleCapacity) +
                              pack_.text(text::find::kShownOfTotal, kShownOfTotalCapacity)
                                  .arg(QString::number(shown), QString::number(total)) +
                              mark);
}

void App::showRestartNotice() {
  QMessageBox box(QMessageBox::Warning, pack_.text(text::kCaption, kNoticeCaptionCapacity),
                  pack_.text(text::mainwindow::kRestartNotice, kNoticeTextCapacity),
                  QMessageBox::Ok, mainWindow_);
  box.setObjectName(QStringLiteral("RestartNotice"));
  box.exec();
}
