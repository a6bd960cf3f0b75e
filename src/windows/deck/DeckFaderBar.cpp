// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/deck/DeckFaderBar.h"

#include "windows/deck/DeckFocusFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

// Draws a fader over the style's own scroll bar and saves repaints for values that change nothing
// visible. paintEvent lets QScrollBar paint first, records look() in painted_, then lays the slot,
// the cap and the focus frame on top. sliderChange compares a fresh look() with that record, so
// whatever the painting shows of the value has to be part of Look.
struct FaderColours {
  QColor slot, cap, capEdge, index;
};

const FaderColours kEnabled = {QColor(48, 48, 48), QColor(58, 58, 58), QColor(0, 0, 0), QColor(255, 255, 255)};
const FaderColours kDisabled = {QColor(180, 180, 180), QColor(170, 170, 170), QColor(150, 150, 150),
                                QColor(215, 215, 215)};

}  // namespace

DeckFaderBar::DeckFaderBar(Qt::Orientation orientation, QWidget* parent, Face face)
    : QScrollBar(orientation, parent), face_(face) {}

void DeckFaderBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  painted_ = look();
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
  const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  QPainter painter(this);
  if (face_ == Face::Fader && !groove.isEmpty() && !thumb.isEmpty()) {
    paintSlot(painter, groove);
    paintCap(painter, thumb);
  }
  if (hasFocus()) paintDeckFocusFrame(painter, rect(), palette().color(QPalette::Highlight));
}

// A value that leaves the look of the last paint as it is asks for no repaint; every
// other change (range, steps, a look not painted yet) repaints as the scroll bar does.
void DeckFaderBar::sliderChange(SliderChange change) {
  // Returning here skips the repaint alone: QAbstractSlider emits valueChanged itself, so
  // listeners still hear of the value.
  if (change == SliderValueChange && painted_ && *painted_ == look()) return;
  QScrollBar::sliderChange(change);
}

DeckFaderBar::Look DeckFaderBar::look() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  // The ends are compared apart from the thumb because they can change on the same pixels: with
  // 30000 units over 200 pixels of travel, values 0 and 1 give the same rectangle but differ in
  // atMinimum.
  return {thumb, value() == minimum(), value() == maximum()};
}

void DeckFaderBar::paintSlot(QPainter& painter, const QRect& groove) const {
  const FaderColours& c = isEnabled() ? kEnabled : kDisabled;
  const bool vertical = orientation() == Qt::Vertical;
  const int across = vertical ? groove.width() : groove.height();
  // A fifth of the groove's breadth, at least 3 pixels: 17 across gives 3, with 7 left free on
  // each side.
  const int thickness = std::max(3, across / 5);
  const int offset = (across - thickness) / 2;
  const QRect slot = vertical ? QRect(groove.left() + offset, groove.top() + 2, thickness, groove.height() - 4)
                              : QRect(groove.left() + 2, groove.top() + offset, groove.width() - 4, thickness);
  painter.fillRect(slot, c.slot);
}

void DeckFaderBar::paintCap(QPainter& painter, const QRect& thumb) const {
  const FaderColours& c = isEnabled() ? kEnabled : kDisabled;
  const QRect cap = thumb.adjusted(1, 1, -1, -1);
  // An edge and a face need 3 pixels, so a thumb under 5 pixels either way gets no cap.
  if (cap.width() < 3 || cap.height() < 3) return;
  painter.fillRect(cap, c.capEdge);
  painter.fillRect(cap.adjusted(1, 1, -1, -1), c.cap);
  const bool vertical = orientation() == Qt::Vertical;
  const int length = vertical ? cap.height() : cap.width();
  // An eighth of the cap's length, at least 2 pixels: a cap 32 long gets a line of 4.
  const int line = std::max(2, length / 8);
  const QRect index = vertical ? QRect(cap.left() + 2, cap.center().y() - line / 2, cap.width() - 4, line)
                               : QRect(cap.center().x() - line / 2, cap.top() + 2, line, cap.height() - 4);
  painter.fillRect(index, c.index);
}
