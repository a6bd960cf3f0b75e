// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/SongAnalyser.h"

#include <sys/stat.h>

#include <algorithm>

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

std::optional<SongAnalysis> SongAnalyser::analyse(const std::string& path, const std::atomic<bool>* cancel) {
  SongAnalysis row;
  row.path = path;
  const FileStamp stamp = stampOf(path);
  row.size = stamp.size;
  row.mtimeNs = stamp.mtimeNs;
  row.analyser = kAnalyserVersion;
  DecoderStream decoder;
  if (stamp.size < 0 || !decoder.open(path)) return row;   // analysable stays false

  const int channels = std::clamp(decoder.channels(), 1, 2);
  const int rate = decoder.sampleRate();
  // The decoder's exact length bounds what is measured: its last read pads with silence.
  const std::int64_t length = static_cast<std::int64_t>(decoder.durationCs()) * rate / 100;
  pcm_.resize(kBlockFrames * static_cast<std::size_t>(channels));
  floats_.resize(pcm_.size());
  for (auto& measure : measures_) {
    measure->begin(rate, channels);
    if (length > 0) measure->expectFrames(length);
  }

  std::int64_t frames = 0;
  bool ended = false;
  while (!ended) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    ended = decoder.read(pcm_.data(), pcm_.size() * sizeof(std::int16_t)) == DecoderStream::kEndOfInput;
    std::int64_t n = static_cast<std::int64_t>(kBlockFrames);
    if (length > 0) n = std::min(n, length - frames);
    if (n <= 0) break;
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < count; ++i) floats_[i] = static_cast<float>(pcm_[i]) * (1.0f / 32768.0f);
    for (auto& measure : measures_) measure->add(floats_.data(), static_cast<std::size_t>(n));
    frames += n;
  }
  row.analysable = frames > 0;
  row.durationS = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
  for (auto& measure : measures_) measure->finish(row);
  return row;
}
