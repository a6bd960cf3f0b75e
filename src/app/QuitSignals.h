// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SIGINT and SIGTERM end the program the way its close box does. The signal handler only
// writes one byte into a self-pipe (async-signal-safe); a QSocketNotifier on the UI
// thread reads it and calls the handler given at construction, on the UI thread.
// Thread crossing: signal context -> pipe -> UI thread event loop.
//
// Threads: construct and destroy on the UI thread; one object per process.
// The default dispositions are restored at destruction.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(std::function<void()> onQuit);
  ~QuitSignals() override;

 private:
  void drain();

  std::function<void()> onQuit_;
  QSocketNotifier* notifier_ = nullptr;
};
