// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/DeckEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/sound/SoundDevice.h"

DeckEngine::DeckEngine() : decoder_(std::make_unique<DecoderStream>()) {}

DeckEngine::~DeckEngine() { unload(); }

void DeckEngine::attachDevices(SoundDevice* mainDevice, SoundDevice* prelistenDevice) {
  unload();
  outputs_[kMain].device = mainDevice;
  outputs_[kPrelisten].device = prelistenDevice;
}

void DeckEngine::createBuffers(OutputBuffers& output) {
  if (output.device == nullptr) return;
  output.play = output.device->createBuffer(format_, playBufferBytes());
  output.cueLoop = output.device->createBuffer(format_, cueLoopBytes());
  if (output.play != nullptr && keyLock_) output.play->setKeyLock(true);
}

std::unique_ptr<DecoderStream> DeckEngine::openSong(const std::string& path) {
  auto decoder = std::make_unique<DecoderStream>();
  if (!decoder->open(path)) return nullptr;
  return decoder;
}

bool DeckEngine::load(const std::string& path, int leadSeconds) { return load(openSong(path), leadSeconds); }

bool DeckEngine::load(std::unique_ptr<DecoderStream> song, int leadSeconds) {
  if (loaded_) unload();
  lastReadCursor_ = 0;
  nearEndLeadCs_.store(leadSeconds * 100, std::memory_order_relaxed);
  if (song == nullptr || !song->isOpen()) return false;
  decoder_ = std::move(song);
  format_ = decoder_->format();
  span_ = findSoundSpan(*decoder_);
  levels_ = SongLevels{};
  decoder_->seek(0);
  blockBytes_ = format_.avgBytesPerSec / 4 / format_.blockAlign * format_.blockAlign;
  createBuffers(outputs_[kMain]);
  createBuffers(outputs_[kPrelisten]);
  lastBlock_.assign(blockBytes_, 0);   // the only allocation of the block path
  nearEnd_.store(0, std::memory_order_relaxed);
  blocksPastEnd_ = 0;
  nextFrame_ = lastBlockFrame_ = 0;
  loaded_ = true;
  loadedForClock_.store(true, std::memory_order_release);
  return true;
}

void DeckEngine::unload() {
  loadedForClock_.store(false, std::memory_order_release);
  for (auto& output : outputs_) {
    output.play.reset();
    output.cueLoop.reset();
    output.pendingOffset = kNoPending;
  }
  lastBlock_ = {};
  loaded_ = false;
  span_ = SoundSpan{};
  levels_ = SongLevels{};
  decoder_->close();
}

void DeckEngine::writeRegion(SoundBuffer* buffer, std::uint32_t offset, const std::uint8_t* bytes,
                             std::uint32_t count) {
  if (buffer == nullptr) return;
  const SoundBuffer::Region region = buffer->lock(offset, count);
  if (!region) return;   // this output keeps what it held
  std::memcpy(region.data, bytes, std::min(region.bytes, count));
  buffer->unlock(region);
}

// Reads the next block from the decoder into lastBlock, counting the song's frames.
void DeckEngine::decodeBlock() {
  lastBlockFrame_ = nextFrame_;
  nextFrame_ += static_cast<std::int64_t>(blockBytes_ / format_.blockAlign);
  if (decoder_->read(lastBlock_.data(), lastBlock_.size()) == DecoderStream::kEndOfInput)
    ++blocksPastEnd_;
}

// lastBlock into the half at `offset` of the output's play buffer, and the song frame it
// begins with. Crossing: the frame is an atomic word playClock reads on any thread.
void DeckEngine::writeHalf(OutputBuffers& output, std::uint32_t offset) {
  if (output.play == nullptr) return;
  output.halfFrame[offset == 0 ? 0 : 1].store(lastBlockFrame_, std::memory_order_release);
  writeRegion(output.play.get(), offset, lastBlock_.data(), blockBytes_);
}

