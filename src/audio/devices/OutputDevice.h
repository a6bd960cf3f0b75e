// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// OutputDevice: one sound device the program has opened for its decks (the entries of
// App's device list and the separate pre-listening device). Holds the SoundDevice of
// the sound layer while open; absent (sound() == nullptr) when never opened, when the
// open failed, and after close().
//
// Opening by the identity text stored in mxl.ini ([present Devices] / description, the
// braced 38-character form, read by settings/DeviceSettings): an empty or unknown text
// opens the system's default output, as the sound layer does.
//
// Threads: UI thread only. The SoundDevice handed to decks stays valid until close()
// or destruction; decks must have released their buffers before (App closes the devices
// after the decks are gone).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class SoundDevice;
class SoundSystem;

class OutputDevice {
 public:
  OutputDevice();
  ~OutputDevice();   // close()
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;

  // Opens the device of that identity on the process's sound system
  // (SoundSystem::shared()), or on `system`, its stream named `streamName` for the
  // sound server's mixer (empty: "Mixtrel main output"). A device already open is
  // closed first. True when a device is open afterwards.
  bool open(std::string_view guidText, std::string_view streamName = {});
  bool open(SoundSystem& system, std::string_view guidText, std::string_view streamName = {});

  // Stops the stream and releases the device; nothing happens when absent.
  void close();
  bool isOpen() const;
  // The opened device for DeckEngine::attachDevices; nullptr when absent.
  SoundDevice* sound() const;

 private:
  std::unique_ptr<SoundDevice> device_;
};
