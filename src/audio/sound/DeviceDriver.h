// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// DeviceDriver: the backend half of an opened device: the stream and the audio thread
// that calls VoiceMixer::mix for it. Internal to the sound layer.
//
// Threads: start() and stop() on the owner thread (the SoundDevice's); the driver's own
// audio thread calls only VoiceMixer::mix and VoiceMixer::reportLatency. The describing
// getters (link(), underruns(), latencyMs(), fallbacks()) from any thread.
#pragma once

#include <string>

#include "audio/sound/SoundLink.h"

class VoiceMixer;

class DeviceDriver {
 public:
  virtual ~DeviceDriver() = default;
  // Begins feeding the stream from `mixer`, which outlives the driver's stop().
  // `streamName` names the stream for the sound server's mixer ("Mixtrel main output").
  virtual bool start(VoiceMixer& mixer, const std::string& streamName) = 0;
  // Ends the stream and joins its audio thread (and any helper thread); idempotent.
  virtual void stop() = 0;
  virtual bool isManual() const { return false; }
  // Times the server ran out of sound from this device since it opened.
  virtual unsigned underruns() const { return 0; }
  // Whether the stream plays now or waits for its server or device to come back.
  virtual SoundLink link() const { return SoundLink::Up; }
  // The queue between the mix and the speaker the server reports now, milliseconds.
  virtual unsigned latencyMs() const { return 0; }
  // Times the device did not come back with its server and the default output was
  // opened in its place.
  virtual unsigned fallbacks() const { return 0; }
};
