// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Help for every window: the help file's name from the language pack, and the program's
// own help viewer, opened at a topic by context number, at the contents or at the keyword
// index. Help files and their text form are described in help/README.md.
//
// Context numbers: deck window 20, scan dialog 30, device dialog 40, playlist window 50,
// main window 60, mixer 70, tag editor 80, language dialog 90.
//
// Threads: UI thread only.
// Ownership: the viewer is a window of its own, parented to owner's top-level window
// (so it stays usable above a modal dialog and closes with it) or top-level when owner
// is nullptr; one viewer per owner window is reused. The caller owns nothing.
// Failure: a help file that cannot be read, or an unknown context, is reported inside
// the viewer window alone; nothing is thrown or returned.
#pragma once

#include <QString>

class LanguagePack;
class QWidget;

// The help file name the pack names: the first 9 characters of string 921 if a file of
// that name opens for reading (working directory, then beside the executable, then
// ../share/mixtrel), else "mxl_e.hlp". Resolved once by each object that offers help. It
// also takes the pack's message for a help file that cannot be read (string 3160), which
// every viewer opened after it shows.
QString resolveHelpFileName(const LanguagePack& pack);

// Shows topic `context` of `helpFile`.
void showHelpTopic(QWidget* owner, const QString& helpFile, int context);

// Shows the contents page of `helpFile`.
void showHelpContents(QWidget* owner, const QString& helpFile);

// Shows the keyword index of `helpFile` with an empty search field.
void showHelpIndex(QWidget* owner, const QString& helpFile);
