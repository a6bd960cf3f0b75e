// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/VoiceMixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/sound/MixKernels.h"
#include "audio/sound/SoundBuffer.h"

namespace {

constexpr double kOutputRate = 44100.0;
constexpr double kFixedOne = 4294967296.0;   // 2^32: the 32.32 position format

// The converter is the sound layer's own SincResampler: flat to 0.9 of the lower Nyquist
// frequency, everything else more than 100 dB down, at every rate and pitch, for about a
// tenth of the cost of libsamplerate's SRC_SINC_BEST_QUALITY (docs/PERFORMANCE.md); it
// is made with the voice (owner thread) and never allocates afterwards.
// Frames before the cursor the converter starts with, so that its filter is full at the
// first output: its longest half length.
constexpr std::uint32_t kPrimeFrames = SincResampler::kMaxReach;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

float gainOf(int hundredthsDb) {
  if (hundredthsDb <= SoundBuffer::kSilentVolume) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// Converts `frames` frames from `frame` on (no wrap inside) to floats.
void convertRun(const Voice& v, std::uint32_t frame, std::uint32_t frames, float* out) {
  const std::size_t channels = v.format.channels;
  mixkernels::pcmToFloat(v.samples.get() + frame * channels, frames * channels, out);
}

// Bypass: the buffer plays at the device's rate, frame for frame, in runs up to the wrap.
// Each run is handed to run(bufferFrame, blockFrame, frames); the cursor moves by n.
template <typename Run>
void playDirect(Voice& v, std::size_t n, Run&& run) {
  auto frame = static_cast<std::uint32_t>(v.cursor);
  std::size_t done = 0;
  while (done < n) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(n - done, v.frames - frame));
    run(frame, done, count);
    done += count;
    frame += count;
    if (frame == v.frames) frame = 0;
  }
  v.cursor = frame;
  v.readFrame = frame;
}

// Bypass with the gain changing: the block converted into the voice's output, for the ramp.
void renderDirect(Voice& v, std::size_t n) {
  float* out = v.output.get();
  const std::size_t channels = v.format.channels;
  playDirect(v, n, [&](std::uint32_t frame, std::size_t at, std::uint32_t count) {
    convertRun(v, frame, count, out + at * channels);
  });
}

// Bypass at a steady gain, the common case: the samples go straight into the bus with
// the gain, with nothing in between; a silent voice only moves on.
void mixDirectSteady(Voice& v, float* bus, std::size_t n, float gain) {
  if (gain == 0.0f) {
    playDirect(v, n, [](std::uint32_t, std::size_t, std::uint32_t) {});
    return;
  }
  const float scale = gain * mixkernels::kSampleScale;
  const int channels = v.format.channels;
  const std::int16_t* samples = v.samples.get();
  playDirect(v, n, [&](std::uint32_t frame, std::size_t at, std::uint32_t count) {
    mixkernels::addPcm(samples + std::size_t{frame} * channels, channels, count, scale, bus + 2 * at);
  });
}

// Where the converter's input comes from: the buffer itself (looping, from readFrame), or
// the voice's tail (from tailRead, ending at tailFrames).
struct Source {
  const std::int16_t* samples;
  std::uint32_t frames;
  std::uint32_t* read;
  bool loops;
};

Source bufferSource(Voice& v) { return Source{v.samples.get(), v.frames, &v.readFrame, true}; }
Source tailSource(Voice& v) { return Source{v.tail.get(), v.tailFrames, &v.tailRead, false}; }

