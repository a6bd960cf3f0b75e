// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SoundSystem: the sound backend of the process; lists the output devices and opens them.
//
// Backends, chosen by the environment variable MXL_SOUND:
//   pulse        (default) the PulseAudio server (also PipeWire through pipewire-pulse):
//                one playback stream per opened device, 44100 Hz, 16-bit stereo. When no
//                server answers, the null backend is used and one line says so on stderr.
//   null         two virtual devices "Null Output 1" and "Null Output 2", consumed at real
//                time by a clock thread.
//   wav:FOLDER   like null, each opened device's mix is written to FOLDER/<name>.wav
//                (the folder is created when missing)
//                (a writer thread does the file I/O; the header is completed at close).
//   manual       for tests: two devices "Manual Output 1" and "Manual Output 2" that mix
//                only when SoundDevice::render is called ("manual:N" gives N devices).
//
// Device identities are braced 38-character name-based UUIDs of the backend's device name
// (DeviceIdentity.h). The enumeration leaves out the system's alias of the default device.
// open() with an empty or unknown identity opens the default output.
//
// Threads: UI thread (or one owner thread at a time). shared() is created on first use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SoundBackend;
class SoundDevice;

struct SoundDeviceInfo {
  std::string name;          // the backend's name (pulse: the sink name)
  std::string description;   // for the user
  std::string identity;      // braced 38-character identity of name
};

class SoundSystem {
 public:
  // From a backend text as MXL_SOUND holds it ("" = pulse). An unknown text gives null,
  // with one line on stderr.
  static std::unique_ptr<SoundSystem> create(std::string_view choice);
  static std::unique_ptr<SoundSystem> fromEnvironment();
  // The process's sound system (fromEnvironment() on first use).
  static SoundSystem& shared();

  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  const std::string& backendName() const;   // "pulse", "null", "wav", "manual"
  // The devices present now, in the backend's order, without the default alias.
  std::vector<SoundDeviceInfo> devices() const;
  // The stream name of a device opened without one.
  static constexpr std::string_view kMainStream = "Mixtrel main output";

  // Opens a device; empty or unknown identity: the default output. `streamName` names
  // its stream in the sound server's mixer ("Mixtrel pre-listening"; empty: kMainStream).
  // Null when the backend cannot open it (the server went away).
  std::unique_ptr<SoundDevice> open(std::string_view identity, std::string_view streamName = {});

 private:
  explicit SoundSystem(std::unique_ptr<SoundBackend> backend);
  std::unique_ptr<SoundBackend> backend_;
};
