// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The candidate converters side by side, in one run: the sound layer's own SincResampler,
// libsamplerate's three sinc converters and (when libsoxr is installed) libsoxr's
// variable-rate converter. For each:
//   quality: sines through the converter alone at the file rates and deck pitches the
//            sound tests use (8, 22.05, 32, 48 kHz at pitch 0; 44.1 kHz at +-0.1, +-10,
//            +-20 %): the largest level error of a tone up to 0.9 of the lower Nyquist
//            frequency (20 kHz at most), and the smallest distance in dB between such a
//            tone and everything else in the output (images, aliases, the leftovers of a
//            tone the device cannot carry);
//   cost:    CPU seconds to convert 60 s of stereo at +20 % (52920 Hz to 44100 Hz) in
//            256-frame output blocks, as the mix asks for them;
//   allocations: calls of malloc, calloc, realloc and posix_memalign inside the process
//            calls of that run (the audio thread may make none). This executable
//            interposes glibc's allocator to count them.
#include "BenchGoals.h"
#include "ConverterBench.h"

#include <samplerate.h>
#ifdef MIXTREL_BENCH_SOXR
#include <soxr.h>
#endif
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound/SincResampler.h"

// Counting allocations: the executable's own malloc family wins over the C library's for
// every caller (libsamplerate, libsoxr); each forwards to glibc's implementation.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
void counted() {
  if (tCounting) ++tAllocations;
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
  counted();
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  counted();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
  counted();
  return __libc_realloc(p, size);
}
extern "C" int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
  counted();
  *p = __libc_memalign(alignment, size);
  return *p != nullptr ? 0 : 12;   // ENOMEM
}

namespace {

constexpr double kOut = 44100.0;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One converter: process() takes interleaved float input and gives output at `ratio`
// (output rate / input rate), reporting the frames used and made.
class Converter {
 public:
  virtual ~Converter() = default;
  virtual void process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames,
                       std::size_t& used, std::size_t& made, double ratio) = 0;
};

class Samplerate final : public Converter {
 public:
  Samplerate(int type, int channels) {
    int error = 0;
    state_ = src_new(type, channels, &error);
  }
  ~Samplerate() override { src_delete(state_); }
  void process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames, std::size_t& used,
               std::size_t& made, double ratio) override {
    SRC_DATA d{};
    d.data_in = in;
    d.input_frames = static_cast<long>(inFrames);
    d.data_out = out;
    d.output_frames = static_cast<long>(outFrames);
    d.src_ratio = ratio;
    src_process(state_, &d);
    used = static_cast<std::size_t>(d.input_frames_used);
    made = static_cast<std::size_t>(d.output_frames_gen);
  }

 private:
  SRC_STATE* state_ = nullptr;
};

// The sound layer's converter, handed a new ratio as the mix hands it one: at once when
// it starts, ramped across the next block after a change.
class Sinc final : public Converter {
 public:
  explicit Sinc(int channels) : resampler_(channels, 4096) {}
  void process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames, std::size_t& used,
               std::size_t& made, double ratio) override {
    if (ratio != ratio_) resampler_.setRatio(ratio);
    ratio_ = ratio;
    const SincResampler::Result r = resampler_.process(in, inFrames, out, outFrames);
    used = r.inputUsed;
    made = r.outputMade;
  }

 private:
  SincResampler resampler_;
  double ratio_ = 1.0;
};

#ifdef MIXTREL_BENCH_SOXR
class SoxrVariable final : public Converter {
 public:
  explicit SoxrVariable(unsigned channels) {
    soxr_error_t error = nullptr;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_VR);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    state_ = soxr_create(10.0, 1.0, channels, &error, &io, &quality, &runtime);
  }
  ~SoxrVariable() override { soxr_delete(state_); }
  void process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames, std::size_t& used,
               std::size_t& made, double ratio) override {
    soxr_set_io_ratio(state_, 1.0 / ratio, 0);
    soxr_process(state_, in, inFrames, &used, out, outFrames, &made);
  }

 private:
  soxr_t state_ = nullptr;
};
#endif

struct Candidate {
  const char* name;
  std::unique_ptr<Converter> (*make)(int channels);
};

const Candidate kCandidates[] = {
    {"sound layer's SincResampler", [](int c) -> std::unique_ptr<Converter> { return std::make_unique<Sinc>(c); }},
    {"libsamplerate SRC_SINC_FASTEST", [](int c) -> std::unique_ptr<Converter> { return std::make_unique<Samplerate>(SRC_SINC_FASTEST, c); }},
    {"libsamplerate SRC_SINC_MEDIUM_QUALITY",
     [](int c) -> std::unique_ptr<Converter> { return std::make_unique<Samplerate>(SRC_SINC_MEDIUM_QUALITY, c); }},
    {"libsamplerate SRC_SINC_BEST_QUALITY",
     [](int c) -> std::unique_ptr<Converter> { return std::make_unique<Samplerate>(SRC_SINC_BEST_QUALITY, c); }},
#ifdef MIXTREL_BENCH_SOXR
    {"libsoxr variable-rate (SOXR_HQ, SOXR_VR)",
     [](int c) -> std::unique_ptr<Converter> { return std::make_unique<SoxrVariable>(static_cast<unsigned>(c)); }},
#endif
};

