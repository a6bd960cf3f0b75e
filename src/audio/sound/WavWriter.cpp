// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/WavWriter.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// Shifting out the low byte first keeps the field little-endian whatever the host's order:
// 0x0002B110 becomes 10 B1 02 00.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void header(std::uint8_t (&h)[44], std::uint32_t dataBytes) {
  const std::uint8_t fixed[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                  16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0,
                                  4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
  for (int i = 0; i < 44; ++i) h[i] = fixed[i];
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36 plus
  // the samples.
  put32(h + 4, 36 + dataBytes);
  put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::WavWriter(std::string path) : path_(std::move(path)), ring_(new std::int16_t[kRingSamples]) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) return;
  std::uint8_t h[44];
  header(h, 0);
  std::fwrite(h, 1, sizeof h, file_);
  // Started last, so the header already fills the first 44 bytes when drain() appends samples
  // behind it.
  writer_ = std::thread([this] { run(); });
}

WavWriter::~WavWriter() { finish(); }

void WavWriter::push(const std::int16_t* samples, std::size_t count) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  // Both counters run on without wrapping and only the index is reduced, so head - tail is the
  // fill. With 262130 samples waiting, 14 fit and a push of 16 is dropped whole.
  if (kRingSamples - (head - tail) < count) return;   // a full ring drops the block
  for (std::size_t i = 0; i < count; ++i) ring_[(head + i) % kRingSamples] = samples[i];
  head_.store(head + count, std::memory_order_release);   // crossing: samples to the writer
}

std::size_t WavWriter::drain() {
  const std::size_t head = head_.load(std::memory_order_acquire);
  std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t total = head - tail;
  while (tail != head) {
    const std::size_t at = tail % kRingSamples;
    // One write stops at the ring's end: 400 samples waiting at index 262000 go out as 144, then
    // 256 from index 0.
    const std::size_t run = std::min(head - tail, kRingSamples - at);
    std::fwrite(ring_.get() + at, sizeof(std::int16_t), run, file_);   // little-endian host
    dataBytes_ += run * sizeof(std::int16_t);
    tail += run;
    tail_.store(tail, std::memory_order_release);   // crossing: room back to the audio thread
  }
  return total;
}

void WavWriter::run() {
  while (!stop_.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    drain();
  }
}

void WavWriter::finish() {
  if (file_ == nullptr) return;
  stop_.store(true, std::memory_order_release);
  if (writer_.joinable()) writer_.join();
  // run() can leave its loop with samples still in the ring. Only after the join may this thread
  // drain, since tail_, dataBytes_ and file_ belong to the writer until then.
  drain();
  std::uint8_t h[44];
  // The cap leaves room for the 36 that header() adds: 0xFFFFFFD0 + 36 still fits in 32 bits.
  header(h, static_cast<std::uint32_t>(dataBytes_ > 0xFFFFFFD0u ? 0xFFFFFFD0u : dataBytes_));
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file_);
  std::fflush(file_);
  ::fsync(fileno(file_));
  std::fclose(file_);
  // Makes a second call return at once, as when the destructor follows an explicit finish().
  file_ = nullptr;
}
