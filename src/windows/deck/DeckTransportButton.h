// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckTransportButton: the deck's owner-drawn play button (green, play-and-pause sign) and
// CUE button (red, its text() from the language pack). A press of the left mouse button is reported by pressedDown()
// and never turns into a click: the look (raised or pushed) is only what setPushed() set,
// which the deck's state machine does. The button takes the focus by Tab; Space presses it
// as the mouse does, and a dotted frame shows the focus. UI thread only.
#include <QAbstractButton>

class DeckTransportButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Kind { Play, Cue };
  DeckTransportButton(Kind kind, QWidget* parent);

  void setPushed(bool pushed);
  bool isPushed() const { return pushed_; }

 signals:
  void pressedDown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Its Alt letter (a text with "&") presses it, as the mouse button going down does.
  bool event(QEvent* event) override;

 private:
  void drawFrame(QPainter& painter) const;
  void drawPlaySign(QPainter& painter) const;

  Kind kind_;
  bool pushed_ = false;
};
