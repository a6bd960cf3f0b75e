// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The focus frame of the deck's self-painted controls (the CUE and play buttons, the pitch,
// position and volume bars), whose style draws none: a dotted two-pixel rectangle just
// inside `rect`. UI thread only, inside the control's paintEvent.
class QColor;
class QPainter;
class QRect;

void paintDeckFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour);