// Runs the converter until `n` frames are in `out`, handing it only about what they need,
// so it reads no further ahead of the cursor than its filter's half length (the writer's
// half stays untouched). Zeros where a tail runs out.
void pull(Voice& v, const Source& source, float* out, std::size_t n, double ratio) {
  const int channels = v.format.channels;
  std::size_t produced = 0;
  for (int guard = 0; produced < n && guard < 64; ++guard) {
    const double want = std::ceil(static_cast<double>(n - produced) / ratio) + 1.0;
    std::uint32_t count = std::min<std::uint32_t>(
        {Voice::kChunkFrames, source.frames - *source.read, static_cast<std::uint32_t>(want)});
    if (count == 0 && !source.loops) break;
    if (count == 0) count = 1;
    mixkernels::pcmToFloat(source.samples + std::size_t{*source.read} * channels, std::size_t{count} * channels,
                           v.input.get());
    const SincResampler::Result r = v.resampler->process(v.input.get(), count, out + produced * channels, n - produced);
    *source.read = static_cast<std::uint32_t>(*source.read + r.inputUsed);
    if (source.loops) *source.read %= source.frames;
    produced += r.outputMade;
    if (r.inputUsed == 0 && r.outputMade == 0) break;
  }
  std::fill(out + produced * channels, out + n * channels, 0.0f);
}

// A new ratio ramps across the block (no glide beyond it). The heard-side cursor is the
// converter's position: as many frames before the next frame it will be handed as the
// converter holds beyond its position.
void renderResampled(Voice& v, std::size_t n, double ratio) {
  if (ratio != v.lastRatio) v.resampler->rampTo(ratio, n);
  pull(v, bufferSource(v), v.output.get(), n, ratio);
  const double length = static_cast<double>(v.frames);
  double cursor = std::fmod(static_cast<double>(v.readFrame) - v.resampler->inputAhead(), length);
  if (cursor < 0.0) cursor += length;
  v.cursor = cursor;
  v.lastRatio = ratio;
}

// Starts the converter at the cursor without a slip: it is primed with the frames before
// the cursor, so its first output is the frame under the cursor with its filter full.
// Handing over from the plain copy, it starts at ratio 1 and the new ratio ramps in
// across the first block; after a fade-out it starts at the ratio.
void startResampling(Voice& v, double ratio) {
  const bool fromCopy = v.sounding;
  v.resampling = true;
  const auto at = static_cast<std::uint32_t>(v.cursor);
  const std::uint32_t history = std::min(kPrimeFrames, v.frames - 1);
  float* primed = v.input.get();
  for (std::uint32_t done = 0, frame = (at + v.frames - history) % v.frames; done < history;) {
    const std::uint32_t run = std::min(history - done, v.frames - frame);
    convertRun(v, frame, run, primed + std::size_t{done} * v.format.channels);
    done += run;
    frame = (frame + run) % v.frames;
  }
  v.resampler->prime(primed, history);
  v.lastRatio = fromCopy ? 1.0 : ratio;
  v.resampler->setRatio(v.lastRatio);
  v.readFrame = at;
  v.cursor = at;
}

// Keeps what follows the cursor for a fade-out: the frames the converter reads next, or
// in the bypass the frames from the cursor on (a fade's worth).
void keepTail(Voice& v, double ratio) {
  const std::uint32_t from = v.resampling ? v.readFrame : static_cast<std::uint32_t>(v.cursor);
  const double wanted = v.resampling ? std::ceil(Voice::kFadeFrames / ratio) + 16.0 : Voice::kFadeFrames;
  const auto count = static_cast<std::uint32_t>(std::min<double>(wanted, Voice::kTailFrames));
  const std::size_t channels = v.format.channels;
  for (std::uint32_t done = 0, frame = from; done < count;) {
    const std::uint32_t run = std::min(count - done, v.frames - frame);
    std::copy_n(v.samples.get() + frame * channels, run * channels, v.tail.get() + done * channels);
    done += run;
    frame = (frame + run) % v.frames;
  }
  v.tailFrames = count;
  v.tailRead = 0;
  v.tailResampled = v.resampling;
}

