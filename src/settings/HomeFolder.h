// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The Mixtrel folder of a start from the desktop's menu (the desktop entry runs
// "mixtrel --home"): $MIXTREL_HOME when set and not empty, else $HOME/Mixtrel, the same
// folder ./run.sh uses. A start without --home keeps the working directory it was given.
//
// Core (no Qt). Threads: the program's entry, before any other thread exists (it changes
// the process's working directory).
#pragma once

#include <string>

// The folder for these values of MIXTREL_HOME and HOME (either may be null); "" when both
// are unset or empty.
std::string mixtrelHomeFolder(const char* mixtrelHome, const char* home);

// Creates the folder of mixtrelHomeFolder(getenv(...)) with its parents when missing and
// makes it the working directory. False, with one line on standard error, when there is
// no such folder or it cannot be made or entered.
bool enterMixtrelHome();
