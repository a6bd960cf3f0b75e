// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

// How much of a window must lie on a screen for the user to reach and drag it.
constexpr int kReachable = 50;

// Each screen is judged alone and visible parts are not added up: a window showing 30 pixels of
// its width on each of two monitors counts as unreachable.
bool onSomeScreen(const QRect& rect) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect part = rect.intersected(screen->availableGeometry());
    if (part.width() >= kReachable && part.height() >= kReachable) return true;
  }
  return false;
}

// Corrects the inner size once, on the window's first show, by the frame it then has.
class FrameCorrection : public QObject {
 public:
  // The window is the parent, so a window destroyed without ever being shown takes its filter with
  // it.
  FrameCorrection(QWidget* window, QSize outer) : QObject(window), window_(window), outer_(outer) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      // With an outer size of 400 by 300 and a frame adding 8 by 30, the inner size becomes 392 by
      // 270.
      const QSize frame = window_->frameGeometry().size() - window_->size();
      if (!frame.isNull()) window_->resize(outer_ - frame);
      // Ends the correction after one show, so later sizes chosen by the user stay; deletion is
      // deferred because this object's own handler is still running.
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QSize outer_;
};

}  // namespace

void placeWindow(QWidget* window, const QRect& outer) {
  window->move(outer.topLeft());
  window->resize(outer.size());
  if (!window->isVisible()) new FrameCorrection(window, outer.size());
}

QRect outerRect(const QWidget* window) { return window->frameGeometry(); }

QRect toRect(const WindowPlace& place) { return QRect(place.left, place.top, place.width, place.height); }

WindowPlace toPlace(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

QRect reachableRect(const QRect& outer, QSize standard, QSize minimum, QPoint fallback) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return outer;
  const QRect desk = primary->availableVirtualGeometry();
  const QRect home = primary->availableGeometry();
  // The inner std::max keeps the upper bound from falling below the minimum on a small desk, since
  // std::clamp is undefined for crossed bounds.
  const int width = outer.width() <= 0 ? standard.width()
                                       : std::clamp(outer.width(), minimum.width(), std::max(minimum.width(), desk.width()));
  const int height = outer.height() <= 0
                         ? standard.height()
                         : std::clamp(outer.height(), minimum.height(), std::max(minimum.height(), desk.height()));
  QRect rect(outer.left(), outer.top(), width, height);
  if (onSomeScreen(rect)) return rect;
  // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919 a window 800
  // wide starts at 1120 at most. One wider than the screen is pinned to the left edge.
  rect.moveLeft(std::clamp(fallback.x(), home.left(), std::max(home.left(), home.right() + 1 - width)));
  rect.moveTop(std::clamp(fallback.y(), home.top(), std::max(home.top(), home.bottom() + 1 - height)));
  return rect;
}