// The fade-out: the tail played on, its gain falling from where it stood to silence (a
// frame of the fade a step); the cursor does not move. Once silent, the converter is
// started afresh at the cursor when the voice sounds again.
void fadeOut(Voice& v, float* bus, std::size_t n) {
  const std::size_t m = std::min<std::size_t>(n, v.fadeOutLeft);
  float* out = v.output.get();
  const std::size_t channels = v.format.channels;
  if (v.tailResampled) {
    pull(v, tailSource(v), out, m, v.lastRatio);
  } else {
    const std::size_t have = std::min<std::size_t>(m, v.tailFrames - v.tailRead);
    mixkernels::pcmToFloat(v.tail.get() + std::size_t{v.tailRead} * channels, have * channels, out);
    std::fill(out + have * channels, out + m * channels, 0.0f);
    v.tailRead += static_cast<std::uint32_t>(have);
  }
  mixkernels::addFloatFade(out, v.format.channels, m, v.gain / static_cast<float>(Voice::kFadeFrames),
                           static_cast<int>(v.fadeOutLeft), -1, bus);
  v.fadeOutLeft -= static_cast<std::uint32_t>(m);
  if (v.fadeOutLeft == 0) v.resampling = v.stretching = false;
}

// A voice stops sounding: what it played fades out from the level it had reached.
void stopSounding(Voice& v) {
  v.fadeOutLeft = v.fadeIn;
  v.fadeIn = 0;
  v.sounding = false;
}

void takePositionRequest(Voice& v) {
  // Most blocks find no request: a plain load then, the exchange only to take one.
  if (v.positionRequest.load(std::memory_order_relaxed) == Voice::kNoRequest) return;
  const std::uint64_t request = v.positionRequest.exchange(Voice::kNoRequest, std::memory_order_acq_rel);
  if (request == Voice::kNoRequest) return;
  v.cursor = static_cast<double>(request % v.frames);
  v.readFrame = static_cast<std::uint32_t>(request % v.frames);
  v.position.store(static_cast<std::uint64_t>(v.cursor * kFixedOne), std::memory_order_release);
  // A jump: what sounded fades out from its tail (which needs the converter as it stood);
  // the new place fades in from a converter started there.
  if (v.sounding) stopSounding(v);
  else v.resampling = v.stretching = false;
}

// The gain for the voice's volume and trim now; 10^((v + t)/2000) is computed only when
// either changed since the last block. A silent volume stays silent whatever the trim.
float targetGainOf(Voice& v) {
  const int volume = v.volume.load(std::memory_order_relaxed);
  const int trim = v.trim.load(std::memory_order_relaxed);
  if (volume != v.gainVolume || trim != v.gainTrim) {
    v.targetGain = volume <= SoundBuffer::kSilentVolume ? 0.0f : gainOf(volume + trim);
    v.gainVolume = volume;
    v.gainTrim = trim;
  }
  return v.targetGain;
}

// The block rendered into the voice's output, into the bus: at a steady gain, or ramped
// from `start` to `target` across the block after a volume change or during a fade-in.
// A silent steady voice adds nothing (only zeros).
void addRendered(const Voice& v, float* bus, std::size_t n, float start, float target) {
  const float* in = v.output.get();
  if (start != target) {
    mixkernels::addFloatRamp(in, v.format.channels, n, start, (target - start) / static_cast<float>(n), bus);
  } else if (target != 0.0f) {
    mixkernels::addFloat(in, v.format.channels, n, target, bus);
  }
}

// The fade-in: frame k of it at gain * k / kFadeFrames, the rest of the block steady
// (ramped across the whole block instead when the volume changes meanwhile).
void addFadingIn(Voice& v, float* bus, std::size_t n, float from, float target) {
  const std::uint32_t done = v.fadeIn;
  const auto m = static_cast<std::uint32_t>(std::min<std::size_t>(n, Voice::kFadeFrames - done));
  const float fade = static_cast<float>(Voice::kFadeFrames);
  if (from == target) {
    const float* in = v.output.get();
    mixkernels::addFloatFade(in, v.format.channels, m, target / fade, static_cast<int>(done), +1, bus);
    const std::size_t rest = std::size_t{m} * v.format.channels;
    if (m < n) mixkernels::addFloat(in + rest, v.format.channels, n - m, target, bus + 2 * m);
  } else {
    addRendered(v, bus, n, from * static_cast<float>(done) / fade, target * static_cast<float>(done + m) / fade);
  }
  v.fadeIn = done + m;
}

