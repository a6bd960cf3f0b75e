// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/SoundSpan.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/DecoderStream.h"

namespace {

// Reads 10 ms blocks from the decoder's position on.
class BlockReader {
 public:
  explicit BlockReader(DecoderStream& decoder) : decoder_(decoder) {
    const int frameBytes = decoder.channels() * 2;
    const int bytes = std::max(decoder.bytesPerSecond() / 100 / frameBytes, 1) * frameBytes;
    block_.resize(static_cast<std::size_t>(bytes));
    blockCs_ = std::max(bytes * 100 / std::max(decoder.bytesPerSecond(), 1), 1);
  }
  int blockCs() const { return blockCs_; }
  // The next block; false once the input had ended before it.
  bool next() {
    if (ended_) return false;
    ended_ = decoder_.read(block_.data(), block_.size()) == DecoderStream::kEndOfInput;
    return true;
  }
  void restartAt(int cs) {
    decoder_.seek(cs);
    ended_ = false;
  }
  bool loud() const {
    const std::size_t samples = block_.size() / 2;
    for (std::size_t i = 0; i < samples; ++i) {
      std::int16_t sample;
      std::memcpy(&sample, block_.data() + 2 * i, sizeof sample);
      if (std::abs(static_cast<int>(sample)) > kSilenceThreshold) return true;
    }
    return false;
  }

 private:
  DecoderStream& decoder_;
  std::vector<std::uint8_t> block_;
  int blockCs_ = 1;
  bool ended_ = false;
};

int firstSound(BlockReader& reader) {
  reader.restartAt(0);
  for (int t = 0; t < kHeadLimitCs && reader.next(); t += reader.blockCs()) {
    if (reader.loud()) return t;
  }
  return 0;
}

// The end of the last loud block in [from, to), reading to the end of the input when
// `to` is kUnknown; kUnknown when the window holds no sound.
int lastSoundIn(BlockReader& reader, int from, int to) {
  int last = SoundSpan::kUnknown;
  reader.restartAt(from);
  for (int t = from; (to == SoundSpan::kUnknown || t < to) && reader.next(); t += reader.blockCs()) {
    if (reader.loud()) last = t + reader.blockCs();
  }
  return last;
}

}  // namespace

SoundSpan findSoundSpan(DecoderStream& decoder) {
  SoundSpan span;
  if (!decoder.isOpen() || decoder.bytesPerSecond() <= 0) return span;
  BlockReader reader(decoder);
  span.firstSoundCs = firstSound(reader);
  // Tail windows back from the (estimated) end; the first reads on to the real end of input.
  const int length = decoder.durationCs();
  if (length <= 0) return span;   // no length to count back from
  int to = SoundSpan::kUnknown;
  for (int from = length - kTailWindowCs; length - from <= kTailLimitCs + kTailWindowCs; from -= kTailWindowCs) {
    const int start = std::max(from, span.firstSoundCs);
    span.soundEndCs = lastSoundIn(reader, start, to);
    if (span.soundEndCs != SoundSpan::kUnknown || start == span.firstSoundCs) break;
    to = start;
  }
  return span;
}