// Writes lastBlock at `offset` of both play buffers at once; only while they are stopped
// (seek), so the audio threads never read the bytes meanwhile.
void DeckEngine::fillBlock(std::uint32_t offset) {
  decodeBlock();
  for (auto& output : outputs_) writeHalf(output, offset);
}

// While playing: the next block is decoded when the clock's read cursor has left a half,
// and each output takes it into that half once its own read cursor has left it too. The two
// outputs are two devices with clocks and latencies of their own, so the other one may
// still be reading the end of the half for a moment. An output still waiting for the
// block before (its device has not moved for a whole half: stalled, not reading) takes it
// before the next is decoded, so the sound stays in order.
void DeckEngine::queueBlock(std::uint32_t offset) {
  for (auto& output : outputs_) writePending(output);
  decodeBlock();
  for (auto& output : outputs_)
    if (output.play != nullptr) output.pendingOffset = offset;
}

void DeckEngine::writePending(OutputBuffers& output) {
  if (output.pendingOffset == kNoPending) return;
  writeHalf(output, output.pendingOffset);
  output.pendingOffset = kNoPending;
}

// Thread crossing: the bytes go to a device's audio thread through the buffer's
// lock/unlock (unlock publishes them); the read cursor read before (an acquire of what
// the audio thread published after its reads) shows that the audio thread has left the
// half. Every output's cursor is read at every step, pending or not: a cursor read less
// often than every half buffer could not tell a wrap from a small step back.
void DeckEngine::writeLeftHalves(const SoundBuffer* clock, std::uint32_t clockReadCursor) {
  for (auto& output : outputs_) {
    if (output.play == nullptr) continue;
    const std::uint32_t cursor = output.play.get() == clock ? clockReadCursor : output.play->readPosition();
    if (output.pendingOffset == kNoPending) continue;
    const bool inside = cursor >= output.pendingOffset && cursor < output.pendingOffset + blockBytes_;
    if (!inside) writePending(output);
  }
}

// The cue loops repeat the start of the most recent block. The deck seeks while its cue
// loop plays (the user drags the position); a playing loop is stopped for the rewrite, so
// the audio thread never reads the bytes while they change, and started again at once.
void DeckEngine::fillCueLoop() {
  forEach(&OutputBuffers::cueLoop, [this](SoundBuffer& loop) {
    const bool playing = loop.isPlaying();
    if (playing) loop.stop();
    writeRegion(&loop, 0, lastBlock_.data(), std::min(loop.size(), blockBytes_));
    if (playing) loop.play();
  });
}

void DeckEngine::seek(int t) { seekTo(t, 0); }

// The decoder lands on the sample of t (t * rate / 100); the frames from there to `frame`
// (under a centisecond, fewer than a block) are read and dropped.
void DeckEngine::seekFrame(std::int64_t frame) {
  const auto rate = static_cast<std::int64_t>(format_.samplesPerSec);
  if (!loaded_ || rate <= 0) return;
  frame = std::max<std::int64_t>(frame, 0);
  const auto t = static_cast<int>(frame * 100 / rate);
  seekTo(t, frame - static_cast<std::int64_t>(t) * rate / 100);
}

void DeckEngine::seekTo(int t, std::int64_t skipFrames) {
  if (!loaded_) return;
  forEach(&OutputBuffers::play, [](SoundBuffer& buffer) { buffer.setCurrentPosition(0); });
  decoder_->seek(t);
  nextFrame_ = static_cast<std::int64_t>(std::max(t, 0)) * format_.samplesPerSec / 100;
  if (skipFrames > 0) {
    decoder_->read(lastBlock_.data(), static_cast<std::size_t>(skipFrames) * format_.blockAlign);
    nextFrame_ += skipFrames;
  }
  fillBlock(0);            // half A: the sound from t on
  fillCueLoop();
  fillBlock(blockBytes_);  // half B
  for (auto& output : outputs_) output.pendingOffset = kNoPending;
  lastReadCursor_ = 0;
}

void DeckEngine::play() {
  forEach(&OutputBuffers::play, [](SoundBuffer& buffer) { buffer.play(); });
}