// The most frames past the cursor that one block may read at `hz`: the block itself, the
// converter's look-ahead and the fade-out copy kept at its end.
std::uint32_t readAheadFrames(std::uint32_t hz) {
  const double step = std::max(1.0, hz / kOutputRate);   // buffer frames per device frame
  // The converter's calls each take a frame more than they need, at most 64 calls a block.
  const double block = std::ceil(VoiceMixer::kBlockFrames * step) + 64.0;
  const double lookAhead = kPrimeFrames * step;   // the filter's half length, widened when it decimates
  const double tail = std::min<double>(Voice::kTailFrames, std::ceil(Voice::kFadeFrames * step) + 16.0);
  return static_cast<std::uint32_t>(block + lookAhead + tail);
}

TempoStretcher* activeStretcher(Voice& v, std::uint32_t hz);

// The most frames past the cursor this block may read. Without key lock, and with it while
// the plain path plays (a start of the stretcher, which reads ahead by its delay at once,
// added when the block may start it): readAheadFrames. While the stretcher plays: what it
// has read ahead (its delay), a block on, and the fade-out copy kept at the cursor.
std::uint64_t blockReach(Voice& v, std::uint32_t hz) {
  if (!v.stretching) {
    const TempoStretcher* starting = activeStretcher(v, hz);
    return std::uint64_t{readAheadFrames(hz)} + (starting != nullptr ? starting->readAheadFrames(hz) : 0u);
  }
  const std::uint32_t ahead = (v.readFrame + v.frames - static_cast<std::uint32_t>(v.cursor) % v.frames) % v.frames;
  const double block = std::ceil(VoiceMixer::kBlockFrames * std::max(1.0, hz / kOutputRate));
  return std::uint64_t{ahead} + static_cast<std::uint64_t>(block) + 2 * TempoStretcher::kFeedFrames +
         Voice::kFadeFrames;
}

// True when this block could read frames a writer holds locked: those before the cursor
// that a converter start feeds, the block itself and what it reads ahead. Regions never wrap.
bool nearLocked(Voice& v) {
  const std::uint64_t locked = v.locked.load(std::memory_order_seq_cst);
  if (locked == Voice::kNoRequest) return false;
  const auto first = static_cast<std::uint32_t>(locked >> 32);
  const auto end = static_cast<std::uint32_t>(locked);
  const std::uint64_t reach = std::uint64_t{kPrimeFrames} + blockReach(v, v.frequency.load(std::memory_order_relaxed));
  if (reach >= v.frames) return true;
  const std::uint32_t from = (static_cast<std::uint32_t>(v.cursor) + v.frames - kPrimeFrames % v.frames) % v.frames;
  const std::uint32_t toFirst = (first + v.frames - from) % v.frames;   // the span starts at or before it
  const std::uint32_t intoLock = (from + v.frames - first) % v.frames;  // the span starts inside it
  return toFirst < reach || intoLock < end - first;
}

// --- Key lock -------------------------------------------------------------------------

// The voice's stretcher when it should play now: key lock on, the stretcher made, the
// voice heard (a silent one, such as a deck's pre-listening output with its LED off, moves
// on through the plain path at no cost and hands over again once it is heard), and a
// tempo that is neither 0 % (the frames play as they are) nor outside its range.
TempoStretcher* activeStretcher(Voice& v, std::uint32_t hz) {
  if (!v.keyLock.load(std::memory_order_relaxed)) return nullptr;
  if (targetGainOf(v) == 0.0f && (!v.sounding || v.gain == 0.0f)) return nullptr;
  TempoStretcher* stretcher = v.stretcher.load(std::memory_order_acquire);   // crossing: made by the owner
  const double tempo = static_cast<double>(hz) / v.format.samplesPerSec;
  if (hz == v.format.samplesPerSec || tempo < TempoStretcher::kMinTempo || tempo > TempoStretcher::kMaxTempo)
    return nullptr;
  return stretcher;
}

