// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/devices/SoundNotice.h"

#include <QWidget>

#include "audio/sound/SoundDevice.h"
#include "ui/TextIds.h"

namespace {
const QString kSeparator = QStringLiteral(" - ");
}  // namespace

SoundNotice::SoundNotice(const LanguagePack& pack, QWidget* window, DeviceList devices)
    : QObject(window), pack_(pack), window_(window), devices_(std::move(devices)) {
  // The starting sum, so that fallbacks from before this object existed raise no notice.
  for (const SoundDevice* device : devices_()) fallbacks_ += device->fallbacks();
  connect(&timer_, &QTimer::timeout, this, &SoundNotice::poll);
  timer_.start(kPollMs);
}

void SoundNotice::poll() { show(current()); }

// A lost server outranks a lost device, and both outrank a fallback. The fallback's time runs on
// while a loss is shown, so its notice may have expired by the time the loss ends.
QString SoundNotice::current() {
  bool serverLost = false;
  bool deviceLost = false;
  unsigned fallbacks = 0;
  for (const SoundDevice* device : devices_()) {
    serverLost = serverLost || device->link() == SoundLink::ServerLost;
    deviceLost = deviceLost || device->link() == SoundLink::DeviceLost;
    fallbacks += device->fallbacks();
  }
  if (fallbacks != fallbacks_) {
    fallbacks_ = fallbacks;
    // Each further fallback starts the display time anew.
    sinceFallback_.start();
  }
  if (serverLost) return pack_.text(text::sound::kServerLost, kTextCapacity);
  if (deviceLost) return pack_.text(text::sound::kDeviceLost, kTextCapacity);
  // Not valid until the first fallback is seen.
  if (sinceFallback_.isValid() && sinceFallback_.elapsed() < kFallbackShownMs)
    return pack_.text(text::sound::kFellBack, kTextCapacity);
  return {};
}

// The notice goes in front of the title, whose end (" Songs") stays as it is.
void SoundNotice::show(const QString& text) {
  if (!window_) return;
  QString title = window_->windowTitle();
  // Takes off the notice put there last time, so notices don't pile up. A title set by other code
  // meanwhile lacks that prefix and is kept whole.
  if (!shown_.isEmpty() && title.startsWith(shown_ + kSeparator)) title.remove(0, shown_.size() + kSeparator.size());
  shown_ = text;
  const QString wanted = shown_.isEmpty() ? title : shown_ + kSeparator + title;
  // Most polls change nothing; the title is then left alone.
  if (wanted != window_->windowTitle()) window_->setWindowTitle(wanted);
}
