// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/scan/ScanDialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/Help.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/WriteMessages.h"
#include "library/SongDatabase.h"
#include "windows/scan/MultiSelectionKeys.h"
#include "library/scan/VolumeRoots.h"
#include "settings/ScanFolderSettings.h"

namespace {

using namespace control::scan;
constexpr int kHelpContext = 30;
constexpr int kPollMs = 40;
constexpr int kTextCapacity = 100;

// The text of each commit step, in the order of ScanSession::CommitStep.
constexpr int kStepTexts[] = {text::scan::kBuildingIndexes, text::scan::kSorting, text::scan::kWritingFiles};
static_assert(std::size(kStepTexts) == static_cast<std::size_t>(ScanSession::CommitStep::WriteFiles) + 1);

std::string localPath(const QString& path) { return path.toLocal8Bit().toStdString(); }
QString shownPath(const std::string& path) { return QString::fromLocal8Bit(path.data(), qsizetype(path.size())); }

constexpr int kLocaleCapacity = 15;
constexpr int kRootRole = Qt::UserRole;  // an item's root path, as bytes

// Qt's own folder dialog, which the pack's Qt catalogue translates.
QString chooseWithQt(QWidget* parent, const QString& title) {
  return QFileDialog::getExistingDirectory(parent, title, QDir::homePath(), QFileDialog::ShowDirsOnly);
}

}  // namespace

ScanDialog::ScanDialog(SongDatabase& database, const LanguagePack& pack)
    : database_(database), pack_(pack), helpFile_(resolveHelpFileName(pack)), session_(database) {
  roots_ = systemVolumes(localPath(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)),
                         localPath(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)));
  chooseFolder_ = &chooseWithQt;
  poller_.setInterval(kPollMs);
  connect(&poller_, &QTimer::timeout, this, &ScanDialog::poll);
}

ScanDialog::~ScanDialog() {
  if (scanner_) scanner_->cancel();
  joinWorker();
}

void ScanDialog::setVolumeRoots(std::vector<std::string> roots) {
  roots_.clear();
  for (std::string& root : roots) roots_.push_back({std::move(root), ""});
}

void ScanDialog::setVolumes(std::vector<VolumeRoot> roots) { roots_ = std::move(roots); }

void ScanDialog::setFolderSettings(IniFile* ini) { ini_ = ini; }

void ScanDialog::setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

int ScanDialog::run(QWidget* owner) {
  std::unique_ptr<QDialog> dialog(pack_.createDialog(QStringLiteral("SCANDLG"), owner));
  if (!dialog) return -1;
  return runDialog(dialog.get());
}

int ScanDialog::runDialog(QDialog* dialog) {
  dialog_ = dialog;
  status_ = findControl<QLabel>(dialog, kStatus);
  drives_ = findControl<QListWidget>(dialog, kDriveList);
  fillDriveList();
  if (QAbstractButton* scan = findControl<QAbstractButton>(dialog, kScanButton))
    connect(scan, &QAbstractButton::clicked, this, [this] { start(Action::Scan); });
  if (QAbstractButton* remove = findControl<QAbstractButton>(dialog, kRemoveButton))
    connect(remove, &QAbstractButton::clicked, this, [this] { start(Action::Remove); });
  if (QAbstractButton* add = findControl<QAbstractButton>(dialog, control::find::kAddFolderButton))
    connect(add, &QAbstractButton::clicked, this, &ScanDialog::addFolder);
  if (QAbstractButton* cancelButton = findControl<QAbstractButton>(dialog, kCancel))
    connect(cancelButton, &QAbstractButton::clicked, this, &ScanDialog::cancel);
  if (QAbstractButton* help = findControl<QAbstractButton>(dialog, kHelp))
    connect(help, &QAbstractButton::clicked, this, &ScanDialog::showHelp);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, &ScanDialog::showHelp);

  // Modal to its owner (the main window and the windows it owns); the mixer, which has no
  // owner, stays usable while a long walk runs.
  if (dialog->parentWidget()) dialog->setWindowModality(Qt::WindowModal);
  dialog->exec();  // Escape and the close box end it as cancel does
  poller_.stop();
  if (scanner_) scanner_->cancel();
  joinWorker();
  return 0;
}

void ScanDialog::fillDriveList() {
  if (!drives_) return;
  drives_->clear();
  drives_->setSelectionMode(QAbstractItemView::MultiSelection);
  MultiSelectionKeys::install(drives_);  // type-ahead and arrows move, Space selects
  for (const VolumeRoot& root : roots_) addRoot(root, false);
  if (!ini_) return;
  for (const std::string& folder : ScanFolderSettings(*ini_).read()) {
    const bool listed = std::any_of(roots_.begin(), roots_.end(), [&](const VolumeRoot& r) { return r.path == folder; });
    if (!listed && isExistingFolder(folder)) addRoot({folder, ""}, false);
  }
}

void ScanDialog::addRoot(const VolumeRoot& root, bool selected) {
  QString text = shownPath(root.path);
  if (!root.label.empty()) text += QStringLiteral("  (") + shownPath(root.label) + QLatin1Char(')');
  auto* item = new QListWidgetItem(text, drives_);
  item->setData(kRootRole, QByteArray::fromStdString(root.path));
  item->setSelected(selected);
  if (selected) drives_->setCurrentItem(item, QItemSelectionModel::Select);
}