// The plain path's block into the voice's output: the copy, or the converter (started at
// the cursor when it is not running), as without key lock.
void renderPlain(Voice& v, std::size_t n, std::uint32_t hz, double ratio) {
  if (!v.resampling && hz != static_cast<std::uint32_t>(kOutputRate)) startResampling(v, ratio);
  if (v.resampling) renderResampled(v, n, ratio);
  else renderDirect(v, n);
}

// out = from * (1 - w) + to * w, w rising to 1 across the block.
void crossFade(const float* from, float* to, std::size_t n, int channels) {
  const float step = 1.0f / static_cast<float>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float w = static_cast<float>(i + 1) * step;
    for (int c = 0; c < channels; ++c) {
      const std::size_t k = i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
      to[k] = from[k] + (to[k] - from[k]) * w;
    }
  }
}

// The block into the voice's output while the stretcher plays or hands over. Starting
// while the voice sounds, both paths render the block from the same cursor and the
// stretcher fades in across it; handing back, the plain path starts at the stretcher's
// cursor and fades in the same way. The stretcher then owns the cursor (counted from its
// input, TempoStretcher invariant 2) and the frame it reads next.
void renderKeyLocked(Voice& v, TempoStretcher* stretcher, std::size_t n, std::uint32_t hz, double ratio) {
  const TempoStretcher::Ring ring{v.samples.get(), v.frames};
  const int channels = v.format.channels;
  if (stretcher != nullptr && !v.stretching) {
    const auto at = static_cast<std::uint32_t>(v.cursor) % v.frames;
    if (v.sounding) renderPlain(v, n, hz, ratio);
    stretcher->start(ring, at, hz);
    float* into = v.sounding ? v.handover.get() : v.output.get();
    stretcher->render(ring, into, n, hz);
    if (v.sounding) {
      crossFade(v.output.get(), v.handover.get(), n, channels);
      std::copy_n(v.handover.get(), n * static_cast<std::size_t>(channels), v.output.get());
    }
    v.stretching = true;
    v.resampling = false;
  } else if (stretcher != nullptr) {
    stretcher->render(ring, v.output.get(), n, hz);
  } else {
    TempoStretcher* running = v.stretcher.load(std::memory_order_acquire);
    v.cursor = running->cursor(v.frames);
    v.readFrame = static_cast<std::uint32_t>(v.cursor) % v.frames;
    running->render(ring, v.handover.get(), n, hz);
    v.stretching = false;
    v.resampling = false;
    renderPlain(v, n, hz, ratio);
    crossFade(v.handover.get(), v.output.get(), n, channels);
    return;
  }
  v.cursor = stretcher->cursor(v.frames);
  v.readFrame = stretcher->readFrame();
}

// The voice's block while key lock is in play, with its gain (steady, ramped, fading in),
// through the voice's output.
void mixKeyLocked(Voice& v, TempoStretcher* stretcher, float* bus, std::size_t n, std::uint32_t hz, double ratio) {
  const float target = targetGainOf(v);
  const float from = v.sounding ? v.gain : target;
  renderKeyLocked(v, stretcher, n, hz, ratio);
  if (v.fadeIn < Voice::kFadeFrames) addFadingIn(v, bus, n, from, target);
  else addRendered(v, bus, n, from, target);
  v.gain = target;
  v.sounding = true;
}

void finishBlock(Voice& v, std::size_t n, double ratio);

