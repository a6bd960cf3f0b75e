// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/TempoStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

#include "audio/sound/SincResampler.h"

namespace {

constexpr double kOutputRate = 44100.0;

// R3 in real-time mode. Channels together: a stereo image keeps its phase between the
// sides. The figures behind this choice are in docs/PERFORMANCE.md ("Key lock").
constexpr RubberBand::RubberBandStretcher::Options kOptions =
    RubberBand::RubberBandStretcher::OptionProcessRealTime | RubberBand::RubberBandStretcher::OptionEngineFiner |
    RubberBand::RubberBandStretcher::OptionChannelsTogether;

// The largest piece handed to one process() or retrieve() call of the stretcher.
constexpr std::uint32_t kMaxCall = 4096;

}  // namespace

TempoStretcher::TempoStretcher(std::uint32_t sourceRate, int channels, std::uint32_t maxBlockFrames)
    : sourceRate_(sourceRate),
      channels_(std::clamp(channels, 1, 2)),
      maxBlock_(std::max<std::uint32_t>(maxBlockFrames, 1)),
      rubberBand_(std::make_unique<RubberBand::RubberBandStretcher>(sourceRate, static_cast<std::size_t>(channels_),
                                                                    kOptions, 1.0, 1.0)),
      inputs_(new float[std::size_t{kFeedFrames} * static_cast<std::size_t>(channels_)]()),
      outputs_(new float[std::size_t{maxBlock_} * static_cast<std::size_t>(channels_)]()) {
  rubberBand_->setMaxProcessSize(kMaxCall);
  if (sourceRate_ != static_cast<std::uint32_t>(kOutputRate)) {
    converter_ = std::make_unique<SincResampler>(channels_, kHistoryFrames);
    converter_->setRatio(kOutputRate / sourceRate_);   // its table, if any, made here
    stretched_.reset(new float[std::size_t{kHistoryFrames} * static_cast<std::size_t>(channels_)]());
  }
  // The pad and the delay at both ends of the range bound every start's reach.
  for (const double tempo : {kMinTempo, kMaxTempo}) {
    rubberBand_->setTimeRatio(1.0 / tempo);
    maxPad_ = std::max(maxPad_, static_cast<std::uint32_t>(rubberBand_->getPreferredStartPad()));
    maxDelay_ = std::max(maxDelay_, static_cast<std::uint32_t>(rubberBand_->getStartDelay()));
  }
  rubberBand_->setTimeRatio(1.0);
}

TempoStretcher::~TempoStretcher() = default;

void TempoStretcher::setRate(std::uint32_t hz) {
  hz_ = hz;
  step_ = std::clamp(static_cast<double>(hz) / sourceRate_, kMinTempo, kMaxTempo);
  rubberBand_->setTimeRatio(1.0 / step_);
  heldFrom_ = heldStep_;
  heldLeft_ = delay_;
}

// Hands `count` (<= kFeedFrames) ring frames from readFrame on to the stretcher.
void TempoStretcher::feed(const Ring& ring, std::uint32_t count) {
  const float scale = 1.0f / 32768.0f;
  float* planes[2] = {inputs_.get(), inputs_.get() + kFeedFrames};
  std::uint32_t frame = readFrame_;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int16_t* at = ring.samples + std::size_t{frame} * static_cast<std::size_t>(channels_);
    for (int c = 0; c < channels_; ++c) planes[c][i] = static_cast<float>(at[c]) * scale;
    if (++frame == ring.frames) frame = 0;
  }
  rubberBand_->process(planes, count, false);
  readFrame_ = frame;
  fed_ += count;
}

void TempoStretcher::feedZeros(std::size_t count) {
  std::fill_n(inputs_.get(), std::size_t{kFeedFrames} * static_cast<std::size_t>(channels_), 0.0f);
  float* planes[2] = {inputs_.get(), inputs_.get() + kFeedFrames};
  while (count > 0) {
    const std::size_t piece = std::min<std::size_t>(count, kFeedFrames);
    rubberBand_->process(planes, piece, false);
    count -= piece;
  }
}

void TempoStretcher::discard(std::size_t count) {
  float* planes[2] = {outputs_.get(), outputs_.get() + maxBlock_};
  while (count > 0) {
    const std::size_t got = rubberBand_->retrieve(planes, std::min<std::size_t>(count, maxBlock_));
    if (got == 0) break;
    count -= got;
  }
}

void TempoStretcher::start(const Ring& ring, std::uint32_t at, std::uint32_t hz) {
  rubberBand_->reset();
  setRate(hz);
  heldStep_ = heldFrom_ = step_;
  heldLeft_ = 0.0;
  const std::size_t pad = rubberBand_->getPreferredStartPad();
  const std::uint32_t history = std::min<std::uint32_t>({kHistoryFrames, static_cast<std::uint32_t>(pad), ring.frames - 1});
  feedZeros(pad - history);
  readFrame_ = (at + ring.frames - history) % ring.frames;
  if (converter_) primeConverter(ring, history);
  for (std::uint32_t done = 0; done < history;) {
    const std::uint32_t piece = std::min(kFeedFrames, history - done);
    feed(ring, piece);
    done += piece;
  }
  fed_ = 0;   // counted from `at` on
  startFrame_ = at;
  pad_ = static_cast<double>(pad);
  // Reads ahead until the frames it holds back and one frame more are there; dropping
  // those held back leaves the frame at `at` next (invariant 1).
  const std::size_t delay = rubberBand_->getStartDelay();
  const std::uint32_t most = readAheadFrames(hz) / kFeedFrames + 2;
  for (std::uint32_t guard = 0; rubberBand_->available() <= static_cast<int>(delay) && guard < most; ++guard)
    feed(ring, kFeedFrames);
  discard(delay);
  // The calibration of invariant 2: the next output is the frame at `at`.
  const double waiting = std::max(rubberBand_->available(), 0);
  delay_ = (static_cast<double>(fed_) - pad_ - waiting * step_) / step_;
}

