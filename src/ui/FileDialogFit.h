// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The program's file dialogs (open and save a playlist) made readable in the pack's
// language: Qt's own dialog (not the desktop's), whose Size and Date columns are written
// in the pack's way (QLocale's default, which PackLocale sets from the pack) rather than
// the system's, and whose columns and window are wide enough for what they show: Size and
// Date as wide as their longest texts in the dialog's font, Type as wide as the type names
// it shows, the name column the room left.
//
// Threads: UI thread. Ownership: the proxy model made here belongs to the dialog.
#include <QString>

class QFileDialog;

// Call before exec(). The dialog keeps its filters, modes and folder.
void fitFileDialog(QFileDialog& dialog);

// The date column's text for a file changed at `msecsSinceEpoch`, as the dialog shows it.
QString fileDialogDate(qint64 msecsSinceEpoch);
