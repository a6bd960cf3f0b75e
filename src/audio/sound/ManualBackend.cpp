// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The hand-driven backend for tests: devices mix only inside SoundDevice::render, on the
// caller's thread, with no output latency, so cursors move exactly by what was rendered.
#include <string>

#include "audio/sound/DeviceDriver.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/SoundBackend.h"

namespace {

class ManualDriver final : public DeviceDriver {
 public:
  bool start(VoiceMixer&, const std::string&) override { return true; }
  void stop() override {}
  bool isManual() const override { return true; }
};

class ManualBackend final : public SoundBackend {
 public:
  explicit ManualBackend(int count) : count_(count < 0 ? 0 : count) {}
  const std::string& name() const override { return name_; }
  std::vector<SoundDeviceInfo> enumerate() override {
    std::vector<SoundDeviceInfo> list;
    for (int i = 1; i <= count_; ++i) {
      std::string n = "Manual Output " + std::to_string(i);
      list.push_back({n, n, deviceIdentity(n)});
    }
    return list;
  }
  std::string defaultDeviceName() override { return "Manual Output 1"; }
  std::unique_ptr<DeviceDriver> makeDriver(const std::string&) override {
    return std::make_unique<ManualDriver>();
  }

 private:
  int count_;
  std::string name_ = "manual";
};

}  // namespace

std::unique_ptr<SoundBackend> makeManualBackend(int deviceCount) {
  return std::make_unique<ManualBackend>(deviceCount);
}
