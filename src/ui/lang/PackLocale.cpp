// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/PackLocale.h"

#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"

#include <QCoreApplication>

namespace {

// Applies a language pack to Qt's process-wide state for the lifetime of one object: the
// constructor sets the default locale, then tries to install the translator, and the destructor
// undoes both.
constexpr int kLocaleCapacity = 15;

}  // namespace

PackLocale::PackLocale(const LanguagePack& pack) {
  const QString name = pack.text(text::language::kLocaleName, kLocaleCapacity);
  if (!name.isEmpty()) QLocale::setDefault(QLocale(name));
  // A deep copy: QTranslator keeps pointing into the bytes it was given.
  const QByteArray catalogue = pack.qtCatalogue();
  catalogue_ = QByteArray(catalogue.constData(), catalogue.size());
  if (!catalogue_.isEmpty() &&
      translator_.load(reinterpret_cast<const uchar*>(catalogue_.constData()), int(catalogue_.size())))
    installed_ = QCoreApplication::installTranslator(&translator_);
}

PackLocale::~PackLocale() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
  // previousLocale_ was default-constructed before the constructor's body ran, so it holds the
  // default from before setDefault.
  QLocale::setDefault(previousLocale_);
}

bool PackLocale::translatesQt() const { return installed_; }