void DeckEngine::stop() {
  forEach(&OutputBuffers::play, [](SoundBuffer& buffer) { buffer.stop(); });
}

void DeckEngine::playCueLoop() {
  forEach(&OutputBuffers::cueLoop, [](SoundBuffer& buffer) { buffer.play(); });
}

void DeckEngine::stopCueLoop() {
  forEach(&OutputBuffers::cueLoop, [](SoundBuffer& buffer) { buffer.stop(); });
}

SoundBuffer* DeckEngine::clockBuffer() const {
  if (outputs_[kMain].play != nullptr) return outputs_[kMain].play.get();
  return outputs_[kPrelisten].play.get();
}

// Refills the half the read cursor has left since the last step; the position returned
// is the decoder's less the sound decoded ahead of the play cursor: what lies ahead of
// the read cursor, and the way from the play cursor to it (the device's output queue
// less a converter's reach). Around the ring that way is forward, unless the play cursor
// leads by no more than that reach (a queue shorter than it).
int DeckEngine::step() {
  const SoundBuffer* clock = clockBuffer();
  if (!loaded_ || clock == nullptr) return decoder_->positionCs();
  const std::uint32_t read = clock->readPosition();
  if (read >= blockBytes_ && lastReadCursor_ < blockBytes_) queueBlock(0);   // into half B
  if (read < lastReadCursor_) queueBlock(blockBytes_);                       // wrapped to A
  writeLeftHalves(clock, read);
  const std::uint32_t queuedEnd = read >= blockBytes_ ? 3 * blockBytes_ : playBufferBytes();
  lastReadCursor_ = read;
  const auto size = static_cast<std::int64_t>(playBufferBytes());
  const auto heard = static_cast<std::int64_t>(clock->currentPosition());
  std::int64_t way = (read - heard + size) % size;   // play cursor to read cursor, around the ring
  const std::int64_t lead = std::int64_t{SoundBuffer::kReadBehindFrames} * format_.blockAlign;
  if (way >= size - lead) way -= size;                // the play cursor ahead of it
  const std::int64_t queued = std::max<std::int64_t>(std::int64_t{queuedEnd - read} + way, 0);
  return decoder_->positionCs() - static_cast<int>(queued * 100 / format_.avgBytesPerSec);
}

void DeckEngine::setSongLevels(const SongLevels& levels) {
  if (!loaded_) return;
  levels_ = levels;
  for (auto& output : outputs_) {
    if (output.play != nullptr) output.play->setTrim(levels.gainHundredthsDb);
    if (output.cueLoop != nullptr) output.cueLoop->setTrim(levels.gainHundredthsDb);
  }
  if (levels.soundEndCs != SongLevels::kNone && levels.firstSoundCs != SongLevels::kNone) {
    span_.firstSoundCs = levels.firstSoundCs;
    span_.soundEndCs = levels.soundEndCs;
  }
}

void DeckEngine::updateNearEnd(int position) {
  // Thread crossing: the lead and its end come from the UI thread (mixer), nearEnd goes to
  // it; single atomic words, a value one period old is harmless. levels_ and span_ change
  // only at load, with the timer stopped.
  const bool toSoundEnd = leadFromSoundEnd_.load(std::memory_order_relaxed) && span_.soundEndCs != SoundSpan::kUnknown;
  int soundEnd = span_.soundEndCs;
  if (levels_.fadeEndCs != SongLevels::kNone) soundEnd = std::min(soundEnd, levels_.fadeEndCs);
  const int untilEnd = toSoundEnd ? soundEnd - position : durationCs() - position;
  nearEnd_.store(untilEnd < nearEndLeadCs_.load(std::memory_order_relaxed) ? 1 : 0,
                 std::memory_order_relaxed);
}

std::string DeckEngine::timeText(int position, bool elapsed) const {
  // A remaining time below zero (the length estimate shrank) reads as zero.
  const int v = std::max(elapsed ? position : durationCs() - position, 0);
  char text[24];
  std::snprintf(text, sizeof text, "%s%02d:%02d:%02d:%02d", elapsed ? "" : "-",
                v / 360000, (v % 360000) / 6000, (v % 6000) / 100, v % 100);
  return std::string(text);
}

