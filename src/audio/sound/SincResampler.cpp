// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/SincResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/sound/SincTableShelf.h"

namespace {

constexpr std::size_t kZeroCrossings = 64;   // taps each side of the centre, at cutoff 1
constexpr std::size_t kPhases = 512;         // table rows per input frame, at cutoff 1
// The passband's centre edge, a fraction of the Nyquist frequency, and Kaiser's beta for
// about 105 dB: with 128 taps the response falls from flat at 0.907 to more than 100 dB
// down at 1.013 of the Nyquist frequency, so that a tone just above the lower Nyquist
// frequency does not fold back into the band when downsampling.
constexpr double kEdge = 0.96;
constexpr double kBeta = 10.6;
// A table made for one cutoff serves cutoffs this close to it (relative).
constexpr double kCutoffTolerance = 0.003;

double besselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
    const double half = x / (2.0 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

// The prototype at cutoff 1: sinc (to kEdge) times the Kaiser window, zero from
// kZeroCrossings on.
double prototype(double u) {
  const double a = std::fabs(u);
  if (a >= static_cast<double>(kZeroCrossings)) return 0.0;
  const double x = M_PI * kEdge * a;
  const double sinc = kEdge * (a < 1e-12 ? 1.0 : std::sin(x) / x);
  const double r = a / kZeroCrossings;
  return sinc * besselI0(kBeta * std::sqrt(1.0 - r * r)) / besselI0(kBeta);
}

std::size_t roundUp4(std::size_t n) { return (n + 3) / 4 * 4; }

// Taps each side of the centre for a cutoff (a multiple of 4, so rows are multiples of 8).
std::size_t halfFor(double cutoff) {
  return roundUp4(static_cast<std::size_t>(std::ceil(kZeroCrossings / cutoff - 1e-9)));
}

// Built once, on the first converter's construction (an owner thread); read-only after.
struct SharedTables {
  std::vector<float> profile;   // prototype(k / kPhases), k = 0 .. kZeroCrossings * kPhases + 1
  std::vector<float> phases;    // kPhases + 1 rows of 2 * kZeroCrossings taps
  SharedTables() {
    const std::size_t points = kZeroCrossings * kPhases + 2;
    profile.resize(points);
    for (std::size_t k = 0; k < points; ++k) profile[k] = static_cast<float>(prototype(double(k) / kPhases));
    const std::size_t half = kZeroCrossings;
    phases.resize((kPhases + 1) * 2 * half);
    for (std::size_t p = 0; p <= kPhases; ++p)
      for (std::size_t j = 0; j < 2 * half; ++j)
        phases[p * 2 * half + j] = static_cast<float>(
            prototype(double(p) / kPhases + double(half) - 1.0 - double(j)));
  }
};

const SharedTables& shared() {
  static const SharedTables tables;
  return tables;
}

std::size_t ownTableSize() {
  // (phases + 1) * taps <= (kPhases c + 2) (2 kZeroCrossings / c + 8) for c >= kMinRatio.
  return 2 * kZeroCrossings * kPhases + 8 * kPhases +
         static_cast<std::size_t>(4.0 * kZeroCrossings / SincResampler::kMinRatio) + 64;
}

// Sum of a[j] * b[j], j < n (a multiple of 8), in eight independent lanes the compiler
// turns into vector operations without reordering any lane's sum.
[[gnu::always_inline]] inline float dot(const float* a, const float* b, std::size_t n) {
  float acc[8] = {};
  for (std::size_t j = 0; j < n; j += 8)
    for (std::size_t k = 0; k < 8; ++k) acc[k] += a[j + k] * b[j + k];
  return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

// Row p, tap j: the prototype stretched by 1 / cutoff (and scaled by cutoff, for a gain
// of 1) at the distance of input frame (n - half + 1 + j) from position n + p / phases.
// The kernel is smoother by as much as it is stretched, so fewer phases keep the same
// interpolation error: about kPhases * cutoff.
void fillTable(float* table, double cutoff) {
  const std::vector<float>& profile = shared().profile;
  const float* points = profile.data();
  const auto last = static_cast<double>(profile.size() - 1);
  const std::size_t phases = static_cast<std::size_t>(std::ceil(kPhases * cutoff));
  const std::size_t half = halfFor(cutoff);
  const std::size_t taps = 2 * half;
  const auto scale = static_cast<float>(cutoff);
  const double stride = cutoff * kPhases;   // profile points per tap
  for (std::size_t p = 0; p <= phases; ++p) {
    const double offset = static_cast<double>(p) / static_cast<double>(phases) + static_cast<double>(half) - 1.0;
    const double start = offset * cutoff * kPhases;
    float* row = table + p * taps;
    for (std::size_t j = 0; j < taps; ++j) {
      // The prototype at cutoff * (offset - j), linearly between its tabulated points.
      const double at = std::min(std::fabs(start - stride * static_cast<double>(j)), last);
      const auto k = static_cast<std::size_t>(at);
      const auto a = static_cast<float>(at - static_cast<double>(k));
      const float next = points[std::min(k + 1, profile.size() - 1)];
      row[j] = scale * (points[k] + a * (next - points[k]));
    }
  }
}

// The longest filter's half (at kMinRatio): the history kept behind the position.
constexpr std::size_t kMaxHalf = SincResampler::kMaxReach;
static_assert(kMaxHalf == (static_cast<std::size_t>(kZeroCrossings / SincResampler::kMinRatio - 1e-9) + 1 + 3) / 4 * 4);

}  // namespace

SincResampler::SincResampler(int channels, std::size_t maxInputFrames)
    : channels_(std::clamp(channels, 1, kMaxChannels)),
      capacity_(2 * kMaxHalf + maxInputFrames + 8),
      history_(new float[capacity_ * static_cast<std::size_t>(channels_)]()),
      ownTable_(new float[ownTableSize()]()),
      coefficients_(new float[2 * kMaxHalf]()) {
  (void)shared();
  setRatio(1.0);
  prime(nullptr, 0);
}

SincResampler::~SincResampler() = default;

void SincResampler::prime(const float* in, std::size_t frames) {
  const std::size_t keep = std::min(frames, kMaxHalf);
  const std::size_t skip = frames - keep;
  for (int c = 0; c < channels_; ++c) {
    float* h = history_.get() + static_cast<std::size_t>(c) * capacity_;
    std::fill(h, h + kMaxHalf - keep, 0.0f);
    for (std::size_t i = 0; i < keep; ++i) h[kMaxHalf - keep + i] = in[(skip + i) * channels_ + c];
  }
  filled_ = kMaxHalf;
  position_ = static_cast<double>(kMaxHalf);
}

void SincResampler::setRatio(double ratio) {
  step_ = 1.0 / ratio;
  rampTarget_ = step_;
  rampLeft_ = 0;
  chooseTable(ratio);
}

void SincResampler::rampTo(double ratio, std::size_t frames) {
  if (frames == 0) {
    setRatio(ratio);
    return;
  }
  chooseTable(std::min(ratio, 1.0 / step_));   // the lower cutoff serves the whole ramp
  rampTarget_ = 1.0 / ratio;
  rampDelta_ = (rampTarget_ - step_) / static_cast<double>(frames);
  rampLeft_ = frames;
}

std::size_t SincResampler::tableFloats() { return ownTableSize(); }

void SincResampler::chooseTable(double ratio) {
  const double cutoff = std::clamp(ratio, kMinRatio, 1.0);
  if (cutoff > 1.0 - kCutoffTolerance) {
    table_ = shared().phases.data();
    tableCutoff_ = 1.0;
    shelfSlot_ = SincTableShelf::kNone;
    setShape(kPhases, kZeroCrossings);
    return;
  }
  // The table in use serves any cutoff within the tolerance of its own.
  const bool keep = table_ != shared().phases.data() && std::fabs(tableCutoff_ / cutoff - 1.0) <= kCutoffTolerance;
  if (keep && shelfSlot_ != SincTableShelf::kNone) shelf_->touch(shelfSlot_);
  else if (!keep && !takeShelfTable(cutoff)) useOwnTable(cutoff);
  setShape(static_cast<std::size_t>(std::ceil(kPhases * tableCutoff_)), halfFor(tableCutoff_));
}

void SincResampler::setShape(std::size_t phases, std::size_t half) {
  phases_ = phases;
  half_ = half;
  taps_ = 2 * half;
}

// The converter's own table, filled again unless it holds a cutoff close to `cutoff`.
void SincResampler::useOwnTable(double cutoff) {
  if (ownCutoff_ == 0.0 || std::fabs(ownCutoff_ / cutoff - 1.0) > kCutoffTolerance) {
    fillTable(ownTable_.get(), cutoff);
    ownCutoff_ = cutoff;
  }
  shelfSlot_ = SincTableShelf::kNone;
  table_ = ownTable_.get();
  tableCutoff_ = ownCutoff_;
}

// A table of the shelf for `cutoff` (shared, or filled now); false without one.
bool SincResampler::takeShelfTable(double cutoff) {
  if (shelf_ == nullptr) return false;
  const int slot = shelf_->take(cutoff, kCutoffTolerance, fillTable);
  if (slot == SincTableShelf::kNone) return false;
  shelfSlot_ = slot;
  shelfGeneration_ = shelf_->generation(slot);
  table_ = shelf_->table(slot);
  tableCutoff_ = shelf_->cutoff(slot);
  return true;
}

// Before each call's outputs: the shelf's table still the one taken (it may have been
// filled for another cutoff while this converter paused), stamped as used.
void SincResampler::checkShelfTable() {
  if (shelfSlot_ == SincTableShelf::kNone) return;
  if (shelf_->generation(shelfSlot_) == shelfGeneration_) {
    shelf_->touch(shelfSlot_);
    return;
  }
  const double cutoff = tableCutoff_;
  if (!takeShelfTable(cutoff)) useOwnTable(cutoff);
  setShape(static_cast<std::size_t>(std::ceil(kPhases * tableCutoff_)), halfFor(tableCutoff_));
}

SincResampler::Result SincResampler::process(const float* in, std::size_t inFrames, float* out,
                                             std::size_t outFrames) {
  checkShelfTable();
  const std::size_t take = std::min(inFrames, capacity_ - filled_);
  for (int c = 0; c < channels_; ++c) {
    float* h = history_.get() + static_cast<std::size_t>(c) * capacity_ + filled_;
    for (std::size_t i = 0; i < take; ++i) h[i] = in[i * channels_ + c];
  }
  filled_ += take;
  std::size_t made = 0;
  while (made < outFrames) {
    const auto n = static_cast<std::size_t>(position_);
    if (n + half_ >= filled_) break;
    makeOutput(out + made * channels_);
    advance();
    ++made;
  }
  dropUsedHistory();
  return Result{take, made};
}

// The inner loops, compiled a second time for AVX2 and chosen by the processor at load: the
// same operations in the same order per lane (no fused multiply-add), so the output is
// bit for bit that of the plain build, in about half the time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void SincResampler::makeOutput(float* out) {
  const auto n = static_cast<std::size_t>(position_);
  const double where = (position_ - static_cast<double>(n)) * static_cast<double>(phases_);
  auto p = static_cast<std::size_t>(where);
  if (p >= phases_) p = phases_ - 1;
  const auto a = static_cast<float>(where - static_cast<double>(p));
  const float* row = table_ + p * taps_;
  const float* next = row + taps_;
  float* coef = coefficients_.get();
  for (std::size_t j = 0; j < taps_; ++j) coef[j] = row[j] + a * (next[j] - row[j]);
  const std::size_t first = n + 1 - half_;
  for (int c = 0; c < channels_; ++c)
    out[c] = dot(coef, history_.get() + static_cast<std::size_t>(c) * capacity_ + first, taps_);
}

void SincResampler::advance() {
  if (rampLeft_ > 0) {
    --rampLeft_;
    step_ = rampLeft_ == 0 ? rampTarget_ : step_ + rampDelta_;
    if (rampLeft_ == 0) chooseTable(1.0 / step_);   // the ramp's end may allow a wider band
  }
  position_ += step_;
}

// Keeps the frames the longest filter still reaches behind the position.
void SincResampler::dropUsedHistory() {
  const auto n = static_cast<std::size_t>(position_);
  if (n + 1 <= kMaxHalf) return;
  const std::size_t drop = std::min(n + 1 - kMaxHalf, filled_);
  if (drop == 0) return;
  for (int c = 0; c < channels_; ++c) {
    float* h = history_.get() + static_cast<std::size_t>(c) * capacity_;
    std::copy(h + drop, h + filled_, h);
  }
  filled_ -= drop;
  position_ -= static_cast<double>(drop);
}
