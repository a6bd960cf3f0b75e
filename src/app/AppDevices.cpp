// The device dialog and closing the sound devices at shutdown.
#include "app/App.h"
#include "audio/devices/DeviceSetup.h"
#include "audio/devices/OutputDevice.h"

int App::runDeviceDialog(QWidget* owner) {
  DeviceSetup setup(pack(), ini());
  return setup.run(owner);
}

void App::closeDevices() {
  prelistenDevice().close();
  for (auto& device : devices())
    if (device) device->close();
}