void TempoStretcher::render(const Ring& ring, float* out, std::size_t frames, std::uint32_t hz) {
  frames = std::min<std::size_t>(frames, maxBlock_);
  if (hz != hz_) setRate(hz);
  if (converter_) {
    renderConverted(ring, out, frames);
    return;
  }
  const auto most = static_cast<std::uint32_t>(std::ceil(static_cast<double>(frames) * kMaxTempo * 2.0 + maxPad_ + maxDelay_) / kFeedFrames);
  for (std::uint32_t guard = 0; rubberBand_->available() < static_cast<int>(frames) && guard < most; ++guard)
    feed(ring, kFeedFrames);
  float* planes[2] = {outputs_.get(), outputs_.get() + maxBlock_};
  const std::size_t got = rubberBand_->retrieve(planes, frames);
  heldLeft_ = std::max(0.0, heldLeft_ - static_cast<double>(got));
  heldStep_ = delay_ > 0.0 ? step_ + (heldFrom_ - step_) * (heldLeft_ / delay_) : step_;
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels_; ++c)
      out[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)] = i < got ? planes[c][i] : 0.0f;
}

// The converter starts afresh with the frames before the cursor as its history: near the
// cursor the stretched sound is the song's own (invariant 1).
void TempoStretcher::primeConverter(const Ring& ring, std::uint32_t history) {
  const std::size_t channels = static_cast<std::size_t>(channels_);
  std::uint32_t frame = readFrame_;
  for (std::uint32_t i = 0; i < history; ++i) {
    for (std::size_t c = 0; c < channels; ++c)
      stretched_[i * channels + c] = static_cast<float>(ring.samples[std::size_t{frame} * channels + c]) / 32768.0f;
    if (++frame == ring.frames) frame = 0;
  }
  converter_->prime(stretched_.get(), history);
  pendingFrom_ = pendingEnd_ = 0;
}

// The next piece of stretched sound, waiting for the converter.
void TempoStretcher::takeStretched(const Ring& ring) {
  const auto piece = static_cast<int>(std::min<std::uint32_t>(kFeedFrames * 2, maxBlock_));
  const std::uint32_t most = (maxPad_ + maxDelay_) / kFeedFrames + 8;
  for (std::uint32_t guard = 0; rubberBand_->available() < piece && guard < most; ++guard) feed(ring, kFeedFrames);
  float* planes[2] = {outputs_.get(), outputs_.get() + maxBlock_};
  const std::size_t got = rubberBand_->retrieve(planes, static_cast<std::size_t>(piece));
  heldLeft_ = std::max(0.0, heldLeft_ - static_cast<double>(got));
  heldStep_ = delay_ > 0.0 ? step_ + (heldFrom_ - step_) * (heldLeft_ / delay_) : step_;
  const std::size_t channels = static_cast<std::size_t>(channels_);
  for (std::size_t i = 0; i < got; ++i)
    for (std::size_t c = 0; c < channels; ++c) stretched_[i * channels + c] = planes[c][i];
  pendingFrom_ = 0;
  pendingEnd_ = static_cast<std::uint32_t>(got);
}

void TempoStretcher::renderConverted(const Ring& ring, float* out, std::size_t frames) {
  const std::size_t channels = static_cast<std::size_t>(channels_);
  std::size_t made = 0;
  for (int guard = 0; made < frames && guard < 256; ++guard) {
    if (pendingFrom_ == pendingEnd_) takeStretched(ring);
    if (pendingFrom_ == pendingEnd_) break;
    const SincResampler::Result r = converter_->process(stretched_.get() + std::size_t{pendingFrom_} * channels,
                                                       pendingEnd_ - pendingFrom_, out + made * channels, frames - made);
    pendingFrom_ += static_cast<std::uint32_t>(r.inputUsed);
    made += r.outputMade;
    if (r.inputUsed == 0 && r.outputMade == 0) break;
  }
  std::fill(out + made * channels, out + frames * channels, 0.0f);
}

double TempoStretcher::cursor(std::uint32_t ringFrames) const {
  const double waiting = std::max(rubberBand_->available(), 0);
  // Input fed that is not out yet: in the stretcher, waiting for the converter, in it.
  double behind = pad_ + (delay_ + waiting) * heldStep_;
  if (converter_) behind += (static_cast<double>(pendingEnd_ - pendingFrom_) + converter_->inputAhead()) * step_;
  const double length = static_cast<double>(ringFrames);
  double at = std::fmod(static_cast<double>(startFrame_) + std::fmod(static_cast<double>(fed_) - behind, length), length);
  if (at < 0.0) at += length;
  return at;
}

std::uint32_t TempoStretcher::readAheadFrames(std::uint32_t hz) const {
  const double tempo = std::clamp(static_cast<double>(hz) / sourceRate_, kMinTempo, kMaxTempo);
  // Stretched frames a block may need: the block at the source's rate, and through the
  // converter its history and a piece more.
  const double block = 2.0 * maxBlock_ * sourceRate_ / kOutputRate + (converter_ ? 2.0 * kHistoryFrames : 0.0);
  const double ahead = maxPad_ + (maxDelay_ + block) * tempo + 2.0 * kFeedFrames;
  return static_cast<std::uint32_t>(std::ceil(ahead));
}
