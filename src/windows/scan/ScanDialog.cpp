// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/scan/ScanDialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStandardPaths>

#include <iterator>

#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/Help.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/WriteMessages.h"
#include "library/SongDatabase.h"
#include "windows/scan/MultiSelectionKeys.h"
#include "library/scan/VolumeRoots.h"

namespace {

using namespace control::scan;
constexpr int kHelpContext = 30;
constexpr int kPollMs = 40;
constexpr int kTextCapacity = 100;

// The text of each commit step, in the order of ScanSession::CommitStep.
constexpr int kStepTexts[] = {text::scan::kBuildingIndexes, text::scan::kSorting, text::scan::kWritingFiles};
static_assert(std::size(kStepTexts) == static_cast<std::size_t>(ScanSession::CommitStep::WriteFiles) + 1);

std::string localPath(const QString& path) { return path.toLocal8Bit().toStdString(); }

}  // namespace

ScanDialog::ScanDialog(SongDatabase& database, const LanguagePack& pack)
    : database_(database), pack_(pack), helpFile_(resolveHelpFileName(pack)), session_(database) {
  roots_ = systemVolumeRoots(localPath(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)),
                             localPath(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)));
  poller_.setInterval(kPollMs);
  connect(&poller_, &QTimer::timeout, this, &ScanDialog::poll);
}

ScanDialog::~ScanDialog() {
  if (scanner_) scanner_->cancel();
  joinWorker();
}

void ScanDialog::setVolumeRoots(std::vector<std::string> roots) { roots_ = std::move(roots); }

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
  for (const std::string& root : roots_) drives_->addItem(QString::fromLocal8Bit(root.data(), qsizetype(root.size())));
}

void ScanDialog::start(Action action) {
  if (scanner_) return;  // one action per showing
  for (int id : {kScanButton, kRemoveButton}) {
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
        if (drives_->item(row)->isSelected()) roots.push_back(localPath(drives_->item(row)->text()));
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
                 .arg(QString::number(progress.folders), QString::number(progress.songs));
  else
    counts = pack_.text(text::scan::kTestedCount, kTextCapacity)
                 .arg(QString::number(progress.tested), QString::number(database_.workingListSize()));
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
