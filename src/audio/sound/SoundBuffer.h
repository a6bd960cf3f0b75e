// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SoundBuffer: a looping buffer of one sound device, what the deck engine
// writes its sound into. The bytes are PCM in the buffer's own format (16-bit signed,
// one or two interleaved channels, any rate); the device's audio thread reads them at
// the buffer's frequency, resamples them to the device's 44100 Hz stereo, applies the
// volume and mixes them with the device's other playing buffers.
//
// Created by SoundDevice::createBuffer; owned by the caller. Destroying it releases it
// on any thread that owns it, also while the audio thread mixes it: the device stops
// reading it at the next block and frees its memory on a later release or at close, never
// on the audio thread. A buffer may outlive its SoundDevice object (it then stays silent).
//
// Threads:
//   - lock(), unlock(), play(), stop(), setCurrentPosition(), currentPosition(): one thread
//     at a time (the deck timer, or the UI thread while the timer is stopped).
//   - setFrequency(), setVolume() and their getters: any thread, also concurrently with
//     the calls above (atomic words; the audio thread picks them up at its next block and
//     ramps to them across that block).
//   - The bytes handed out by lock() are shared with the audio thread without a mutex:
//     the writer keeps to the region the play cursor has left (the deck's halves), or
//     writes while the buffer is stopped (stop() returns only after the audio thread has
//     finished any block that read it). No block reads a locked region, so a writer that
//     comes late (the cursor, or what the audio thread reads ahead of it, already there)
//     costs a gap, never a torn read (see lock()). unlock() publishes the bytes (release);
//     lock() and currentPosition() take in what the audio thread has finished (acquire).
#pragma once

#include <cstdint>
#include <memory>

#include "audio/sound/WaveFormat.h"

class VoiceMixer;
struct Voice;

class SoundBuffer {
 public:
  // Volumes are attenuations in hundredths of a decibel, 0 (full level) down to this
  // value, which is silence; the decks' volume bars and the mixer's fader count in these
  // units, so the value stays what it is.
  static constexpr int kSilentVolume = -10000;
  // Playback rates in Hz: setFrequency clamps to these, and no buffer is made for a
  // format faster than kMaxFrequency. They are far outside what a deck asks for (a 48 kHz
  // song at +20 % plays at 57.6 kHz) and stay as they are: the tests of the clamp and of
  // refused formats, and every deck's rate, rely on them.
  static constexpr std::uint32_t kMinFrequency = 200;
  static constexpr std::uint32_t kMaxFrequency = 200000;
  // How far the read cursor stays behind the mixed position (frames): what a converter
  // start reads before its cursor. The play cursor leads the read cursor by no more.
  static constexpr std::uint32_t kReadBehindFrames = 320;

  // The first region of a lock; a second region (wrap past the end) is never handed out:
  // a lock reaching past the end is cut at the end. The deck writes a half of its play
  // ring, or its cue loop from the start; neither wraps, so one region is all it needs.
  struct Region {
    std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    explicit operator bool() const { return data != nullptr; }
  };

  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Region of `bytes` bytes from `offset` (cut at the end of the buffer); empty when
  // offset >= size(). The data stay valid until unlock() and while the buffer lives.
  // Until unlock(), the audio thread reads none of the region's bytes: a block that would
  // (the cursor in it or about to reach it: a late writer) fades the buffer out from its
  // copy and holds the cursor, so a late write costs a gap, never a torn read. Returns
  // once the audio thread has left any block that started before the lock (a yield at most).
  Region lock(std::uint32_t offset, std::uint32_t bytes);
  // Publishes what was written into the region (its length as locked, or less).
  void unlock(const Region& region);

  // Starts playing, always looping, from the current play cursor; the sound fades in over
  // 5 ms (221 frames of the device). Idempotent.
  void play();
  // Stops; the play cursor stays where the sound stopped and a later play() resumes there.
  // What follows the cursor fades out over 5 ms from a copy the audio thread keeps, so
  // returns once the audio thread has left any block that still saw the buffer playing
  // (a short yield at most), and the whole buffer may be rewritten afterwards. A play()
  // during the fade-out, or even before the audio thread's next block, starts once it is
  // over (fading in).
  void stop();
  bool isPlaying() const;

