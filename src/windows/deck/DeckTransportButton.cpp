// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/deck/DeckTransportButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "windows/deck/DeckFocusFrame.h"

DeckTransportButton::DeckTransportButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
  setFocusPolicy(Qt::TabFocus);
}

void DeckTransportButton::setPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  update();
}

void DeckTransportButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit pressedDown();
  event->accept();  // consumed: the button never shows the style's pressed look
}

void DeckTransportButton::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void DeckTransportButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    emit pressedDown();
    event->accept();
    return;
  }
  event->ignore();  // letters go on to the deck window
}

void DeckTransportButton::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

// The button's Alt letter presses it as the mouse button going down does.
bool DeckTransportButton::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    emit pressedDown();
    return true;
  }
  return QAbstractButton::event(event);
}

void DeckTransportButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor fill = kind_ == Kind::Play ? QColor(0, 255, 0) : QColor(255, 0, 0);
  painter.fillRect(rect(), fill);
  if (kind_ == Kind::Cue) {
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
  } else {
    drawPlaySign(painter);
  }
  drawFrame(painter);
  if (hasFocus()) paintDeckFocusFrame(painter, rect(), Qt::black);
}

// Bottom-left up to top-left and across to top-right with a 1-pixel pen, then down to
// bottom-right and back to bottom-left with a 2-pixel pen: black over white when pushed
// (sunken), white over black when raised.
void DeckTransportButton::drawFrame(QPainter& painter) const {
  const int right = width() - 1;
  const int bottom = height() - 1;
  const QColor first = pushed_ ? Qt::black : Qt::white;
  const QColor second = pushed_ ? Qt::white : Qt::black;
  painter.setPen(QPen(first, 1));
  painter.drawLine(0, bottom, 0, 0);
  painter.drawLine(0, 0, right, 0);
  painter.setPen(QPen(second, 2));
  painter.drawLine(right, 0, right, bottom);
  painter.drawLine(right, bottom, 0, bottom);
}

void DeckTransportButton::drawPlaySign(QPainter& painter) const {
  const int w = width();
  const int h = height();
  QPolygon triangle;
  triangle << QPoint(3 * w / 16, 5 * h / 16) << QPoint(9 * w / 16, 8 * h / 16) << QPoint(3 * w / 16, 11 * h / 16);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  painter.drawPolygon(triangle);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(11 * w / 16, 5 * h / 16, 11 * w / 16, 11 * h / 16);
  painter.drawLine(13 * w / 16, 5 * h / 16, 13 * w / 16, 11 * h / 16);
}
