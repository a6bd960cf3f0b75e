// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/SoundSystem.h"

#include <cstdio>
#include <cstdlib>

#include "audio/sound/DeviceDriver.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/SoundBackend.h"
#include "audio/sound/SoundDevice.h"

namespace {

// Picks a sound backend from a text, keeps it for the life of the system object, and opens devices
// on it. A text that is unknown, or a sound server that does not answer, ends in the null backend,
// so creation still yields a system. Opening turns an identity into a device name, asks the
// backend for a driver of that name, and starts a new device with it. The process-wide instance
// lives in a function-local static and is filled from the environment on first use.
std::unique_ptr<SoundSystem>& sharedSlot() {
  static std::unique_ptr<SoundSystem> system;
  return system;
}

// "manual" and a bare "manual:" give 2, "manual:4" gives 4, and text that is not a number gives 0
// through atoi. The string copy supplies the terminating null that atoi needs and a string_view
// does not promise.
int manualCount(std::string_view choice) {
  if (choice.size() <= 7) return 2;   // "manual"
  return std::atoi(std::string(choice.substr(7)).c_str());
}

}  // namespace

SoundSystem::SoundSystem(std::unique_ptr<SoundBackend> backend) : backend_(std::move(backend)) {}

SoundSystem::~SoundSystem() = default;

std::unique_ptr<SoundSystem> SoundSystem::create(std::string_view choice) {
  std::unique_ptr<SoundBackend> backend;
  if (choice.empty() || choice == "pulse") {
    backend = makePulseBackend();
    if (!backend) std::fprintf(stderr, "mixtrel: no sound server answers; playing on the null sound backend\n");
  } else if (choice == "null") {
    backend = makeNullBackend({});
  } else if (choice.substr(0, 4) == "wav:" && choice.size() > 4) {
    // "wav:" without a folder does not get here; it is reported as unknown below.
    backend = makeNullBackend(std::string(choice.substr(4)));
  } else if (choice == "manual" || choice.substr(0, 7) == "manual:") {
    backend = makeManualBackend(manualCount(choice));
  } else {
    std::fprintf(stderr, "mixtrel: unknown MXL_SOUND \"%.*s\"; playing on the null sound backend\n",
                 static_cast<int>(choice.size()), choice.data());
  }
  if (!backend) backend = makeNullBackend({});
  return std::unique_ptr<SoundSystem>(new SoundSystem(std::move(backend)));
}

std::unique_ptr<SoundSystem> SoundSystem::fromEnvironment() {
  const char* choice = std::getenv("MXL_SOUND");
  // An unset variable is treated like an empty one, which selects pulse.
  return create(choice != nullptr ? std::string_view(choice) : std::string_view());
}

SoundSystem& SoundSystem::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = fromEnvironment();
  return *slot;
}


const std::string& SoundSystem::backendName() const { return backend_->name(); }

std::vector<SoundDeviceInfo> SoundSystem::devices() const { return backend_->enumerate(); }

std::unique_ptr<SoundDevice> SoundSystem::open(std::string_view identity, std::string_view streamName) {
  const std::vector<SoundDeviceInfo> present = backend_->enumerate();
  const SoundDeviceInfo* chosen = nullptr;
  // chosen points into present, so that list must stay alive and unchanged until the name and
  // description are copied.
  for (const auto& info : present)
    if (!identity.empty() && sameIdentity(info.identity, identity)) chosen = &info;
  std::string name;
  std::string description;
  if (chosen != nullptr) {
    name = chosen->name;
    description = chosen->description;
  } else {
    // Empty or unknown identity: the default output.
    name = backend_->defaultDeviceName();
    for (const auto& info : present)
      if (info.name == name) description = info.description;
    // Reached when the default device is not in the list or has no description of its own.
    if (description.empty()) description = name.empty() ? "Default output" : name;
  }
  auto driver = backend_->makeDriver(name);
  if (!driver) return nullptr;
  std::unique_ptr<SoundDevice> device(new SoundDevice(backend_->name(), name, description));
  device->start(std::move(driver), std::string(streamName.empty() ? kMainStream : streamName));
  // A failed start shows only as a closed device, so it is checked here; returning null also
  // destroys the device.
  if (!device->isOpen()) return nullptr;
  return device;
}
