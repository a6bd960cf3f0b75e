// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/help/Help.h"

#include "ui/TextIds.h"
#include "ui/help/HelpViewer.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/RuntimeFile.h"

#include <QPointer>

namespace {

constexpr int kHelpNameCapacity = 9;
constexpr int kMissingFileCapacity = 259;
const QLatin1String kDefaultHelpFile("mxl_e.hlp");

// The viewer of `owner`'s window, made on first use. A viewer is a window of the owner's
// top-level window, so it can be used while that window runs modally and goes with it;
// help without an owner gets one top-level viewer of its own.
HelpViewer* viewerFor(QWidget* owner) {
  static QPointer<HelpViewer> unowned;  // UI thread only
  QWidget* top = owner != nullptr ? owner->window() : nullptr;
  if (top == nullptr) {
    if (unowned.isNull()) {
      unowned = new HelpViewer;
      unowned->setAttribute(Qt::WA_DeleteOnClose);
    }
    return unowned;
  }
  if (auto* viewer = top->findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly)) return viewer;
  auto* viewer = new HelpViewer(top);
  viewer->setWindowFlag(Qt::Window);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  return viewer;
}

// The pack's message for a help file that cannot be read, taken by resolveHelpFileName,
// which every object that offers help calls with its pack first. UI thread only.
QString& missingFileText() {
  static QString text;
  return text;
}

HelpViewer* openViewer(QWidget* owner, const QString& helpFile) {
  HelpViewer* viewer = viewerFor(owner);
  viewer->setMissingFileText(missingFileText());
  viewer->open(helpFile);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}

}  // namespace

QString resolveHelpFileName(const LanguagePack& pack) {
  missingFileText() = pack.text(text::help::kFileMissing, kMissingFileCapacity);
  const QString name = pack.text(text::help::kFileName, kHelpNameCapacity);
  if (!locateRuntimeFile(name).isEmpty()) return name;
  return kDefaultHelpFile;
}

void showHelpTopic(QWidget* owner, const QString& helpFile, int context) {
  openViewer(owner, helpFile)->showTopic(context);
}

void showHelpContents(QWidget* owner, const QString& helpFile) { openViewer(owner, helpFile)->showContents(); }

void showHelpIndex(QWidget* owner, const QString& helpFile) { openViewer(owner, helpFile)->showIndex(); }
