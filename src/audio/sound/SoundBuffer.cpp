// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "audio/sound/VoiceMixer.h"

namespace {
constexpr double kFixedOne = 4294967296.0;
static_assert(SoundBuffer::kReadBehindFrames == SincResampler::kMaxReach,
              "the read cursor stays a converter's reach behind the mix");

// The cursor is summed in doubles: a whole frame reached is a whole frame.
std::uint32_t wholeFrame(double frame, std::uint32_t frames) {
  const auto whole = static_cast<std::uint32_t>(frame + 1e-6);
  return whole >= frames ? 0 : whole;
}
}

SoundBuffer::SoundBuffer(std::shared_ptr<VoiceMixer> mixer, Voice* voice)
    : mixer_(std::move(mixer)), voice_(voice) {}

SoundBuffer::~SoundBuffer() { mixer_->retire(voice_); }

SoundBuffer::Region SoundBuffer::lock(std::uint32_t offset, std::uint32_t bytes) {
  if (offset >= size()) return {};
  const std::uint32_t length = std::min(bytes, size() - offset);
  const std::uint32_t align = voice_->format.blockAlign;
  const std::uint64_t first = offset / align;
  const std::uint64_t end = std::min<std::uint64_t>((std::uint64_t{offset} + length + align - 1) / align, voice_->frames);
  // Crossing: the lock is stored first, then the block that may have missed it is waited
  // for (a yield at most); every later block sees it and reads none of these frames.
  voice_->locked.store(first << 32 | end, std::memory_order_seq_cst);
  mixer_->waitForRunningBlock();
  (void)voice_->blocksMixed.load(std::memory_order_acquire);   // after the reads of past blocks
  return Region{reinterpret_cast<std::uint8_t*>(voice_->samples.get()) + offset, length};
}

void SoundBuffer::unlock(const Region& region) {
  if (!region) return;
  voice_->published.fetch_add(1, std::memory_order_release);   // crossing: bytes to the audio thread
  voice_->locked.store(Voice::kNoRequest, std::memory_order_seq_cst);
}

void SoundBuffer::play() {
  if (!isPlaying()) beginRun(currentPosition() / voice_->format.blockAlign);
  voice_->playing.store(true, std::memory_order_release);
}

// Crossing: framesSounded is the audio thread's (acquire); a block running meanwhile may
// still add its frames of the old place, which holds the cursor one block longer at most.
void SoundBuffer::beginRun(std::uint32_t frame) {
  runFrame_ = frame;
  soundedBeforeRun_ = voice_->framesSounded.load(std::memory_order_acquire);
}

std::uint64_t SoundBuffer::framesOfRun() const {
  return voice_->framesSounded.load(std::memory_order_acquire) - soundedBeforeRun_;
}

void SoundBuffer::stop() {
  // Crossing: the count tells the audio thread of the stop even when play() follows
  // before its next block (the cue loop's refresh), so the old sound still fades out.
  voice_->stops.fetch_add(1, std::memory_order_seq_cst);
  voice_->playing.store(false, std::memory_order_seq_cst);
  // Crossing: a block that saw the buffer playing may still read its bytes; once it is
  // over, the caller may rewrite any part of the buffer.
  mixer_->waitForRunningBlock();
  lastHeard_ = -1;
}

bool SoundBuffer::isPlaying() const { return voice_->playing.load(std::memory_order_acquire); }

void SoundBuffer::setCurrentPosition(std::uint32_t bytes) {
  const std::uint32_t frame = (bytes / voice_->format.blockAlign) % voice_->frames;
  voice_->positionRequest.store(frame, std::memory_order_release);
  beginRun(frame);
  lastHeard_ = -1;
}

std::uint32_t SoundBuffer::currentPosition() const {
  const Voice& v = *voice_;
  const std::uint64_t request = v.positionRequest.load(std::memory_order_acquire);
  if (request != Voice::kNoRequest) return static_cast<std::uint32_t>(request) * v.format.blockAlign;
  if (!v.playing.load(std::memory_order_acquire)) {
    lastHeard_ = -1;
    return heardFrame() * v.format.blockAlign;
  }
  std::uint32_t frame = heardFrame();
  if (lastHeard_ >= 0) {
    const auto last = static_cast<std::uint32_t>(lastHeard_);
    const std::uint32_t ahead = (frame + v.frames - last) % v.frames;
    if (ahead > v.frames / 2) frame = last;   // a small step back: jitter, not a wrap
  }
  lastHeard_ = frame;
  return frame * v.format.blockAlign;
}

