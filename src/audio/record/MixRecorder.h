// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// MixRecorder: records what a device plays into a FLAC or WAV file (44100 Hz, 16-bit
// stereo) through libsndfile, on a writer thread of its own. It is a MixTap: the device's
// audio thread only copies each finished block into a preallocated MixRing.
//
// A recording ends cleanly in every case, and the file written so far stays valid:
//   - stop() (the user, the window closing, SIGTERM through the window's close): the
//     writer drains the ring and closes the file (headers final).
//   - the disk fills (less than 64 KiB left before a write, or a write fails): the writer
//     closes the file and the recording ends with Ended::DiskFull. Stopping while some
//     room is left lets the last frame and the final headers reach the file.
//   - the writer falls behind (the ring is full when the audio thread brings a block):
//     that block and every later one are dropped, the writer writes what the ring holds,
//     closes the file and the recording ends with Ended::FellBehind. The sound itself
//     never waits for the recorder.
//   - the process is killed: FLAC frames reach the file as they are encoded (the
//     stream's length field then reads "unknown", which players accept); a WAV file's
//     header is rewritten every kHeaderInterval frames. Either file plays up to about its
//     last written second.
//
// Threads: start(), stop(), the destructor and the status getters on the owner thread
// (UI). deliver() on the audio thread of the device the recorder is attached to. The
// writer thread touches only the ring's consumer side, the file and the atomics below.
// Crossings: `accepting_` (owner/writer → audio thread, whether deliver copies), the
// ring (audio → writer), `framesDelivered_` (audio → owner), `framesWritten_`,
// `ended_` and `finished_` (writer → owner), `stopRequested_` (owner → writer).
// Ownership: the owner must detach the recorder from its device (SoundDevice::setMixTap
// with null) before destroying it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/record/MixRing.h"
#include "audio/sound/MixTap.h"

struct sf_private_tag;

enum class RecordFormat { Flac, Wav };

class MixRecorder : public MixTap {
 public:
  static constexpr std::uint32_t kRate = 44100;
  static constexpr std::size_t kDefaultRingFrames = 8 * kRate;   // 8 s, 1.4 MB
  static constexpr std::size_t kChunkFrames = 4096;              // the writer's unit
  static constexpr std::uint64_t kHeaderInterval = kRate / 2;    // WAV header rewrites

  enum class Ended { Running, ByOwner, DiskFull, FellBehind };

  explicit MixRecorder(std::size_t ringFrames = kDefaultRingFrames);
  ~MixRecorder() override;   // stop()
  MixRecorder(const MixRecorder&) = delete;
  MixRecorder& operator=(const MixRecorder&) = delete;

  // Creates the file (replacing none: false when it exists or cannot be created, with
  // error()) and starts the writer; blocks delivered from now on are recorded.
  // pre: not recording (a finished recording must have been stop()ped).
  bool start(const std::string& path, RecordFormat format);
  // Ends the recording (when it has not ended on its own), writes what is left, closes
  // the file and joins the writer. Idempotent.
  void stop();

  // True from start() until the recording ended (by stop() or on its own).
  bool recording() const;
  // Running while recording; after the end, why it ended (kept until the next start).
  Ended ended() const { return ended_.load(std::memory_order_acquire); }
  // Frames the audio thread has handed to this recording (its position in the file as
  // the mix goes on) and frames the writer has given to the file.
  std::uint64_t framesDelivered() const { return framesDelivered_.load(std::memory_order_acquire); }
  std::uint64_t framesWritten() const { return framesWritten_.load(std::memory_order_acquire); }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  // The errno of a start that failed at the file (EEXIST for a file already there); 0
  // after a start that succeeded.
  int errorNumber() const { return errorNumber_; }

  // Audio thread.
  void deliver(const std::int16_t* samples, std::size_t frames) noexcept override;

 private:
  void writerLoop();
  bool drain();   // writer thread: false when a write failed
  void finish(Ended why);

  MixRing ring_;
  std::vector<std::int16_t> chunk_;   // the writer's copy out of the ring
  sf_private_tag* file_ = nullptr;       // the writer's while it runs
  RecordFormat format_ = RecordFormat::Flac;
  std::string path_;
  std::string error_;
  int errorNumber_ = 0;
  std::thread writer_;
  std::uint64_t headerWrittenAt_ = 0;   // writer thread

  std::atomic<bool> accepting_{false};
  std::atomic<bool> overflowed_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> finished_{true};
  std::atomic<Ended> ended_{Ended::ByOwner};
  std::atomic<std::uint64_t> framesDelivered_{0};
  std::atomic<std::uint64_t> framesWritten_{0};
};

// "Recordings/2026-12-21 21-05-09.flac": folder, the local date and time of `when`
// (seconds since the epoch), the format's extension.
std::string recordingFileName(const std::string& folder, long long when, RecordFormat format);
