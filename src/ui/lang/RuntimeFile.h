// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Where the program's data files (language packs, help files) are found: the working
// directory first, then beside the executable, then ../share/mixtrel relative to it, so
// that an installed program works from any working directory.
// Threads: any thread after QCoreApplication exists (uses applicationDirPath()).
#pragma once

#include <QString>

// True for a plain file name: not empty, no "/" or NUL, not "." or "..".
bool isPlainFileName(const QString& name);

// The path of the first place where `plainName` opens for reading; "" when it is in
// none of them or is not a plain file name.
QString locateRuntimeFile(const QString& plainName);