void ScanDialog::addFolder() {
  if (scanner_ || !drives_ || !chooseFolder_) return;
  const QString chosen = chooseFolder_(dialog_, pack_.text(text::find::kChooseFolder, kTextCapacity));
  if (chosen.isEmpty()) return;
  std::string path = localPath(QDir::cleanPath(chosen));
  if (path.empty() || !isExistingFolder(path)) return;
  for (int row = 0; row < drives_->count(); ++row) {
    QListWidgetItem* item = drives_->item(row);
    if (item->data(kRootRole).toByteArray().toStdString() != path) continue;
    item->setSelected(true);  // listed already: chosen for this scan
    drives_->setCurrentItem(item, QItemSelectionModel::Select);
    return;
  }
  if (ini_) ScanFolderSettings(*ini_).add(path);
  addRoot({path, ""}, true);
}

QString ScanDialog::number(std::size_t n) const {
  const QLocale locale(pack_.text(text::language::kLocaleName, kLocaleCapacity));
  return locale.toString(static_cast<qulonglong>(n));
}

void ScanDialog::start(Action action) {
  if (scanner_) return;  // one action per showing
  for (int id : {kScanButton, kRemoveButton, control::find::kAddFolderButton}) {
    if (QAbstractButton* b = findControl<QAbstractButton>(dialog_, id)) b->setEnabled(false);
  }
  if (drives_) drives_->setEnabled(false);
  action_ = action;
  scanner_ = std::make_unique<LibraryScanner>(database_, systemPseudoMounts());
  LibraryScanner* scanner = scanner_.get();
  finished_.store(false, std::memory_order_relaxed);
  if (action == Action::Scan) {
    std::vector<std::string> roots;
    if (drives_) {
      for (int row = 0; row < drives_->count(); ++row)  // list order, not selection order
        if (drives_->item(row)->isSelected()) roots.push_back(drives_->item(row)->data(kRootRole).toByteArray().toStdString());
    }
    // Crossing: the worker owns `roots` and writes found_ only; the UI reads found_ after join.
    worker_ = std::thread([this, scanner, roots = std::move(roots)] {
      found_ = scanner->scan(roots);
      finished_.store(true, std::memory_order_release);
      wakeUi();
    });
  } else {
    // Crossing: the worker owns a copy of the paths and writes missing_ only.
    worker_ = std::thread([this, scanner, paths = session_.workingPaths()] {
      missing_ = scanner->findMissing(paths);
      finished_.store(true, std::memory_order_release);
      wakeUi();
    });
  }
  poller_.start();
}

void ScanDialog::wakeUi() {
  // Worker thread: posts one poll() to the UI thread (posting never waits), so the commit
  // starts as soon as the walk ends instead of at the next tick. The object outlives the
  // worker (the destructor joins it); a poll still queued when it goes is dropped with it.
  QMetaObject::invokeMethod(this, &ScanDialog::poll, Qt::QueuedConnection);
}

void ScanDialog::poll() {
  if (!scanner_ || !poller_.isActive()) return;  // not started, or finished already
  showProgress();
  if (finished_.load(std::memory_order_acquire)) finish();
}

void ScanDialog::finish() {
  poller_.stop();
  joinWorker();
  if (scanner_->isCancelled()) return;
  if (action_ == Action::Scan)
    session_.addNewSongs(std::move(found_));
  else
    session_.removeEntries(missing_);
  commit();
  if (dialog_) dialog_->done(0);
}

void ScanDialog::commit() {
  const ScanSession::CommitResult result = session_.commit([this](ScanSession::CommitStep step) {
    showStatus(pack_.text(kStepTexts[static_cast<std::size_t>(step)], kTextCapacity), true);
  });
  if (result == ScanSession::CommitResult::WriteFailed)
    showWriteFailed(dialog_, pack_, database_.lastFailure(), QString::fromStdString(database_.databasePath()));
}

void ScanDialog::showProgress() {
  const LibraryScanner::Progress progress = scanner_->progress();
  const QString current = QString::fromLocal8Bit(progress.current.data(), qsizetype(progress.current.size()));
  QString counts;
  if (action_ == Action::Scan)
    counts = pack_.text(text::scan::kFolderCount, kTextCapacity)
                 .arg(number(progress.folders), number(progress.songs));
  else
    counts = pack_.text(text::scan::kTestedCount, kTextCapacity)
                 .arg(number(progress.tested), number(database_.workingListSize()));
  QString shown = current;
  if (status_) shown = status_->fontMetrics().elidedText(current, Qt::ElideMiddle, std::max(40, status_->width()));
  showStatus(shown + QLatin1Char('\n') + counts, false);
}

void ScanDialog::showStatus(const QString& text, bool paintNow) {
  if (text == shownStatus_) return;
  shownStatus_ = text;
  if (status_) {
    status_->setText(text);
    if (paintNow) status_->repaint();  // the commit holds the UI thread: show the step now
  }
  emit statusShown(text);
}

void ScanDialog::showHelp() { showHelpTopic(dialog_, helpFile_, kHelpContext); }

void ScanDialog::cancel() {
  if (scanner_) scanner_->cancel();  // the worker stops at its next entry; joined after the loop
  poller_.stop();
  if (dialog_) dialog_->done(0);
}

void ScanDialog::joinWorker() {
  if (worker_.joinable()) worker_.join();
}
