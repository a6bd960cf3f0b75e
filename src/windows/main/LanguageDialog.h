// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The language dialog ("LANGUAGEDLG" of the language pack): offers the packs that are
// present, in the order of the language table, preselects the one mxl.ini names, and on
// OK writes the chosen pack as [MainWnd] "Language". The pack in use does not change; the
// choice takes effect at the next start. Help (button 9, F1) shows topic 90.
//
// Controls (control::language): combo box 401, buttons 1 (OK), 2 (Cancel), 9 (Help).
// Threads: UI thread only. Lifetime: one object per showing (the language command, 122);
// the pack must outlive it.
#pragma once

#include "settings/IniFile.h"

#include <QString>

#include <array>

class LanguagePack;
class QDialog;
class QWidget;

class LanguageDialog {
 public:
  struct Language {
    const char16_t* displayName;  // shown in the combo box
    const char* file;             // the pack's file name, as mxl.ini holds it
  };
  // Every language of the program, in the order the dialog offers them.
  static const std::array<Language, 5>& languages();

  // Takes the configuration path (working directory + "/mxl.ini") and the help file name.
  explicit LanguageDialog(const LanguagePack& pack);

  // Runs the dialog modally, owned by `owner`: 1 after OK, 0 after Cancel or when the
  // pack has no "LANGUAGEDLG" template.
  int run(QWidget* owner);

 private:
  void initialise(QDialog* dialog);
  void save(QDialog* dialog);

  const LanguagePack& pack_;
  IniFile ini_;
  QString helpFileName_;
};
