// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Numbers written as the pack's language writes them: the decimal separator is text 3119
// ("." in English, "," in the other packs); a pack without it keeps ".".
//
// Threads: UI thread only (the pack's rule). The pack is not kept.

#include <QString>

class LanguagePack;

// value with `decimals` digits after the separator, no grouping: 12.5 -> "12,5" in German.
QString decimalText(const LanguagePack& pack, double value, int decimals);