// Thread crossing (setPitch and the volumes): called on the UI thread also while the deck
// timer runs; they only store the buffers' atomic controls, which the audio threads pick
// up at their next block. format_ changes only at load, with the timer stopped.
void DeckEngine::setPitch(int q) {
  const int rate = static_cast<int>(format_.samplesPerSec);
  const int hz = rate + q * (rate / 1000);
  forEach(&OutputBuffers::play,
          [hz](SoundBuffer& buffer) { buffer.setFrequency(static_cast<std::uint32_t>(std::max(hz, 1))); });
}

// Thread crossing: the UI thread while the timer may run; the buffers exist from load to
// unload (timer stopped), and setKeyLock touches only what the timer's calls never do.
void DeckEngine::setKeyLock(bool on) {
  keyLock_ = on;
  forEach(&OutputBuffers::play, [on](SoundBuffer& buffer) { buffer.setKeyLock(on); });
}

void DeckEngine::setPlayFrequency(std::uint32_t hz) {
  forEach(&OutputBuffers::play, [hz](SoundBuffer& buffer) { buffer.setFrequency(std::max<std::uint32_t>(hz, 1)); });
}

// Crossing: any thread. The buffers exist while loadedForClock_ is set (load and unload
// run with the timer stopped, on the thread that owns the engine), the mixed position is
// the audio thread's pair, the halves' frames are atomic words; the half under the mixed
// position is not rewritten while it is read (the refill writes only halves the read
// cursor has left).
DeckEngine::PlayClock DeckEngine::playClock() const {
  PlayClock clock;
  const SoundBuffer* buffer = clockBuffer();
  if (!loadedForClock_.load(std::memory_order_acquire) || buffer == nullptr) return clock;
  const OutputBuffers& output = outputs_[buffer == outputs_[kMain].play.get() ? kMain : kPrelisten];
  const SoundBuffer::MixedClock mixed = buffer->mixedClock();
  if (!mixed.valid) return clock;
  const double blockFrames = static_cast<double>(blockBytes_ / format_.blockAlign);
  const int half = mixed.frame < blockFrames ? 0 : 1;
  clock.valid = true;
  clock.songFrame = static_cast<double>(output.halfFrame[half].load(std::memory_order_acquire)) + mixed.frame - half * blockFrames;
  clock.deviceFrames = mixed.deviceFrames;
  clock.moving = buffer->isPlaying();
  clock.hz = buffer->frequency();
  return clock;
}

void DeckEngine::setMainVolume(int hundredthsDb) {
  OutputBuffers& output = outputs_[kMain];
  if (output.play != nullptr) output.play->setVolume(hundredthsDb);
  if (output.cueLoop != nullptr) output.cueLoop->setVolume(hundredthsDb);
}

void DeckEngine::setPrelistenVolume(int hundredthsDb) {
  OutputBuffers& output = outputs_[kPrelisten];
  if (output.play != nullptr) output.play->setVolume(hundredthsDb);
  if (output.cueLoop != nullptr) output.cueLoop->setVolume(hundredthsDb);
}

// Thread crossing: UI thread to the deck timer's next updateNearEnd (atomic word).
void DeckEngine::setNearEndLead(int seconds) {
  nearEndLeadCs_.store(seconds * 100, std::memory_order_relaxed);
}

unsigned DeckEngine::durationSeconds() const { return loaded_ ? decoder_->durationSeconds() : 0; }
int DeckEngine::durationCs() const { return loaded_ ? decoder_->durationCs() : 0; }

int DeckEngine::bufferCount() const {
  int count = 0;
  for (const auto& output : outputs_) count += (output.play != nullptr) + (output.cueLoop != nullptr);
  return count;
}

SoundBuffer* DeckEngine::playBuffer(int output) const { return outputs_[output].play.get(); }
SoundBuffer* DeckEngine::cueLoopBuffer(int output) const { return outputs_[output].cueLoop.get(); }
