// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SoundBackend: one kind of output (pulse, null, wav, manual) behind SoundSystem.
// Internal to the sound layer. Threads: the SoundSystem's owner thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/sound/SoundSystem.h"

class DeviceDriver;

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  virtual const std::string& name() const = 0;
  // The devices present, the default alias left out; the first is the default output
  // unless defaultDeviceName() names another.
  virtual std::vector<SoundDeviceInfo> enumerate() = 0;
  virtual std::string defaultDeviceName() { return {}; }
  // A driver for the device of that backend name ("" = the system's default output).
  virtual std::unique_ptr<DeviceDriver> makeDriver(const std::string& deviceName) = 0;
};

std::unique_ptr<SoundBackend> makePulseBackend();   // null when no server answers
std::unique_ptr<SoundBackend> makeNullBackend(std::string wavFolder);   // "" = no files
std::unique_ptr<SoundBackend> makeManualBackend(int deviceCount);