  // Sets the play cursor (bytes, rounded down to a whole frame, taken modulo size()).
  // While the buffer sounds, the old place fades out first (5 ms, the cursor waiting at
  // the new place) and the new one fades in.
  void setCurrentPosition(std::uint32_t bytes);
  // The play cursor: byte offset of the frame being heard now, i.e. the mixed position
  // less the output latency the backend reports (exact on the manual device). Until the
  // first frame played since play() or setCurrentPosition() is heard, it stays where that
  // run began (not the sound still queued from before it). While playing it only moves
  // forward (and wraps); while stopped: where play() will resume.
  std::uint32_t currentPosition() const;
  // The read cursor: byte offset of the first frame the audio thread may still read,
  // the mixed position less what a converter start reads before it (never before where
  // the run began). It runs ahead of the play cursor by the output latency: a writer
  // refilling the region this cursor has left never changes sound the device still has
  // to read, however long the backend's queue. Same thread rule as currentPosition().
  std::uint32_t readPosition() const;

  // Where the audio thread has mixed to (frames within the buffer, fractional) and the
  // device's frame count at that moment (frames of 44100 Hz), both from one block. Any
  // thread but an audio thread; two buffers of one device read this way compare at one
  // device instant. While the audio thread writes the pair it yields and reads again
  // (kClockAttempts times at most, a block's mix of one buffer at a time); valid false
  // when no consistent pair came.
  struct MixedClock {
    bool valid = false;
    double frame = 0;
    std::uint64_t deviceFrames = 0;
  };
  static constexpr int kClockAttempts = 10000;
  MixedClock mixedClock() const;

  // Playback rate in Hz (clamped to kMinFrequency..kMaxFrequency). Starts at the
  // format's rate. Any rate but 44100 Hz goes through the device's converter, which
  // keeps the band to 0.9 of the lower Nyquist frequency; the first change away from
  // 44100 Hz while playing hands over to it without a slip, and it keeps running after.
  void setFrequency(std::uint32_t hz);
  std::uint32_t frequency() const;
  // Attenuation in hundredths of a decibel, clamped to -10000..0; gain = 10^(v/2000),
  // -10000 is silence. Starts at 0.
  void setVolume(int hundredthsDb);
  int volume() const;
  // The song's gain, in hundredths of a decibel (kMinTrim..kMaxTrim, positive raises it): a
  // fixed part of the level under the volume, gain = 10^((volume + trim)/2000) while the
  // volume is above silence. Set while the buffer is stopped, before it first sounds (the
  // deck sets it at load); any thread, an atomic word as the volume. Starts at 0.
  static constexpr int kMinTrim = -3000;
  static constexpr int kMaxTrim = 2400;
  void setTrim(int hundredthsDb);
  int trim() const;

  // Key lock: on, a rate other than the format's changes the tempo and leaves the key
  // (TempoStretcher; the cursors count the buffer's frames as at that rate through the
  // converter); off, the buffer plays exactly as without it. Turning it on the first time
  // makes the buffer's stretcher, all of its memory at once (a few milliseconds; the
  // audio thread only ever uses it). Switching while playing cross-fades across one
  // 256-frame block, without a slip. Off at creation.
  // Threads: an owner thread, one at a time (the deck calls it on the UI thread, also
  // while its timer runs: the timer's calls touch none of what this does).
  void setKeyLock(bool on);
  bool keyLock() const;

  std::uint32_t size() const;          // bytes
  const WaveFormat& format() const;

 private:
  friend class SoundDevice;
  SoundBuffer(std::shared_ptr<VoiceMixer> mixer, Voice* voice);

  std::uint32_t heardFrame() const;
  double mixedPosition() const;   // frames, as the audio thread left it after its last block
  // Device frames of the run started at runFrame_ that the audio thread has mixed.
  std::uint64_t framesOfRun() const;
  void beginRun(std::uint32_t frame);

  std::shared_ptr<VoiceMixer> mixer_;
  Voice* voice_;   // owned by mixer_ (retired there by the destructor)
  // The last cursor reported while playing (frames; -1: none since the last set or stop).
  // The latency estimate jitters; a cursor that stepped back a little would look like a
  // wrap to the deck, so while playing it never moves backwards by less than half the
  // buffer. Touched only by the one thread that reads the cursor (see the contract).
  mutable std::int64_t lastHeard_ = -1;
  // Where the latest run began (play() from stopped, setCurrentPosition()), frames, and
  // the voice's framesSounded at that moment. Same single thread as lastHeard_.
  std::uint32_t runFrame_ = 0;
  std::uint64_t soundedBeforeRun_ = 0;
};
