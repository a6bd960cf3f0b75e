// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The messages of a write that cannot be done, from the language pack: a file that cannot
// be written (the library in Data/, mxl.ini; text 2300 with the file's name), a song's tag
// that cannot be written (text 2301), and the main window title's read-only mark (2302).
// A write that failed at a known step (a FileStatus of the write layer: file and errno) is
// told with text 3112, the file and the pack's reason for the errno (3113-3118): the
// words are the pack's, never the C library's.
// Each box is a modal warning with caption 902 and one OK button, owned by `parent`.
//
// Threads: UI thread only. The pack is not kept.

#include <QString>

#include "base/FileStatus.h"

class LanguagePack;
class QWidget;

void showNotWritable(QWidget* parent, const LanguagePack& pack, const QString& file);
void showTagNotWritten(QWidget* parent, const LanguagePack& pack, const QString& songFile);
QString readOnlyMark(const LanguagePack& pack);
// A message about a song's tag write (text: a pack text with %1 for the song's file;
// object name "TagNotice").
void showTagNotice(QWidget* parent, const LanguagePack& pack, int text, const QString& songFile);

// The pack's reason for errno `error` of a write (texts 3113-3118).
QString writeReasonText(const LanguagePack& pack, int error);

// Text 3112 for a failed write: "<failure.path> cannot be written: <reason>. ..."
// Pre: !failure.ok().
QString writeFailureText(const LanguagePack& pack, const FileStatus& failure);
// The box of writeFailureText (object name "NotWritable"); when failure.ok() (the write was
// refused before a file was touched) the box of showNotWritable(file) instead.
void showWriteFailed(QWidget* parent, const LanguagePack& pack, const FileStatus& failure, const QString& file);
