// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/deck/DeckStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

// Scales the style's check box and scroll bar sizes to the deck and repaints the arrows on larger
// decks. The constructor creates a new instance of the application's style by name, because
// QProxyStyle takes ownership of its base style and would otherwise own the application's.
// pixelMetric and drawComplexControl both read outerHeight_, so sizes and arrows follow one
// setting.
DeckStyle::DeckStyle(QObject* parent) : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
  setParent(parent);
}

int DeckStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  const int standard = QProxyStyle::pixelMetric(metric, option, widget);
  switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ScrollBarExtent: return deckScaledPixels(standard, outerHeight_);
    default: return standard;
  }
}

void DeckStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar || outerHeight_ <= kStandardHeight) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The style's arrows keep their size: draw the bar, then cover each small arrow with a grown one.
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  for (const SubControl button : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
    const QRect r = subControlRect(control, bar, button, widget);
    if (r.isEmpty()) continue;
    // The two pixels left around the fill keep the button's border as the style drew it.
    painter->fillRect(r.adjusted(2, 2, -2, -2), bar->palette.button());
    drawArrow(painter, r, button == SC_ScrollBarAddLine, *bar);
  }
}

void DeckStyle::drawArrow(QPainter* painter, const QRect& button, bool forward, const QStyleOptionSlider& bar) const {
  const int side = std::min(button.width(), button.height()) / 2;  // the arrow's base
  // Below 4 the depth, side / 4, would be 0 and the triangle flat. A button of 30 pixels gives
  // side 15, half 7 and depth 3, so an arrow 14 across and 6 deep.
  if (side < 4) return;
  const QPoint c = button.center();
  const int half = side / 2;
  const int depth = side / 4;  // half the arrow's height
  const int s = forward ? 1 : -1;  // down or right for the add-line button
  QPolygon triangle;
  if (bar.orientation == Qt::Vertical)
    triangle << QPoint(c.x() - half, c.y() - s * depth) << QPoint(c.x() + half, c.y() - s * depth)
             << QPoint(c.x(), c.y() + s * depth);
  else
    triangle << QPoint(c.x() - s * depth, c.y() - half) << QPoint(c.x() - s * depth, c.y() + half)
             << QPoint(c.x() + s * depth, c.y());
  const QColor colour = bar.palette.color(bar.state & State_Enabled ? QPalette::Active : QPalette::Disabled,
                                          QPalette::ButtonText);
  // The painter is the caller's, so its pen, brush and antialiasing are put back afterwards.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  painter->drawPolygon(triangle);
  painter->restore();
}
