// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "NextModal.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Polls every 5 ms until a visible modal window exists, then hands it to `act` once.
void onNextModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Stopped before `act` runs, because `act` may spin an event loop that would fire it again.
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
}
