/*
 * Places a window by its outer rectangle, frame included. Qt's resize sets the size without the
 * frame, which is not known before the window is shown, so a hidden window gets an event filter
 * that corrects the size at its first show.
 */
#include "app/WindowPlacement.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

// Corrects the inner size once, on the window's first show, by the frame it then has.
class FrameCorrection : public QObject {
 public:
  FrameCorrection(QWidget* window, QSize outer) : QObject(window), window_(window), outer_(outer) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      const QSize frame = window_->frameGeometry().size() - window_->size();
      // For an outer size of 400 by 300 and a frame of 8 by 30, the inner size becomes 392 by 270.
      if (!frame.isNull()) window_->resize(outer_ - frame);
      // Deleted later because the object is still inside its own event filter here.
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
