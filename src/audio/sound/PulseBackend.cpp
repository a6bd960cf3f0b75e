// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The PulseAudio backend (libpulse): enumeration of the server's sinks and its default
// sink, each over a short connection of its own; the opened devices are PulseDrivers.
#include <pulse/pulseaudio.h>

#include <string>

#include "audio/sound/DeviceDriver.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/PulseConnection.h"
#include "audio/sound/PulseDriver.h"
#include "audio/sound/SoundBackend.h"

namespace {

class PulseBackend final : public SoundBackend {
 public:
  // The connection is a local, closed again on return; nothing of the probe is kept.
  bool probe() {
    PulseConnection c;
    return c.connect();
  }
  const std::string& name() const override { return name_; }

  std::vector<SoundDeviceInfo> enumerate() override {
    std::vector<SoundDeviceInfo> list;
    PulseConnection c;
    // Without a server the list is empty, which looks the same as a server without sinks.
    if (!c.connect()) return list;
    c.lock();
    pa_operation* op = pa_context_get_sink_info_list(c.context(), &PulseBackend::onSink, &list);
    c.unlock();
    // Called after unlock(): the main loop needs the lock to deliver the reply, so waiting with it
    // held would only run into the deadline. After a timeout the list holds the sinks received so
    // far.
    c.finish(op);
    return list;
  }

  std::string defaultDeviceName() override {
    std::string name;
    PulseConnection c;
    if (!c.connect()) return name;
    c.lock();
    pa_operation* op = pa_context_get_server_info(c.context(), &PulseBackend::onServer, &name);
    c.unlock();
    c.finish(op);
    return name;
  }

  std::unique_ptr<DeviceDriver> makeDriver(const std::string& deviceName) override {
    return std::make_unique<PulseDriver>(deviceName);
  }

 private:
  // Main-loop thread of the enumeration connection (not an audio thread).
  static void onSink(pa_context*, const pa_sink_info* info, int eol, void* list) {
    // A nonzero eol marks the end of the list or an error and carries no sink.
    if (eol != 0 || info == nullptr || info->name == nullptr) return;
    std::string description = info->description != nullptr ? info->description : info->name;
    // The identity comes from the sink's name, so a changed description does not alter it.
    static_cast<std::vector<SoundDeviceInfo>*>(list)->push_back(
        {info->name, std::move(description), deviceIdentity(info->name)});
  }
  static void onServer(pa_context*, const pa_server_info* info, void* name) {
    // Without a default sink the caller's string stays empty.
    if (info != nullptr && info->default_sink_name != nullptr)
      *static_cast<std::string*>(name) = info->default_sink_name;
  }

  std::string name_ = "pulse";
};

}  // namespace

std::unique_ptr<SoundBackend> makePulseBackend() {
  auto backend = std::make_unique<PulseBackend>();
  // Null tells the caller that no server became ready.
  if (!backend->probe()) return nullptr;
  return backend;
}