void mixVoice(Voice& v, float* bus, std::size_t n) {
  takePositionRequest(v);
  // A block that would read bytes being written treats the voice as stopped: it fades out
  // from its copy and fades in again at the same cursor once the lock is gone.
  const bool playing = v.playing.load(std::memory_order_seq_cst) && !nearLocked(v);
  const std::uint32_t stops = v.stops.load(std::memory_order_seq_cst);
  if (v.sounding && (!playing || stops != v.stopsSeen)) stopSounding(v);
  v.stopsSeen = stops;
  if (v.fadeOutLeft > 0) {
    fadeOut(v, bus, n);   // a fade-out is finished before the voice sounds again
    return;
  }
  if (!playing) {
    v.stretching = false;   // a stretcher resumes from a fresh start at the cursor
    return;
  }
  (void)v.published.load(std::memory_order_acquire);   // takes in the writer's bytes
  const std::uint32_t hz = v.frequency.load(std::memory_order_relaxed);
  const double ratio = kOutputRate / hz;
  TempoStretcher* stretcher = activeStretcher(v, hz);
  if (stretcher != nullptr || v.stretching) {
    mixKeyLocked(v, stretcher, bus, n, hz, ratio);
    finishBlock(v, n, ratio);
    return;
  }
  if (!v.resampling && hz != static_cast<std::uint32_t>(kOutputRate)) startResampling(v, ratio);

  // A voice that was sounding ramps from its last gain; one that starts fades in.
  const float target = targetGainOf(v);
  const float from = v.sounding ? v.gain : target;
  if (v.resampling) {
    renderResampled(v, n, ratio);
  } else if (v.fadeIn < Voice::kFadeFrames || from != target) {
    renderDirect(v, n);
  } else {
    mixDirectSteady(v, bus, n, target);
  }
  if (v.fadeIn < Voice::kFadeFrames) addFadingIn(v, bus, n, from, target);
  else if (v.resampling || from != target) addRendered(v, bus, n, from, target);
  v.gain = target;
  v.sounding = true;
  finishBlock(v, n, ratio);
}

// After a block the voice played: the tail for a fade-out, and the results for the owners.
void finishBlock(Voice& v, std::size_t n, double ratio) {
  keepTail(v, ratio);
  v.position.store(static_cast<std::uint64_t>(v.cursor * kFixedOne), std::memory_order_release);
  v.framesSounded.store(v.framesSounded.load(std::memory_order_relaxed) + n, std::memory_order_release);
  v.blocksMixed.fetch_add(1, std::memory_order_release);
}

}  // namespace

Voice::Voice(const WaveFormat& f, std::uint32_t frameCount)
    : format(f),
      frames(frameCount),
      samples(new std::int16_t[std::size_t{frameCount} * f.channels]()),
      frequency(f.samplesPerSec),
      resampler(std::make_unique<SincResampler>(f.channels, kChunkFrames)),
      input(new float[std::size_t{kChunkFrames} * f.channels]()),
      output(new float[VoiceMixer::kBlockFrames * f.channels]()),
      handover(new float[VoiceMixer::kBlockFrames * f.channels]()),
      tail(new std::int16_t[std::size_t{kTailFrames} * f.channels]()) {}

Voice::~Voice() = default;

VoiceMixer::VoiceMixer() = default;

VoiceMixer::~VoiceMixer() {
  for (auto& slot : slots_) delete slot.load();
  for (auto& entry : retired_) delete entry.first;
}

Voice* VoiceMixer::add(const WaveFormat& format, std::uint32_t frames) {
  std::lock_guard<std::mutex> guard(ownerMutex_);
  reclaim();
  for (auto& slot : slots_) {
    if (slot.load(std::memory_order_relaxed) != nullptr) continue;
    auto voice = std::make_unique<Voice>(format, frames);
    voice->resampler->useShelf(&shelf_);   // before the audio thread can see the voice
    slot.store(voice.get(), std::memory_order_release);   // crossing: the audio thread sees it next block
    ++live_;
    return voice.release();
  }
  return nullptr;
}

