// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Places of top-level windows as mxl.ini stores them: the OUTER rectangle (frame and title
// bar included) in screen pixels. Qt's resize() sets the inner size, so a window is first
// placed with its outer size as inner size and corrected once the window manager has
// given it a frame. The keys themselves are read and written by settings/WindowSettings;
// toRect and toPlace convert between its WindowPlace and Qt's rectangle.
//
// Threads: UI thread.
#pragma once

#include <QRect>

#include "settings/WindowSettings.h"

class QWidget;

// Moves and sizes `window` so that its outer rectangle becomes `outer`. Call before
// show(); it corrects the size again after the first show, when the frame is known.
void placeWindow(QWidget* window, const QRect& outer);

// The outer rectangle of `window` (frame included), as the save command writes it.
QRect outerRect(const QWidget* window);

// The same rectangle as a stored place and as a QRect (left, top, width, height).
QRect toRect(const WindowPlace& place);
WindowPlace toPlace(const QRect& rect);

// A stored outer rectangle made usable before a window is placed with it. A width or
// height of 0 or less takes `standard`'s; sizes are held between `minimum` and the
// screens' available size; a rectangle that shows less than 50 by 50 pixels on every
// screen (saved on a monitor since gone, or a hand-edited mxl.ini) moves to `fallback`,
// kept inside the primary screen. A usable rectangle is returned as it is, so mxl.ini
// keeps what it holds until the next save. Without any screen, `outer` is returned.
QRect reachableRect(const QRect& outer, QSize standard, QSize minimum, QPoint fallback);
