// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The language of Qt's own texts and of the number formats follows the language pack,
// not the system's locale: while a PackLocale lives, the pack's copy of Qt's catalogue
// ("qt/qtbase.qm") is installed as a translator, so the file, print and message dialogs,
// the standard buttons (OK, Cancel, Help) and the edit menus of text fields speak the
// pack's language, and QLocale's default is the pack's language (string 3150, "de").
// English packs carry no catalogue: Qt's own texts are English.
//
// Threads: UI thread only, once the QCoreApplication exists; construction and
// destruction change process-wide state (the application's translators, QLocale's
// default). Several may live at once when they end in the reverse order of their start.
// Ownership: holds its own copy of the catalogue's bytes, so the pack may go first.
// Failure: an empty pack, a pack without string 3150 or an unreadable catalogue leaves
// that part as it was (Qt's English texts, the previous default locale).
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QTranslator>

class LanguagePack;

class PackLocale {
 public:
  // Installs the pack's catalogue and sets the default locale.
  explicit PackLocale(const LanguagePack& pack);
  // Removes the catalogue and gives back the default locale found at construction.
  ~PackLocale();
  PackLocale(const PackLocale&) = delete;
  PackLocale& operator=(const PackLocale&) = delete;

  // True while the pack's catalogue is installed.
  bool translatesQt() const;

 private:
  QByteArray catalogue_;  // the translator reads these bytes in place
  QTranslator translator_;
  QLocale previousLocale_;
  bool installed_ = false;
};
