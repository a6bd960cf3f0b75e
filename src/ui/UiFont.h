// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The one font of every window: the dialogs built from the language packs' templates,
// the controls the windows make in code, menus, message boxes and the help viewer.
// Liberation Sans (fonts-liberation, a dependency of the program's package; the metric
// twin of the Arial measures the layouts were made for), 11 pixels, normal weight. Texts
// that differ on purpose (the deck's sized texts, the playlist's bold next entry) start
// from uiFont() and change only size or weight.
//
// Threads: UI thread only (QApplication's font).
#pragma once

#include <QFont>

// Character height of the font, in pixels.
inline constexpr int kUiFontPixels = 11;

// The font: Liberation Sans, then fonts of the same measures, then any sans-serif.
QFont uiFont();

// Makes uiFont() the application's font. Call once, after QApplication exists and before
// the first window is made; every widget without a font of its own then uses it.
void applyUiFont();
