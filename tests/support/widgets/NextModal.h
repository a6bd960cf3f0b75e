#pragma once
// Calls `act` with the modal window that is up next, from the event loop that runs it (a
// 5 ms poll of QApplication::activeModalWidget). For widget tests that drive a modal
// dialog the code under test opens and runs. UI thread only.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void onNextModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
}
