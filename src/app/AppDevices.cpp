// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The device dialog, the sound notice and closing the sound devices at shutdown.
#include "app/App.h"
#include "windows/devices/DeviceSetup.h"
#include "audio/devices/OutputDevice.h"
#include "settings/DeviceSettings.h"
#include "ui/TextIds.h"
#include "windows/devices/SoundNotice.h"
#include "windows/mixer/MixRecordPanel.h"
#include "windows/mixer/MixerDialog.h"

namespace {

// The open devices with the dialog's row labels: the main output (or the one device),
// the pre-listening, or the deck row's label in one-device-per-deck mode.
std::vector<DeviceSetup::OpenedDevice> openedDevices(App& app) {
  const int mode = DeviceSettings(app.ini()).mode();
  std::vector<DeviceSetup::OpenedDevice> list;
  for (std::size_t n = 0; n < app.devices().size(); ++n) {
    const SoundDevice* sound = app.devices()[n] ? app.devices()[n]->sound() : nullptr;
    if (sound == nullptr) continue;
    QString label = mode == static_cast<int>(DeviceMode::DevicePerDeck) ? DeviceSetup::deckRowLabel(app.pack(), int(n))
                    : mode == static_cast<int>(DeviceMode::MainAndPrelisten)
                        ? app.pack().text(text::devices::kMainOutput, 255)
                        : app.pack().text(text::devices::kSingleDevice, 255);
    list.push_back({label, sound});
  }
  if (const SoundDevice* sound = app.prelistenDevice().sound())
    list.push_back({app.pack().text(text::devices::kPrelisten, 255), sound});
  return list;
}

}  // namespace

int App::runDeviceDialog(QWidget* owner) {
  DeviceSetup setup(pack(), ini());
  setup.setOpenedDevices(openedDevices(*this));
  return setup.run(owner);
}

void App::closeDevices() {
  if (mixer_) mixer_->recording().setMainDevice(nullptr);   // finishes a recording of the main output
  prelistenDevice().close();
  for (auto& device : devices())
    if (device) device->close();
}

void App::watchSoundDevices() {
  if (mainWindow() == nullptr) return;
  new SoundNotice(pack(), mainWindow(), [this] {   // a child of the main window
    std::vector<const SoundDevice*> list;
    for (const auto& device : devices())
      if (device && device->sound()) list.push_back(device->sound());
    if (prelistenDevice().sound()) list.push_back(prelistenDevice().sound());
    return list;
  });
}
