// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckStyle: the application's style for the deck's check box and scroll bars, with the
// parts the style draws at a fixed size scaled to the deck (deckScaledPixels): the check
// box's square and the scroll bars' arrow buttons and their arrows. On the standard deck
// and on smaller ones the arrows are the style's own; on larger decks the style draws the
// buttons and this class draws each arrow grown to its button.
//
// UI thread only. Owned by the deck window (a child QObject made after the controls it
// styles, so that it goes after them); the widgets it is set on do not own it.
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include "deck/DeckLayout.h"

class DeckStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit DeckStyle(QObject* parent);

  // The deck's outer height; the styled widgets need an update() afterwards.
  void setOuterHeight(int outerHeight) { outerHeight_ = outerHeight; }
  int outerHeight() const { return outerHeight_; }

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

 private:
  void drawArrow(QPainter* painter, const QRect& button, bool forward, const QStyleOptionSlider& bar) const;

  int outerHeight_ = kStandardHeight;
};
