// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/main/AboutBox.h"

#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"

#include <QAbstractButton>
#include <QDialog>

#include <memory>

// Builds the pack's dialog, lets both buttons close it and blocks in exec() until then; the
// unique_ptr deletes it afterwards, and 0 comes back whether or not the pack had a template.
int AboutBox::run(const LanguagePack& pack, QWidget* owner) {
  std::unique_ptr<QDialog> dialog(pack.createDialog(QStringLiteral("AboutBox"), owner));
  if (!dialog) return 0;
  QDialog* d = dialog.get();
  for (int id : {control::about::kOk, control::about::kCancel})
    if (auto* button = findControl<QAbstractButton>(d, id))
      QObject::connect(button, &QAbstractButton::clicked, d, [d] { d->done(0); });
  d->exec();
  return 0;
}
