// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The five language packs the build makes, with what each must name; the dialog
// templates every pack holds.
#pragma once

#include <QString>

struct PackRow {
  const char* language;  // display name, the row's tag
  const char* file;
  const char* helpFile;  // string 921
  const char* cancel;    // string 919, to see the texts are this language's own
};

inline constexpr PackRow kPacks[] = {
    {"English", "leng.dll", "mxl_e.hlp", "Cancel"},
    {"Deutsch", "lger.dll", "mxl_g.hlp", "Abbrechen"},
    {"Français", "lfra.dll", "mxl_f.hlp", "Annuler"},
    {"Italiano", "lita.dll", "mxl_i.hlp", "Annulla"},
    {"Español", "lesp.dll", "mxl_s.hlp", "Cancelar"},
};

inline const char* const kDialogs[] = {"DEVICEDLG", "LANGUAGEDLG", "SCANDLG", "MIXERDLG", "AboutBox"};

// A control's text as it is drawn: "&&" is an ampersand, a single "&" marks the mnemonic.
inline QString shownText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}
