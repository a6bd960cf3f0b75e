// DeviceDriver: the backend half of an opened device: the stream and the audio thread
// that calls VoiceMixer::mix for it. Internal to the sound layer.
//
// Threads: start() and stop() on the owner thread (the SoundDevice's); the driver's own
// audio thread calls only VoiceMixer::mix and VoiceMixer::reportLatency.
#pragma once

class VoiceMixer;

class DeviceDriver {
 public:
  virtual ~DeviceDriver() = default;
  // Begins feeding the stream from `mixer`, which outlives the driver's stop().
  virtual bool start(VoiceMixer& mixer) = 0;
  // Ends the stream and joins its audio thread; idempotent.
  virtual void stop() = 0;
  virtual bool isManual() const { return false; }
  // Times the server ran out of sound from this device (any thread).
  virtual unsigned underruns() const { return 0; }
};