std::uint32_t SoundBuffer::heardFrame() const {
  const Voice& v = *voice_;
  double frame = mixedPosition();
  if (v.playing.load(std::memory_order_acquire)) {
    // What is still queued in the backend has not been heard yet; while that is all of
    // the run, the run's first frame is what comes next.
    const std::uint32_t queuedFrames = mixer_->latencyBehindMixed();
    if (framesOfRun() <= queuedFrames) return runFrame_;
    const double queued = static_cast<double>(queuedFrames) * v.frequency.load(std::memory_order_relaxed) / 44100.0;
    frame -= std::fmod(queued, static_cast<double>(v.frames));
    if (frame < 0) frame += v.frames;
  }
  return wholeFrame(frame, v.frames);
}

double SoundBuffer::mixedPosition() const {
  (void)voice_->blocksMixed.load(std::memory_order_acquire);
  return static_cast<double>(voice_->position.load(std::memory_order_acquire)) / kFixedOne;
}

// Crossing: the sequence lock of Voice::clockSeq; an odd or changed count means the audio
// thread wrote meanwhile (its mix of this buffer's block runs between the two counts), and
// the pair is read again after a yield; a pair never comes out of two different blocks.
SoundBuffer::MixedClock SoundBuffer::mixedClock() const {
  const Voice& v = *voice_;
  for (int attempt = 0; attempt < kClockAttempts; ++attempt) {
    const std::uint32_t before = v.clockSeq.load(std::memory_order_acquire);
    if (before % 2 == 0) {
      MixedClock clock;
      clock.frame = static_cast<double>(v.position.load(std::memory_order_acquire)) / kFixedOne;
      clock.deviceFrames = v.mixedThrough.load(std::memory_order_acquire);
      // The two reads above are acquires, so this later read cannot move before them.
      if (v.clockSeq.load(std::memory_order_acquire) == before) {
        clock.valid = true;
        return clock;
      }
    }
    std::this_thread::yield();
  }
  return MixedClock{};
}

std::uint32_t SoundBuffer::readPosition() const {
  const Voice& v = *voice_;
  // Stopped, or a jump not yet taken: nothing is read until play() resumes there.
  if (v.positionRequest.load(std::memory_order_acquire) != Voice::kNoRequest || !isPlaying()) return currentPosition();
  const std::uint32_t mixed = wholeFrame(mixedPosition(), v.frames);
  // A converter starting at the cursor is primed with the frames before it (its filter's
  // longest half length); early in a run the run's first frame is the oldest one read.
  const std::uint32_t behind = std::min(kReadBehindFrames, v.frames - 1);
  const double movedInRun = static_cast<double>(framesOfRun()) * v.frequency.load(std::memory_order_relaxed) / 44100.0;
  if (movedInRun < behind) return runFrame_ * v.format.blockAlign;
  return (mixed + v.frames - behind) % v.frames * v.format.blockAlign;
}

void SoundBuffer::setFrequency(std::uint32_t hz) {
  voice_->frequency.store(std::clamp(hz, kMinFrequency, kMaxFrequency), std::memory_order_relaxed);
}

std::uint32_t SoundBuffer::frequency() const { return voice_->frequency.load(std::memory_order_relaxed); }

void SoundBuffer::setVolume(int hundredthsDb) {
  voice_->volume.store(std::clamp(hundredthsDb, kSilentVolume, 0), std::memory_order_relaxed);
}

int SoundBuffer::volume() const { return voice_->volume.load(std::memory_order_relaxed); }

// Crossing: the stretcher is made here, then published (release) before the flag that
// lets the audio thread use it; it is never replaced nor freed while the voice lives.
void SoundBuffer::setKeyLock(bool on) {
  if (on && voice_->ownedStretcher == nullptr) {
    voice_->ownedStretcher =
        std::make_unique<TempoStretcher>(voice_->format.samplesPerSec, voice_->format.channels, VoiceMixer::kBlockFrames);
    voice_->stretcher.store(voice_->ownedStretcher.get(), std::memory_order_release);
  }
  voice_->keyLock.store(on, std::memory_order_release);
}

bool SoundBuffer::keyLock() const { return voice_->keyLock.load(std::memory_order_relaxed); }

void SoundBuffer::setTrim(int hundredthsDb) {
  voice_->trim.store(std::clamp(hundredthsDb, kMinTrim, kMaxTrim), std::memory_order_relaxed);
}

int SoundBuffer::trim() const { return voice_->trim.load(std::memory_order_relaxed); }

std::uint32_t SoundBuffer::size() const { return voice_->frames * voice_->format.blockAlign; }

const WaveFormat& SoundBuffer::format() const { return voice_->format; }
