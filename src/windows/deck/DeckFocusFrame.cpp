// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/deck/DeckFocusFrame.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>

// Draws the keyboard focus frame inset so that its wide pen stays inside `rect`; controls under 7
// pixels either way get none, and the painter's state is restored.
void paintDeckFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
  const QRect frame = rect.adjusted(2, 2, -3, -3);
  if (frame.width() < 2 || frame.height() < 2) return;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, 2, Qt::DotLine));
  painter.drawRect(frame);
  painter.restore();
}
