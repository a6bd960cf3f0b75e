// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// VoiceMixer: the voices (buffer contents and controls) of one device and the mix of
// them into the device's 44100 Hz stereo blocks. Internal to the sound layer; shared by a
// SoundDevice and its SoundBuffers (shared_ptr), so buffers may outlive the device.
//
// A block: each playing voice's frames go into a float bus (at the device's rate straight
// from its samples, else through its converter) with its gain, steady or ramped across
// the block when the volume changed; the bus is then rounded and saturated to 16 bits
// once. The inner loops are in MixKernels.h. The voices' converters take their
// downsampling tables from the mixer's SincTableShelf, so voices at one pitch read one.
//
// Key lock: a voice whose key lock is on and whose rate is not its frames' own plays
// through its TempoStretcher instead (the tempo changes, the key stays). The stretcher's
// output is aligned with the cursor, so switching between it and the plain path (the copy
// or the converter) cross-fades across one block without a slip. With key lock off
// nothing of it runs: the voice plays exactly as without it.
//
// No clicks: a voice that starts sounding (play, resume, after a jump of its cursor)
// fades in over kFadeFrames; one that stops or jumps while sounding fades out over as
// many frames. The fade-out plays the sound that would have followed from a copy (the
// tail) taken at the end of every block the voice played, so the buffer's bytes are
// never read after stop() has returned, and the cursor stays where the voice stopped.
//
// Threads and crossings:
//   - add(), retire(), voiceCount(): owner threads (UI, deck timer), serialised by
//     ownerMutex_, which the audio thread never touches.
//   - mix(), reportLatency(): the audio thread (the backend's, or the caller of
//     SoundDevice::render on manual devices), one at a time. mix() never allocates,
//     never locks and never frees.
//   - A writer's lock (Voice::locked) is stored before the writer waits for the running
//     block (seq_cst both), so every block that runs while the bytes change sees it and
//     reads none of them: the voice fades out from its copy and waits at its cursor.
//   - The slot table is the only crossing for voices: owners store a voice pointer into
//     a free slot (release) or clear it (seq_cst); the audio thread loads each slot once
//     per block inside an odd epoch. A retired voice is freed by an owner thread once the
//     epoch shows that no block that could have seen it is still running.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "audio/sound/WaveFormat.h"
#include "audio/sound/MixTapSlot.h"
#include "audio/sound/SincResampler.h"
#include "audio/sound/SincTableShelf.h"
#include "audio/sound/TempoStretcher.h"

struct Voice {
  static constexpr std::uint64_t kNoRequest = ~std::uint64_t{0};
  static constexpr std::uint32_t kChunkFrames = 1024;   // resampler input per call, at most
  static constexpr std::uint32_t kFadeFrames = 221;     // 5 ms at 44100 Hz: fades in and out
  static constexpr std::uint32_t kTailFrames = 1024;    // input kept for a fade-out, at most

  Voice(const WaveFormat& format, std::uint32_t frames);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // Fixed at creation.
  const WaveFormat format;
  const std::uint32_t frames;
  // The buffer's bytes (frames * blockAlign), held as 16-bit samples so the mix reads
  // them as such; writers see them as bytes through SoundBuffer::lock (little-endian host).
  const std::unique_ptr<std::int16_t[]> samples;

  // Controls: owner threads write, the audio thread reads at the start of each block.
  std::atomic<bool> playing{false};
  std::atomic<std::uint32_t> stops{0};   // stop() calls: a stop and a play between two blocks still fade
  std::atomic<std::uint64_t> positionRequest{kNoRequest};   // frame
  std::atomic<std::uint32_t> frequency;
  std::atomic<int> volume{0};
  std::atomic<int> trim{0};   // the song's gain (SoundBuffer::setTrim), set before it sounds
  std::atomic<std::uint32_t> published{0};   // unlock(): release of the written bytes
  // The frames a writer holds locked, first << 32 | end (kNoRequest: none). A block that
  // would read any of them leaves the buffer's bytes alone (see mixVoice).
  std::atomic<std::uint64_t> locked{kNoRequest};

  // Key lock (SoundBuffer::setKeyLock): the owner makes the stretcher once, before it
  // publishes it (release); the audio thread loads it (acquire) while keyLock is on. It
  // lives as long as the voice and is freed with it, on an owner thread.
  std::atomic<bool> keyLock{false};
  std::atomic<TempoStretcher*> stretcher{nullptr};
  std::unique_ptr<TempoStretcher> ownedStretcher;   // owner threads only

