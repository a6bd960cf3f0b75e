// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/main/LanguageDialog.h"

#include "ui/ControlIds.h"
#include "ui/help/Help.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/RuntimeFile.h"
#include "settings/LanguageSetting.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QShortcut>

#include <memory>

namespace {

using namespace control::language;
// Fills a combo box from a fixed table of languages, keeping those whose runtime file can be
// located, and stores the chosen one's file name in the ini file. The constructor fixes the ini
// path and the help file name; run() builds the dialog, has initialise() fill it and lets the OK
// button call save() before the dialog ends. The displayed name links list and table both when
// preselecting and when saving, so the names in the table must stay distinct.
constexpr int kHelpContext = 90;
constexpr int kChosenCapacity = 8;   // characters of the chosen text that count

}  // namespace

const std::array<LanguageDialog::Language, 5>& LanguageDialog::languages() {
  static const std::array<Language, 5> table = {{
      {u"English", "leng.dll"},
      {u"Deutsch", "lger.dll"},
      {u"Fran\u00e7ais", "lfra.dll"},
      {u"Italiano", "lita.dll"},
      {u"Espa\u00f1ol", "lesp.dll"},
  }};
  return table;
}

// The path is made absolute here, so a later change of the working directory does not move this
// object's ini file.
LanguageDialog::LanguageDialog(const LanguagePack& pack)
    : pack_(pack),
      ini_(QDir::current().absoluteFilePath(QStringLiteral("mxl.ini")).toStdString()),
      helpFileName_(resolveHelpFileName(pack)) {}

int LanguageDialog::run(QWidget* owner) {
  std::unique_ptr<QDialog> dialog(pack_.createDialog(QStringLiteral("LANGUAGEDLG"), owner));
  if (!dialog) return 0;
  initialise(dialog.get());
  QDialog* d = dialog.get();
  if (auto* ok = findControl<QAbstractButton>(d, kOk)) {
    if (auto* push = qobject_cast<QPushButton*>(ok)) push->setDefault(true);
    QObject::connect(ok, &QAbstractButton::clicked, d, [this, d] {
      save(d);
      d->done(1);
    });
  }
  if (auto* cancel = findControl<QAbstractButton>(d, kCancel)) QObject::connect(cancel, &QAbstractButton::clicked, d, [d] { d->done(0); });
  const QString helpFile = helpFileName_;
  auto showHelp = [d, helpFile] { showHelpTopic(d, helpFile, kHelpContext); };
  if (auto* help = findControl<QAbstractButton>(d, kHelp)) QObject::connect(help, &QAbstractButton::clicked, d, showHelp);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), d);
  QObject::connect(f1, &QShortcut::activated, d, showHelp);
  return d->exec() == 1 ? 1 : 0;
}

void LanguageDialog::initialise(QDialog* dialog) {
  auto* combo = findControl<QComboBox>(dialog, kLanguageList);
  if (!combo) return;
  combo->clear();
  for (const Language& language : languages())
    if (!locateRuntimeFile(QString::fromLatin1(language.file)).isEmpty())
      combo->addItem(QString::fromUtf16(language.displayName));
  const std::string current = ini_.isPresent() ? LanguageSetting(ini_).read() : "";
  // No entry stays selected when the ini file is absent or names no language of the table;
  // findText() also gives -1 for a language left out because its file was not located.
  combo->setCurrentIndex(-1);
  for (const Language& language : languages())
    if (current == language.file) combo->setCurrentIndex(combo->findText(QString::fromUtf16(language.displayName)));
}

void LanguageDialog::save(QDialog* dialog) {
  auto* combo = findControl<QComboBox>(dialog, kLanguageList);
  if (!combo) return;
  // "Français" and "Italiano" have exactly 8 characters. The cut text is compared with the full
  // name, so a longer name in the table would never match and never be written.
  const QString chosen = combo->currentText().left(kChosenCapacity);
  for (const Language& language : languages())
    if (chosen == QString::fromUtf16(language.displayName)) LanguageSetting(ini_).write(language.file);
}
