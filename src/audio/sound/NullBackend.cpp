// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The null and wav backends: two virtual devices consumed at real time by a clock thread
// (the device's audio thread) that mixes a block of 10 ms every 10 ms; the wav backend
// hands each block to a WavWriter as well.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "audio/sound/DeviceDriver.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/ThreadPriority.h"
#include "audio/sound/SoundBackend.h"
#include "audio/sound/VoiceMixer.h"
#include "audio/sound/WavWriter.h"

namespace {

constexpr std::size_t kPeriodFrames = 441;   // 10 ms at 44100 Hz

class ClockDriver final : public DeviceDriver {
 public:
  explicit ClockDriver(std::string wavPath) : wavPath_(std::move(wavPath)) {}
  ~ClockDriver() override { stop(); }

  bool start(VoiceMixer& mixer, const std::string&) override {
    if (!wavPath_.empty()) {
      writer_ = std::make_unique<WavWriter>(wavPath_);
      if (!writer_->isOpen()) return false;
    }
    thread_ = std::thread([this, &mixer] { run(mixer); });
    return true;
  }

  void stop() override {
    stop_.store(true, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
    if (writer_) writer_->finish();
  }

 private:
  void run(VoiceMixer& mixer) {
    realtime::ScopedRealtime mark("null audio");
    raiseOwnPriority(kAudioThreadPriority);
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(10000);
    auto next = clock::now();
    while (!stop_.load(std::memory_order_acquire)) {
      mixer.mix(block_, kPeriodFrames);
      mixer.reportLatency(kPeriodFrames, true);
      if (writer_) writer_->push(block_, 2 * kPeriodFrames);
      next += period;
      const auto now = clock::now();
      if (now - next > 10 * period) next = now;   // fell far behind: do not race to catch up
      std::this_thread::sleep_until(next);
    }
  }

  std::string wavPath_;
  std::unique_ptr<WavWriter> writer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::int16_t block_[2 * kPeriodFrames] = {};
};

class NullBackend final : public SoundBackend {
 public:
  explicit NullBackend(std::string folder) : folder_(std::move(folder)), name_(folder_.empty() ? "null" : "wav") {}
  const std::string& name() const override { return name_; }
  std::vector<SoundDeviceInfo> enumerate() override {
    std::vector<SoundDeviceInfo> list;
    for (const char* n : {"Null Output 1", "Null Output 2"}) list.push_back({n, n, deviceIdentity(n)});
    return list;
  }
  std::string defaultDeviceName() override { return "Null Output 1"; }
  std::unique_ptr<DeviceDriver> makeDriver(const std::string& deviceName) override {
    if (folder_.empty()) return std::make_unique<ClockDriver>(std::string());
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);   // a missing folder fails at open
    // A device opened a second time records into a file of its own.
    const int n = ++opened_[deviceName];
    std::string path = folder_ + "/" + deviceName;
    if (n > 1) path += " (" + std::to_string(n) + ")";
    return std::make_unique<ClockDriver>(path + ".wav");
  }

 private:
  std::string folder_;
  std::string name_;
  std::map<std::string, int> opened_;
};

}  // namespace

std::unique_ptr<SoundBackend> makeNullBackend(std::string wavFolder) {
  return std::make_unique<NullBackend>(std::move(wavFolder));
}
