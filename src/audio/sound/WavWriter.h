// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// WavWriter: records a device's mix (44100 Hz, 16-bit stereo) into a WAV file without
// file I/O on the audio thread: the audio thread pushes samples into a lock-free ring,
// a writer thread of its own moves them to the file every 20 ms. The header's two size
// fields (fixed-size records) are completed in place by finish().
//
// Threads: construction and finish() on the owner thread; push() on the one audio
// thread (never blocks or allocates; samples are dropped and counted when the ring is
// full); the writer thread is internal.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

class WavWriter {
 public:
  explicit WavWriter(std::string path);
  ~WavWriter();   // finish()
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  void push(const std::int16_t* samples, std::size_t count);
  // Stops the writer thread, writes what is left, completes the header, closes the file.
  void finish();

 private:
  static constexpr std::size_t kRingSamples = std::size_t{1} << 18;   // about 3 s
  void run();
  std::size_t drain();

  std::string path_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<std::int16_t[]> ring_;
  std::atomic<std::size_t> head_{0};   // written by the audio thread
  std::atomic<std::size_t> tail_{0};   // written by the writer thread
  std::atomic<bool> stop_{false};
  std::uint64_t dataBytes_ = 0;        // writer thread, then finish()
  std::thread writer_;
};
