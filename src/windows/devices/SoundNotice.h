// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SoundNotice: tells the user, at the front of the main window's title, while a sound
// device waits for its sound server (text 2800) or for itself (2801), and for ten
// seconds after a device that did not come back was replaced by the default output
// (2802). Non-modal: nothing to click away; the notice goes when the sound is back.
// The sound layer says the same on standard error.
//
// Polls the devices every 250 ms on the UI thread (their states are atomics set by the
// sound layer's own threads); a title set meanwhile by someone else gets the notice
// back at the next poll.
//
// Threads: UI thread only. Ownership: a child of `window` (deleted with it); the pack
// must outlive it; `devices` is called at every poll and lists the devices open now.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

#include "ui/lang/LanguagePack.h"

class QWidget;
class SoundDevice;

class SoundNotice : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 250;
  static constexpr int kFallbackShownMs = 10000;
  static constexpr int kTextCapacity = 259;

  using DeviceList = std::function<std::vector<const SoundDevice*>()>;
  SoundNotice(const LanguagePack& pack, QWidget* window, DeviceList devices);

  // The notice shown now ("" none).
  const QString& text() const { return shown_; }
  // One poll now (tests).
  void poll();

 private:
  QString current();
  void show(const QString& text);

  const LanguagePack& pack_;
  QPointer<QWidget> window_;
  DeviceList devices_;
  QTimer timer_;
  QString shown_;
  unsigned fallbacks_ = 0;
  QElapsedTimer sinceFallback_;
};
