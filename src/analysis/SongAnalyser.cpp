// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/SongAnalyser.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

#include "analysis/SongMeasures.h"
#include "audio/DecoderStream.h"

FileStamp stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStamp{};
  return FileStamp{static_cast<std::int64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

SongAnalyser::SongAnalyser() : SongAnalyser(makeSongMeasures()) {}

SongAnalyser::SongAnalyser(std::vector<std::unique_ptr<SongMeasure>> measures) : measures_(std::move(measures)) {}

struct SongAnalyser::Opened {
  DecoderStream decoder;
  int channels = 0;
  int rate = 0;
  std::int64_t length = 0;   // frames; 0 when unknown
};

// The row's file fields, the decoder open and every measure begun; false when the file
// does not decode (the row then says so).
bool SongAnalyser::begin(const std::string& path, SongAnalysis& row, Opened& opened) {
  row.path = path;
  const FileStamp stamp = stampOf(path);
  row.size = stamp.size;
  row.mtimeNs = stamp.mtimeNs;
  row.analyser = kAnalyserVersion;
  if (stamp.size < 0 || !opened.decoder.open(path)) return false;
  opened.channels = std::clamp(opened.decoder.channels(), 1, 2);
  opened.rate = opened.decoder.sampleRate();
  // The decoder's exact length bounds what is measured: its last read pads with silence.
  opened.length = static_cast<std::int64_t>(opened.decoder.durationCs()) * opened.rate / 100;
  pcm_.resize(kBlockFrames * static_cast<std::size_t>(opened.channels));
  floats_.resize(pcm_.size());
  for (auto& measure : measures_) {
    measure->begin(opened.rate, opened.channels);
    if (opened.length > 0) measure->expectFrames(opened.length);
  }
  return true;
}

void SongAnalyser::finish(SongAnalysis& row, std::int64_t frames, int rate) {
  row.analysable = frames > 0;
  row.durationS = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
  for (auto& measure : measures_) measure->finish(row);
}

namespace {

// The next block of the song as floats into `out`; its frames (0 at the end).
std::size_t decodeBlock(DecoderStream& decoder, std::vector<std::int16_t>& pcm, float* out, int channels,
                        std::int64_t length, std::int64_t done, bool& ended) {
  if (ended) return 0;
  ended = decoder.read(pcm.data(), pcm.size() * sizeof(std::int16_t)) == DecoderStream::kEndOfInput;
  std::int64_t n = static_cast<std::int64_t>(pcm.size() / static_cast<std::size_t>(channels));
  if (length > 0) n = std::min(n, length - done);
  if (n <= 0) {
    ended = true;
    return 0;
  }
  const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(pcm[i]) * (1.0f / 32768.0f);
  return static_cast<std::size_t>(n);
}

// Decoded blocks between the decoding thread and the helpers. Slot k holds block k modulo
// the ring; the decoder reuses a slot once every helper has passed it. Thread crossing:
// the slots' floats are handed over under `mutex` (a block published, a block passed).
class BlockRing {
 public:
  BlockRing(std::size_t slots, std::size_t floats, int readers)
      : data_(slots, std::vector<float>(floats)), frames_(slots, 0), passed_(static_cast<std::size_t>(readers), 0) {}

  float* slotToFill() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return published_ - *std::min_element(passed_.begin(), passed_.end()) < data_.size(); });
    return data_[published_ % data_.size()].data();
  }
  void publish(std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (frames == 0) {
      ended_ = true;
    } else {
      frames_[published_ % data_.size()] = frames;
      ++published_;
    }
    changed_.notify_all();
  }
  // Reader r's next block, or frames 0 at the end.
  std::pair<const float*, std::size_t> next(std::size_t r) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return passed_[r] < published_ || ended_; });
    if (passed_[r] == published_) return {nullptr, 0};
    const std::size_t slot = passed_[r] % data_.size();
    return {data_[slot].data(), frames_[slot]};
  }
  void pass(std::size_t r) {
    std::lock_guard lock(mutex_);
    ++passed_[r];
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<float>> data_;
  std::vector<std::size_t> frames_;
  std::vector<std::size_t> passed_;   // blocks each reader has finished
  std::size_t published_ = 0;
  bool ended_ = false;
};

}  // namespace

std::optional<SongAnalysis> SongAnalyser::analyse(const std::string& path, const std::atomic<bool>* cancel) {
  SongAnalysis row;
  Opened opened;
  if (!begin(path, row, opened)) return row;   // analysable stays false
  std::int64_t frames = 0;
  bool ended = false;
  while (!ended) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    const std::size_t n = decodeBlock(opened.decoder, pcm_, floats_.data(), opened.channels, opened.length, frames, ended);
    for (auto& measure : measures_) measure->add(floats_.data(), n);
    frames += static_cast<std::int64_t>(n);
  }
  finish(row, frames, opened.rate);
  return row;
}

// Helper h runs measures h, h + helpers, ... of the list on every block, in order.
SongAnalysis SongAnalyser::analyseSpread(const std::string& path, int helpers) {
  helpers = std::min(helpers, static_cast<int>(measures_.size()));
  if (helpers < 1) return *analyse(path);
  SongAnalysis row;
  Opened opened;
  if (!begin(path, row, opened)) return row;
  // A slot holds kSlotBlocks decoded blocks: fewer hand-overs, each a wake-up of the helpers.
  BlockRing ring(kRingBlocks, kSlotBlocks * floats_.size(), helpers);
  std::vector<std::thread> threads;
  for (int h = 0; h < helpers; ++h) {
    threads.emplace_back([this, &ring, h, helpers] {
      const auto r = static_cast<std::size_t>(h);
      for (auto [block, n] = ring.next(r); n > 0; std::tie(block, n) = ring.next(r)) {
        for (std::size_t m = r; m < measures_.size(); m += static_cast<std::size_t>(helpers)) measures_[m]->add(block, n);
        ring.pass(r);
      }
    });
  }
  std::int64_t frames = 0;
  bool ended = false;
  while (!ended) {
    float* slot = ring.slotToFill();
    std::size_t n = 0;
    for (std::size_t b = 0; b < kSlotBlocks && !ended; ++b) {
      const std::size_t got = decodeBlock(opened.decoder, pcm_, slot + n * static_cast<std::size_t>(opened.channels),
                                          opened.channels, opened.length, frames, ended);
      n += got;
      frames += static_cast<std::int64_t>(got);
    }
    ring.publish(n);
  }
  ring.publish(0);
  for (std::thread& thread : threads) thread.join();
  finish(row, frames, opened.rate);
  return row;
}
