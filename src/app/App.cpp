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
#include "mixer/MixerDeck.h"
#include "deck/DeckController.h"
#include "windows/deck/PlayerWindow.h"
#include "windows/mixer/MixRecordPanel.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"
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
  mixer_ = std::make_unique<MixerDialog>(pack_, ini_, *database_, *mainView_);
  joinMixerToWindows();
  helpFileName_ = resolveHelpFileName(pack_);
}

App::~App() {
  delete mainWindow_.data();  // normally gone already: its close ended the event loop
  printer_.reset();           // holds the pack and reads the database
  packLocale_.reset();
  pack_ = LanguagePack();
  mainView_.reset();
  database_.reset();
  libraryChecks_.reset();
  destroyRemainingDecks();
  closeDevices();
  if (mixer_) mixer_->autoMixer().setQueue(nullptr);
  playlist_.reset();
  mixer_.reset();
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

// The mixer reaches the deck windows and the playlist window only through its
// interfaces; App, which knows every window, joins them: the deck window behind a mixer
// deck, its controller for the recording's tracklist, and the playlist the mixer plays.
void App::joinMixerToWindows() {
  mixer_->setPlayerLookup(&PlayerWindow::of);
  mixer_->recording().setControllerLookup([](MixerDeck& deck) -> DeckController* {
    PlayerWindow* window = PlayerWindow::of(&deck);
    return window != nullptr ? &window->controller() : nullptr;
  });
  playlist_ = std::make_unique<PlaylistWindow>(mixer_->autoMixer(), pack_, ini_);
  mixer_->autoMixer().setQueue(playlist_.get());
  // The mixer's close box runs the mixer command, so the menu entry's check mark follows.
  mixer_->setCloseListener([this] { dispatch(command::kMixer); });
}

void App::destroyRemainingDecks() {
  // Each deck unregisters itself from the mixer when it is destroyed.
  while (mixer_ && mixer_->deckCount() > 0) {
    MixerDeck* deck = mixer_->deckAt(0);
    if (!deck) break;
    delete deck;
  }
}

IniFile& App::ini() { return ini_; }
const LanguagePack& App::pack() const { return pack_; }
SongDatabase& App::database() { return *database_; }
LibraryView& App::mainView() { return *mainView_; }
MixerDialog& App::mixer() { return *mixer_; }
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

void App::showRestartNotice() {
  QMessageBox box(QMessageBox::Warning, pack_.text(text::kCaption, kNoticeCaptionCapacity),
                  pack_.text(text::mainwindow::kRestartNotice, kNoticeTextCapacity),
                  QMessageBox::Ok, mainWindow_);
  box.setObjectName(QStringLiteral("RestartNotice"));
  box.exec();
}