void VoiceMixer::retire(Voice* voice) {
  if (voice == nullptr) return;
  std::lock_guard<std::mutex> guard(ownerMutex_);
  for (auto& slot : slots_) {
    if (slot.load(std::memory_order_relaxed) != voice) continue;
    slot.store(nullptr, std::memory_order_seq_cst);   // crossing: no later block loads it
    --live_;
    break;
  }
  const std::uint64_t seen = epoch_.load(std::memory_order_seq_cst);
  if ((seen & 1u) == 0) delete voice;   // no block was running: none can still hold it
  else retired_.emplace_back(voice, seen);
  reclaim();
}

void VoiceMixer::reclaim() {
  const std::uint64_t now = epoch_.load(std::memory_order_seq_cst);
  auto done = std::remove_if(retired_.begin(), retired_.end(), [now](const auto& entry) {
    if (now <= entry.second) return false;   // the block that might hold it is still running
    delete entry.first;
    return true;
  });
  retired_.erase(done, retired_.end());
}

std::size_t VoiceMixer::voiceCount() const {
  std::lock_guard<std::mutex> guard(ownerMutex_);
  return live_;
}

void VoiceMixer::mix(std::int16_t* out, std::size_t frames) {
  const std::int16_t* const finished = out;
  const std::size_t total = frames;
  while (frames > 0) {
    const std::size_t n = std::min(frames, kBlockFrames);
    mixBlock(out, n);
    out += 2 * n;
    frames -= n;
  }
  tap_.deliver(finished, total);
}

void VoiceMixer::mixBlock(std::int16_t* out, std::size_t n) {
  epoch_.fetch_add(1, std::memory_order_seq_cst);   // odd: slots loaded now may be in use
  shelf_.nextBlock();
  std::fill(bus_.begin(), bus_.begin() + 2 * n, 0.0f);
  for (auto& slot : slots_) {
    Voice* voice = slot.load(std::memory_order_seq_cst);
    if (voice == nullptr) continue;
    // Crossing: the position and the device frame count go out as one pair (a sequence
    // lock, see Voice::clockSeq); readers retry, the audio thread never waits.
    voice->clockSeq.fetch_add(1, std::memory_order_acq_rel);
    mixVoice(*voice, bus_.data(), n);
    voice->mixedThrough.store(framesMixed_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    voice->clockSeq.fetch_add(1, std::memory_order_release);
  }
  epoch_.fetch_add(1, std::memory_order_seq_cst);   // even: this block holds no voice
  mixkernels::busToPcm(bus_.data(), 2 * n, out);
  framesMixed_.fetch_add(n, std::memory_order_relaxed);
}

void VoiceMixer::waitForRunningBlock() const {
  const std::uint64_t seen = epoch_.load(std::memory_order_seq_cst);
  if ((seen & 1u) == 0) return;
  while (epoch_.load(std::memory_order_seq_cst) == seen) std::this_thread::yield();
}

void VoiceMixer::reportLatency(std::uint32_t frames, bool realTime) {
  latencyFrames_.store(frames, std::memory_order_relaxed);
  latencyRealTime_.store(realTime, std::memory_order_relaxed);
  latencyStampNs_.store(nowNs(), std::memory_order_release);
}

std::uint32_t VoiceMixer::latencyBehindMixed() const {
  const std::int64_t stamp = latencyStampNs_.load(std::memory_order_acquire);
  const std::uint32_t frames = latencyFrames_.load(std::memory_order_relaxed);
  if (!latencyRealTime_.load(std::memory_order_relaxed)) return frames;
  const double elapsed = static_cast<double>(nowNs() - stamp) * kOutputRate / 1e9;
  if (elapsed >= frames) return 0;
  return static_cast<std::uint32_t>(frames - elapsed);
}
