// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SoundDevice: one opened output of the sound layer, the device a deck engine plays
// on. Its backend plays 44100 Hz, 16-bit stereo: one playback stream
// per device, fed by the device's audio thread, which mixes every playing SoundBuffer of
// the device block by block (resampling, volume ramps, saturation to 16 bits).
//
// Made by SoundSystem::open; owned by the caller (OutputDevice). close() (or destruction)
// stops the stream and joins the audio thread; buffers still held by decks then stay
// silent and are freed when their owners release them.
//
// Threads: createBuffer(), close() and the destructor on the UI thread (or one owner
// thread at a time). The describing getters and bufferCount() from any thread; link(),
// latencyMs(), underruns() and fallbacks() from any thread while the device is open
// (they read atomics the backend's threads keep), from the owner thread always.
// render() (manual devices only) from one test thread at a time; it runs the mix on the
// calling thread as the audio thread would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound/WaveFormat.h"
#include "audio/sound/SoundBuffer.h"
#include "audio/sound/SoundLink.h"

class DeviceDriver;
class MixTap;
class VoiceMixer;

class SoundDevice {
 public:
  static constexpr std::uint32_t kRate = 44100;       // the primary format
  static constexpr std::uint16_t kChannels = 2;
  static constexpr std::size_t kMaxBuffers = 64;       // live buffers per device

  ~SoundDevice();   // close()
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // A stopped looping buffer of `bytes` bytes (rounded down to whole frames), silent
  // (zeros), cursor 0, frequency = format.samplesPerSec, volume 0. Null when the format
  // is not 16-bit PCM with 1 or 2 channels and a rate of 1..200000 Hz, when bytes holds
  // no frame or more than 64 MiB, when the device already holds kMaxBuffers buffers, or
  // after close().
  std::unique_ptr<SoundBuffer> createBuffer(const WaveFormat& format, std::uint32_t bytes);
  // Buffers created on this device and not yet released.
  std::size_t bufferCount() const;

  // Stops the stream and joins the audio thread. Idempotent.
  void close();
  bool isOpen() const;

  const std::string& name() const;          // the backend's name for the device
  const std::string& description() const;   // for the user
  const std::string& identity() const;      // braced 38-character text (DeviceIdentity.h)
  const std::string& backend() const;       // "pulse", "null", "wav", "manual"

  // The output latency the backend reports now (frames at 44100 Hz), as used by the
  // play cursors.
  std::uint32_t latencyFrames() const;
  // Times the backend's server ran short of sound from this device (pulse).
  unsigned underruns() const;
  // Whether the stream plays now, or waits for its sound server or device to come back
  // (pulse; the others are always Up). While it waits nothing is mixed: every buffer's
  // cursor stands still, and playback goes on from there when the stream is back.
  SoundLink link() const;
  // The queue the server reports between the mix and the speaker, milliseconds (pulse;
  // 0 for the others and while the stream waits).
  unsigned latencyMs() const;
  // Times the device did not come back with its server and plays on the default output
  // instead (pulse).
  unsigned fallbacks() const;
  // The stream's name on the sound server ("Mixtrel main output").
  const std::string& streamName() const;
  // Frames the audio thread has mixed since the device opened.
  std::uint64_t framesMixed() const;
  // Hands every block the device mixes from now on to `tap` (null: to none), on the audio
  // thread, before the backend plays it. Owner thread; returns once the previous tap is no
  // longer in use, so it may then be destroyed. The tap must outlive its attachment.
  void setMixTap(MixTap* tap);

  // Manual devices only: mixes `frames` frames now on the calling thread and returns them
  // interleaved (left, right); every playing buffer's cursor then has moved by exactly
  // the frames it supplied. Empty for other devices.
  std::vector<std::int16_t> render(std::size_t frames);
  // The same into `out` (2 * frames samples), without allocating: usable on a thread
  // marked real-time. False (and nothing written) for other devices.
  bool render(std::int16_t* out, std::size_t frames);
  bool isManual() const;
  // Manual devices only: from now on every render() reports `frames` frames queued
  // between the end of the mix and the frame heard, as a device with that much in its
  // output queue would (0 at the start: cursors move exactly by what was rendered).
  // Same thread as render().
  void setManualLatency(std::uint32_t frames);

 private:
  friend class SoundSystem;
  SoundDevice(std::string backend, std::string name, std::string description);
  void start(std::unique_ptr<DeviceDriver> driver, std::string streamName);

  std::string backend_;
  std::string name_;
  std::string description_;
  std::string identity_;
  std::string streamName_;
  std::shared_ptr<VoiceMixer> mixer_;
  std::unique_ptr<DeviceDriver> driver_;
  std::uint32_t manualLatency_ = 0;
};
