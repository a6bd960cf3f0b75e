// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckFaderBar: the scroll bar of the deck's pitch, volume and position controls. It is
// Qt's scroll bar of the current style in every respect (size, arrows, hit areas, actions,
// keys). The pitch and volume bars (Face::Fader) paint a fader over it: a dark slot along
// the groove and a dark cap with a light index line where the thumb is, so that a DJ reads
// the setting at a glance; greyed while disabled. The position bar (Face::Plain) keeps the
// style's look. Both draw the deck's focus frame while they have the keyboard focus.
// A new value repaints the bar only when it changes what the bar shows (the thumb's
// rectangle in pixels, or the value reaching or leaving an end of the range): a playing
// deck's position moves every period, its thumb seldom.
// UI thread only; owned by its parent widget.
#include <QRect>
#include <QScrollBar>
#include <optional>

class DeckFaderBar : public QScrollBar {
  Q_OBJECT

 public:
  enum class Face { Fader, Plain };
  DeckFaderBar(Qt::Orientation orientation, QWidget* parent, Face face = Face::Fader);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void sliderChange(SliderChange change) override;

 private:
  // The slot: a narrow dark strip along the middle of the groove.
  void paintSlot(QPainter& painter, const QRect& groove) const;
  // The cap over the thumb's rectangle, with its index line across the middle.
  void paintCap(QPainter& painter, const QRect& thumb) const;

  // What a value shows: the thumb's place and whether the value is at an end.
  struct Look {
    QRect thumb;
    bool atMinimum = false;
    bool atMaximum = false;
    bool operator==(const Look&) const = default;
  };
  Look look() const;

  Face face_;
  std::optional<Look> painted_;  // the look of the last paint
};
