// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/SoundDevice.h"

#include <algorithm>

#include "audio/sound/DeviceDriver.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/VoiceMixer.h"

namespace {
// Ties one mixer to one backend driver and creates the buffers that the mixer plays. A device is
// built first and then started with its driver; if the driver is missing or fails to start, the
// mixer is marked closed, and that mark alone decides whether the device counts as open. Questions
// about the stream go to the driver and get fixed answers when there is none, while a manual
// device mixes on the calling thread.
constexpr std::uint32_t kMaxBytes = 64u << 20;

bool acceptable(const WaveFormat& f) {
  return f.formatTag == WaveFormat::kFormatPcm && f.bitsPerSample == 16 &&
         (f.channels == 1 || f.channels == 2) && f.samplesPerSec >= 1 &&
         f.samplesPerSec <= SoundBuffer::kMaxFrequency;
}
}  // namespace

// identity_ is computed from the member name_, because the parameter has been moved from by then;
// this relies on name_ being declared before identity_ in the class.
SoundDevice::SoundDevice(std::string backend, std::string name, std::string description)
    : backend_(std::move(backend)),
      name_(std::move(name)),
      description_(std::move(description)),
      identity_(deviceIdentity(name_)),
      mixer_(std::make_shared<VoiceMixer>()) {}

SoundDevice::~SoundDevice() { close(); }

void SoundDevice::start(std::unique_ptr<DeviceDriver> driver, std::string streamName) {
  streamName_ = std::move(streamName);
  driver_ = std::move(driver);
  // A driver that fails to start is dropped at once, so close() will not call stop() on it.
  if (driver_ && !driver_->start(*mixer_, streamName_)) driver_.reset();
  if (!driver_) mixer_->setClosed();
}

std::unique_ptr<SoundBuffer> SoundDevice::createBuffer(const WaveFormat& format, std::uint32_t bytes) {
  if (!isOpen() || !acceptable(format)) return nullptr;
  WaveFormat f = format;
  // Block size and byte rate are derived here, so the caller's values for them have no effect:
  // stereo gives 4 bytes a frame, mono 2.
  f.blockAlign = static_cast<std::uint16_t>(f.channels * 2);
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  if (bytes > kMaxBytes) return nullptr;
  // 10 bytes of stereo make 2 frames; 3 bytes make none and are refused below.
  const std::uint32_t frames = bytes / f.blockAlign;
  if (frames == 0) return nullptr;
  Voice* voice = mixer_->add(f, frames);
  if (voice == nullptr) return nullptr;
  // Only the lower bound can act, since acceptable() has already refused rates above
  // kMaxFrequency.
  voice->frequency.store(std::clamp(f.samplesPerSec, SoundBuffer::kMinFrequency, SoundBuffer::kMaxFrequency));
  return std::unique_ptr<SoundBuffer>(new SoundBuffer(mixer_, voice));
}

std::size_t SoundDevice::bufferCount() const { return mixer_->voiceCount(); }

void SoundDevice::close() {
  // A second call finds no driver and just marks the mixer closed again.
  if (driver_) driver_->stop();
  driver_.reset();
  mixer_->setClosed();
}

bool SoundDevice::isOpen() const { return !mixer_->closed(); }

const std::string& SoundDevice::name() const { return name_; }
const std::string& SoundDevice::description() const { return description_; }
const std::string& SoundDevice::identity() const { return identity_; }
const std::string& SoundDevice::backend() const { return backend_; }

std::uint32_t SoundDevice::latencyFrames() const { return mixer_->latencyBehindMixed(); }

std::uint64_t SoundDevice::framesMixed() const { return mixer_->framesMixed(); }

void SoundDevice::setMixTap(MixTap* tap) { mixer_->tap().attach(tap); }

unsigned SoundDevice::underruns() const { return driver_ ? driver_->underruns() : 0; }

SoundLink SoundDevice::link() const { return driver_ ? driver_->link() : SoundLink::Up; }

unsigned SoundDevice::latencyMs() const { return driver_ ? driver_->latencyMs() : 0; }

unsigned SoundDevice::fallbacks() const { return driver_ ? driver_->fallbacks() : 0; }

const std::string& SoundDevice::streamName() const { return streamName_; }

bool SoundDevice::isManual() const { return driver_ && driver_->isManual(); }

std::vector<std::int16_t> SoundDevice::render(std::size_t frames) {
  if (!isManual()) return {};
  std::vector<std::int16_t> out(frames * 2);
  render(out.data(), frames);
  return out;
}

bool SoundDevice::render(std::int16_t* out, std::size_t frames) {
  if (!isManual()) return false;
  mixer_->mix(out, frames);
  if (manualLatency_ != 0) mixer_->reportLatency(manualLatency_, false);
  return true;
}

void SoundDevice::setManualLatency(std::uint32_t frames) {
  if (!isManual()) return;
  manualLatency_ = frames;
  // Reported here as well because render() skips a latency of 0, so going back to 0 would
  // otherwise never reach the mixer.
  mixer_->reportLatency(frames, false);
}
