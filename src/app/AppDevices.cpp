// The device dialog and closing the sound devices at shutdown.
#include "app/App.h"
#include "audio/devices/DeviceSetup.h"
#include "audio/devices/OutputDevice.h"
#include "mixer/MixRecordPanel.h"
#include "mixer/MixerDialog.h"

int App::runDeviceDialog(QWidget* owner) {
  DeviceSetup setup(pack(), ini());
  return setup.run(owner);
}

void App::closeDevices() {
  if (mixer_) mixer_->recording().setMainDevice(nullptr);   // finishes a recording of the main output
  prelistenDevice().close();
  for (auto& device : devices())
    if (device) device->close();
}
