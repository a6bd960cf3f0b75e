// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The language pack of a first start, from the system language: German selects
// "lger.dll", French "lfra.dll", every other language "leng.dll".
//
// Threads: any (reads the environment; QLocale::system() needs a QCoreApplication).
#pragma once

#include <QString>

// The pack for a POSIX locale name ("de_DE.UTF-8", "fr", "C"): its language code decides.
QString languagePackForLocale(const QString& localeName);

// The pack for this process: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty decides (the POSIX order for messages); when none is set, QLocale::system().
QString defaultLanguagePack();
