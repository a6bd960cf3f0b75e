// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/devices/OutputDevice.h"

#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

// The pointer device_ is the whole open state: open fills it, close empties it and the queries
// only look at it.
OutputDevice::OutputDevice() = default;

OutputDevice::~OutputDevice() { close(); }

bool OutputDevice::open(std::string_view guidText, std::string_view streamName) {
  return open(SoundSystem::shared(), guidText, streamName);
}

bool OutputDevice::open(SoundSystem& system, std::string_view guidText, std::string_view streamName) {
  // Closing comes first, so a failed open leaves no device rather than the earlier one.
  close();
  device_ = system.open(guidText, streamName);
  return device_ != nullptr;
}

void OutputDevice::close() {
  if (!device_) return;
  device_->close();
  device_.reset();
}

bool OutputDevice::isOpen() const { return device_ != nullptr; }

SoundDevice* OutputDevice::sound() const { return device_.get(); }