  // Results: the audio thread writes after each block (release).
  std::atomic<std::uint64_t> position{0};    // mixed position, frames in 32.32 fixed point
  std::atomic<std::uint32_t> blocksMixed{0};
  // Device frames mixed from the buffer's own bytes so far (not its fade-outs): owners
  // tell from it whether the first frame of a run they started has reached the speaker.
  std::atomic<std::uint64_t> framesSounded{0};
  // The device's frame count at the end of the latest block, with `position` as that
  // block left it: a pair readers take together under `clockSeq` (odd while the audio
  // thread writes them), so that two buffers' positions compare at one device instant.
  std::atomic<std::uint32_t> clockSeq{0};
  std::atomic<std::uint64_t> mixedThrough{0};

  // Audio-thread state (touched only by mix()).
  const std::unique_ptr<SincResampler> resampler;   // made with the voice (owner thread)
  bool resampling = false;
  bool stretching = false;        // the stretcher plays the voice (key lock at a tempo not 0 %)
  bool sounding = false;          // the last block played it on from where it stands
  std::uint32_t stopsSeen = 0;    // `stops` as the last block saw it
  bool tailResampled = false;     // the tail goes through the converter (it was running)
  std::uint32_t fadeIn = 0;       // frames of the fade-in played (kFadeFrames: full gain)
  std::uint32_t fadeOutLeft = 0;  // frames of the fade-out still to play from the tail
  float gain = 1.0f;
  int gainVolume = 0;             // the volume `targetGain` was computed for
  int gainTrim = 0;               // the trim `targetGain` was computed for
  float targetGain = 1.0f;         // gainOf(gainVolume), computed when the volume changes
  double lastRatio = 1.0;         // the converter's ratio at the end of the last block
  double cursor = 0.0;            // heard-side position in frames, [0, frames)
  std::uint32_t readFrame = 0;    // next frame handed to the resampler
  const std::unique_ptr<float[]> input;    // kChunkFrames * channels
  const std::unique_ptr<float[]> output;   // block frames * channels
  const std::unique_ptr<float[]> handover;  // block frames * channels: the other side of a hand-over
  const std::unique_ptr<std::int16_t[]> tail;   // kTailFrames * channels: what follows the cursor
  std::uint32_t tailFrames = 0;   // frames held in tail
  std::uint32_t tailRead = 0;     // next tail frame to play
};

class VoiceMixer {
 public:
  static constexpr std::size_t kMaxVoices = 64;
  static constexpr std::size_t kBlockFrames = 256;   // ramps of gain and ratio span one block

  VoiceMixer();
  ~VoiceMixer();   // frees every voice: pre: no mix() runs any more
  VoiceMixer(const VoiceMixer&) = delete;
  VoiceMixer& operator=(const VoiceMixer&) = delete;

  // Owner threads.
  Voice* add(const WaveFormat& format, std::uint32_t frames);   // null when full
  void retire(Voice* voice);
  std::size_t voiceCount() const;
  void setClosed() { closed_.store(true); }
  // Owner threads: returns once no block that started before the call is still being
  // mixed (yields meanwhile; a block takes microseconds). Never call it on the audio thread.
  void waitForRunningBlock() const;
  bool closed() const { return closed_.load(); }

  // Audio thread: mixes `frames` frames (any count) into `out` (interleaved stereo).
  void mix(std::int16_t* out, std::size_t frames);
  // Audio thread: the latency of the frames just mixed (frames until the first of them
  // is heard), reported after each mix; realTime: the latency shrinks with the clock.
  void reportLatency(std::uint32_t frames, bool realTime);

  // Any thread.
  // Frames (44100 Hz) between the end of the mixed stream and the frame heard now.
  std::uint32_t latencyBehindMixed() const;
  std::uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
  // Every call of mix() hands its finished frames to the tap attached here (MixTapSlot.h).
  MixTapSlot& tap() { return tap_; }

 private:
  void mixBlock(std::int16_t* out, std::size_t frames);
  void reclaim();   // owner threads, under ownerMutex_

  std::array<std::atomic<Voice*>, kMaxVoices> slots_{};
  std::atomic<std::uint64_t> epoch_{0};   // odd while a block is being mixed
  std::atomic<std::uint64_t> framesMixed_{0};
  std::atomic<std::uint32_t> latencyFrames_{0};
  std::atomic<std::int64_t> latencyStampNs_{0};
  std::atomic<bool> latencyRealTime_{false};
  std::atomic<bool> closed_{false};

  mutable std::mutex ownerMutex_;
  std::vector<std::pair<Voice*, std::uint64_t>> retired_;   // voice, epoch seen at retire
  std::size_t live_ = 0;

  std::array<float, kBlockFrames * 2> bus_{};
  MixTapSlot tap_;
  SincTableShelf shelf_;   // the voices' converters share their tables here (audio thread)
};
