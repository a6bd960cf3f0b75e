// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The title a deck shows for its name: a deck named "Player NN" (the name mxl.ini and the
// mixer use) shows the pack's word with the number, e.g. "Platine 00"; any other name (a
// deck of a test or benchmark), or a pack without the word, shows the name as it is.
// UI thread (the pack belongs to it).
#pragma once

#include <QString>

class LanguagePack;

QString deckTitle(const LanguagePack& pack, const QString& deckName);