// `frames` output frames of a mono sine of `hz` at `rate` converted at `ratio`, fed in
// 256-frame pieces.
std::vector<double> convertSine(const Candidate& candidate, double rate, double hz, double ratio, std::size_t frames) {
  auto converter = candidate.make(1);
  const std::size_t inFrames = static_cast<std::size_t>(static_cast<double>(frames) / ratio) + 20000;
  std::vector<float> in(inFrames);
  for (std::size_t i = 0; i < inFrames; ++i)
    in[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  std::vector<float> out(frames + 2048);
  std::size_t read = 0, made = 0;
  while (made < frames && read < inFrames) {
    std::size_t used = 0, got = 0;
    converter->process(in.data() + read, std::min<std::size_t>(256, inFrames - read), out.data() + made, 1024, used,
                       got, ratio);
    read += used;
    made += got;
  }
  return std::vector<double>(out.begin(), out.begin() + static_cast<long>(std::min(made, frames)));
}

// Amplitude of the tone of `hz` (least-squares fit) and the RMS of the rest, over [from, to).
void fitTone(const std::vector<double>& y, std::size_t from, std::size_t to, double hz, double& amplitude,
             double& rest) {
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double x = 2 * M_PI * hz * static_cast<double>(i) / kOut;
    ss += std::sin(x) * std::sin(x);
    cc += std::cos(x) * std::cos(x);
    sc += std::sin(x) * std::cos(x);
    ys += y[i] * std::sin(x);
    yc += y[i] * std::cos(x);
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  amplitude = std::hypot(a, b);
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double x = 2 * M_PI * hz * static_cast<double>(i) / kOut;
    const double e = y[i] - a * std::sin(x) - b * std::cos(x);
    sum += e * e;
  }
  rest = std::sqrt(2 * sum / static_cast<double>(to - from));
}

struct Quality {
  double worstLevelDb = 0;    // largest |level error| in the band
  double worstOtherDb = 1e9;  // smallest distance to everything else
};

Quality measureQuality(const Candidate& candidate) {
  struct Case {
    double rate;
    double speed;   // played rate / file rate
  };
  const Case cases[] = {{8000, 1}, {22050, 1}, {32000, 1}, {48000, 1}, {44100, 1.001},
                        {44100, 0.999}, {44100, 1.1}, {44100, 0.9}, {44100, 1.2}, {44100, 0.8}};
  Quality q;
  for (const Case& c : cases) {
    const double played = c.rate * c.speed;
    const double ratio = kOut / played;
    const double top = std::min(0.9 * std::min(played / 2, kOut / 2), 20000.0);   // heard
    for (const double heard : {1000.0, top / 2, top}) {
      const auto y = convertSine(candidate, c.rate, heard / c.speed, ratio, 50000);
      double amplitude = 0, rest = 0;
      fitTone(y, 25000, 45000, heard, amplitude, rest);
      q.worstLevelDb = std::max(q.worstLevelDb, std::fabs(20 * std::log10(amplitude / 0.5)));
      q.worstOtherDb = std::min(q.worstOtherDb, 20 * std::log10(amplitude / std::max(rest, 1e-12)));
    }
    if (played / 2 > kOut / 2 + 1000) {   // a tone above the device's band must vanish
      const double heard = 0.5 * (kOut / 2 + std::min(played / 2, kOut));
      const auto y = convertSine(candidate, c.rate, std::min(heard / c.speed, 0.97 * c.rate / 2), ratio, 50000);
      double sum = 0;
      for (std::size_t i = 25000; i < 45000; ++i) sum += y[i] * y[i];
      const double rms = std::sqrt(2 * sum / 20000);
      q.worstOtherDb = std::min(q.worstOtherDb, 20 * std::log10(0.5 / std::max(rms, 1e-12)));
    }
  }
  return q;
}

// CPU seconds; `allocations` gets the allocations inside the process calls.
double measureCost(const Candidate& candidate, int seconds, long& allocations) {
  auto converter = candidate.make(2);
  const double ratio = kOut / 52920.0;
  std::vector<float> in(2 * 1024), out(2 * 256);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
  const double start = threadCpuSeconds();
  std::size_t made = 0;
  while (made < static_cast<std::size_t>(seconds) * 44100) {
    std::size_t used = 0, got = 0;
    tCounting = true;
    converter->process(in.data(), static_cast<std::size_t>(std::ceil(256 / ratio)) + 1, out.data(), 256, used, got,
                       ratio);
    tCounting = false;
    made += got;
  }
  const double cpu = threadCpuSeconds() - start;
  allocations = tAllocations;
  tAllocations = 0;
  return cpu;
}

}  // namespace

int benchConverters() {
  constexpr int kSeconds = 60;
  std::printf("| converter | worst level error to 0.9 of Nyquist | everything else at least | "
              "CPU s for %d s stereo at +20 %% | share of one core | allocations in the process calls |\n"
              "|---|---|---|---|---|---|\n",
              kSeconds);
  bench::Goals goals;
  for (const Candidate& candidate : kCandidates) {
    const Quality q = measureQuality(candidate);
    long allocations = 0;
    const double cost = measureCost(candidate, kSeconds, allocations);
    std::printf("| %s | %.3f dB | %.1f dB down | %.3f | %.2f %% | %ld |\n", candidate.name, q.worstLevelDb,
                q.worstOtherDb, cost, 100.0 * cost / kSeconds, allocations);
    if (&candidate == &kCandidates[0]) {  // the sound layer's own converter; the others are for comparison
      goals.atMost(std::string(candidate.name) + ": worst level error to 0.9 of Nyquist, dB", q.worstLevelDb, 0.5);
      goals.atLeast(std::string(candidate.name) + ": everything else, dB down", q.worstOtherDb, 90);
      goals.atMost(std::string(candidate.name) + ": allocations in the process calls", static_cast<double>(allocations), 0);
    }
  }
  return goals.exitCode();
}
