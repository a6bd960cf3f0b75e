// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Key lock through a buffer of a hand-driven device: off it plays exactly as without it;
// on, a tone keeps its frequency while its tempo changes, the cursor is the frame heard,
// and switching while playing never jumps. Every render runs on a thread marked
// real-time, counting every allocation and free (operator new and the C allocator).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Spectrum.h"
#include "SoundTestSupport.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/SoundSystem.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KEYLOCK_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEYLOCK_COUNTS_MALLOC 0
#endif
#endif
#ifndef KEYLOCK_COUNTS_MALLOC
#define KEYLOCK_COUNTS_MALLOC 1
#endif

namespace {
thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};
}  // namespace

#if KEYLOCK_COUNTS_MALLOC
// The C allocator, counted on the marked thread (the stretcher's library allocates through
// it, not through operator new, which the real-time checks already watch).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t size) {
  if (tCounting) gAllocations.fetch_add(1);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  if (tCounting) gAllocations.fetch_add(1);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  if (tCounting) gAllocations.fetch_add(1);
  return __libc_realloc(p, size);
}
void free(void* p) {
  if (tCounting && p != nullptr) gAllocations.fetch_add(1);
  __libc_free(p);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
  if (tCounting) gAllocations.fetch_add(1);
  *out = __libc_memalign(align, size);
  return *out != nullptr ? 0 : 12;
}
void* aligned_alloc(std::size_t align, std::size_t size) {
  if (tCounting) gAllocations.fetch_add(1);
  return __libc_memalign(align, size);
}
void* memalign(std::size_t align, std::size_t size) {
  if (tCounting) gAllocations.fetch_add(1);
  return __libc_memalign(align, size);
}
}
#endif

namespace {

constexpr double kRate = 44100.0;
constexpr std::size_t kBlock = 256;

class KeyLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = SoundSystem::create("manual:3");
    for (auto& device : devices_) {
      device = system_->open("");
      ASSERT_TRUE(device && device->isManual());
    }
    gAllocations = 0;
  }
  void TearDown() override { EXPECT_EQ(gAllocations.load(), 0) << "allocations or frees while mixing"; }

  // Renders `frames` frames of `device` into `out` (appended) on a thread marked
  // real-time, a block at a time; after each block `each(framesSoFar)` (unmarked).
  template <typename Each>
  void render(SoundDevice& device, std::vector<std::int16_t>& out, std::size_t frames, Each&& each) {
    out.reserve(out.size() + 2 * frames);
    std::int16_t block[2 * kBlock];
    for (std::size_t done = 0; done < frames; done += kBlock) {
      const std::size_t n = std::min(kBlock, frames - done);
      {
        const realtime::ScopedRealtime mark("audio");
        tCounting = true;
        device.render(block, n);
        tCounting = false;
      }
      out.insert(out.end(), block, block + 2 * n);
      each(done + n);
    }
  }
  void render(SoundDevice& device, std::vector<std::int16_t>& out, std::size_t frames) {
    render(device, out, frames, [](std::size_t) {});
  }

  std::unique_ptr<SoundSystem> system_;
  std::unique_ptr<SoundDevice> devices_[3];
};

// A sound with a little of everything: two tones, a sweep-like partial and dither.
std::int16_t music(std::uint32_t frame, int channel) {
  const double t = frame / kRate;
  const double x = 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * (1230 + 40 * channel) * t) +
                   0.1 * std::sin(2 * M_PI * 87 * t * (1 + t));
  return static_cast<std::int16_t>(std::lrint(x * 32767.0));
}

// Dither at about -80 dBFS: a stretcher on a perfectly clean sine measures far worse than
// on any real recording.
double dither(std::mt19937& random) { return std::uniform_real_distribution<double>(-1.0, 1.0)(random) * 1.7e-4; }

// Off, the buffer plays as one whose key lock was never touched, bit for bit, through
// pitch changes; on at 0 % the stretcher does not run and the frames play as they are.
struct PlainRow {
  std::uint16_t channels;
  std::uint32_t rate;
  bool lockOn;                  // the second buffer's key lock: on (at 0 % only) or on and off again
  std::vector<std::uint32_t> hz;   // the rate of each second rendered
};

class KeyLockOff : public KeyLockTest, public ::testing::WithParamInterface<PlainRow> {};

TEST_P(KeyLockOff, PlaysExactlyAsWithoutIt) {
  const PlainRow row = GetParam();
  const WaveFormat format = pcmFormat(row.channels, row.rate);
  auto plain = devices_[0]->createBuffer(format, row.rate / 2 * format.blockAlign);
  auto locked = devices_[1]->createBuffer(format, row.rate / 2 * format.blockAlign);
  for (auto* b : {plain.get(), locked.get()}) {
    fillBuffer(*b, music);
    b->setVolume(-300);
  }
  locked->setKeyLock(true);
  if (!row.lockOn) locked->setKeyLock(false);
  plain->play();
  locked->play();
  std::vector<std::int16_t> a, b;
  for (const std::uint32_t hz : row.hz) {
    plain->setFrequency(hz);
    locked->setFrequency(hz);
    render(*devices_[0], a, 44100);
    render(*devices_[1], b, 44100);
    ASSERT_EQ(plain->currentPosition(), locked->currentPosition());
  }
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyLockOff,
    ::testing::Values(PlainRow{2, 44100, false, {44100, 47628, 42777, 44100, 40572}},
                      PlainRow{1, 48000, false, {48000, 51840, 46560}},
                      PlainRow{2, 44100, true, {44100, 44100}},
                      PlainRow{2, 48000, true, {48000, 48000}}));

// Without key lock the mix is the one the sound layer made before key lock existed: the
// same samples, through mono and stereo, three rates, pitch changes up to +-20 %, volume
// ramps, a stop and a jump (an FNV-1a hash of every sample and the last cursors, taken
// from the sound layer as it was before the stretcher came in).
TEST_F(KeyLockTest, WithoutItTheMixIsTheOneBeforeKeyLock) {
  auto fnv = [](const std::vector<std::int16_t>& samples, std::uint64_t h) {
    for (const std::int16_t s : samples) {
      h ^= static_cast<std::uint16_t>(s);
      h *= 1099511628211ull;
    }
    return h;
  };
  SoundDevice& device = *devices_[0];
  std::uint64_t h = 1469598103934665603ull;
  for (const std::uint16_t channels : {1, 2}) {
    for (const std::uint32_t rate : {44100u, 48000u, 22050u}) {
      auto b = device.createBuffer(pcmFormat(channels, rate), rate / 2 * channels * 2);
      const auto region = b->lock(0, b->size());
      for (std::uint32_t i = 0; i < region.bytes / 2; ++i) {
        const double t = (i / channels) / static_cast<double>(rate);
        const auto s = static_cast<std::int16_t>(std::lrint(
            32767 * (0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * (1230 + 40 * (i % channels)) * t) +
                     0.1 * std::sin(2 * M_PI * 87 * t * (1 + t)))));
        std::memcpy(region.data + 2 * i, &s, 2);
      }
      b->unlock(region);
      b->play();
      for (const int q : {0, 80, -30, 200, -200, 0, 15}) {
        b->setFrequency(static_cast<std::uint32_t>(static_cast<int>(rate) + q * static_cast<int>(rate / 1000)));
        h = fnv(device.render(30000), h);
        b->setVolume(-q * 5 > 0 ? -q * 5 : q * 3 - 600);
        h = fnv(device.render(7000), h);
      }
      b->stop();
      h = fnv(device.render(500), h);
      b->setCurrentPosition(1000u * channels * 2);
      b->play();
      h = fnv(device.render(20000), h);
      h ^= b->currentPosition();
    }
  }
  EXPECT_EQ(h, 0x2f3f66e03a835aeeull);
}

// A dithered 1 kHz tone with key lock stays at 1000 Hz at +-8 %, everything else at least
// 50 dB below it, and its cursor moves at the tempo, also from a 48 kHz song; without key
// lock it sounds at 1080 Hz (920 Hz).
struct ToneRow {
  int tenths;      // the pitch: tenths of a percent
  bool keyLock;
  double heardHz;
  std::uint32_t rate = 44100;   // the song's
};

class KeyLockTone : public KeyLockTest, public ::testing::WithParamInterface<ToneRow> {};

TEST_P(KeyLockTone, KeepsTheKeyAndChangesTheTempo) {
  const ToneRow row = GetParam();
  const auto rate = static_cast<int>(row.rate);
  const auto hz = static_cast<std::uint32_t>(rate + row.tenths * (rate / 1000));   // the deck's rate: r + q * (r / 1000)
  const double heardHz = row.keyLock ? 1000.0 : 1000.0 * hz / rate;
  const WaveFormat format = pcmFormat(2, row.rate);
  auto buffer = devices_[0]->createBuffer(format, row.rate * format.blockAlign);   // 1000 periods: loops seamlessly
  std::mt19937 random(7);
  fillBuffer(*buffer, [&](std::uint32_t frame, int) {
    return static_cast<std::int16_t>(std::lrint((0.5 * std::sin(2 * M_PI * 1000.0 * frame / rate) + dither(random)) * 32767.0));
  });
  buffer->setKeyLock(row.keyLock);
  buffer->setFrequency(hz);
  buffer->play();
  std::vector<std::int16_t> out;
  render(*devices_[0], out, 16384 + 8192);
  const auto left = spectrum::channel(out, 0);
  const std::vector<double> steady(left.begin() + 8192, left.end());
  EXPECT_NEAR(spectrum::analyse(steady, kRate).frequency, row.heardHz, 1.0);
  EXPECT_LT(spectrum::restDb(steady, kRate, heardHz, 0, steady.size()) -
                spectrum::toneLevelDb(steady, kRate, heardHz, 0, steady.size()),
            -50.0);
  const double moved = buffer->currentPosition() / 4.0;
  EXPECT_NEAR(moved, std::fmod(static_cast<double>(out.size() / 2) * hz / kRate, row.rate), 44.1);   // 1 ms
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyLockTone,
                         ::testing::Values(ToneRow{80, true, 1000.0}, ToneRow{-80, true, 1000.0},
                                           ToneRow{80, false, 1080.0}, ToneRow{-80, false, 920.0},
                                           ToneRow{80, true, 1000.0, 48000}, ToneRow{-80, true, 1000.0, 48000}));

// The cursor is the frame heard: a click at frame c of the ring comes out when the cursor
// reads c, within 1 ms, over a minute at +6 % and at -8 % (counted from the input: no
// drift), through a bend and the ends of the pitch range (within 2 ms), and from a 48 kHz
// song through the converter (within 1 ms), allocating nothing on the way.
struct ClickRow {
  std::vector<int> tenths;   // the pitch of each part
  double seconds;            // of each part
  double toleranceFrames;   // of the song
  std::uint32_t rate = 44100;
};

class KeyLockCursor : public KeyLockTest, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(KeyLockCursor, IsTheFrameHeard) {
  const ClickRow row = GetParam();
  const WaveFormat format = pcmFormat(2, row.rate);
  const std::uint32_t kRing = row.rate / 2;     // the deck's play buffer
  const std::uint32_t kEvery = row.rate / 20;   // a click every 50 ms
  auto buffer = devices_[0]->createBuffer(format, kRing * format.blockAlign);
  std::mt19937 random(3);
  fillBuffer(*buffer, [&](std::uint32_t frame, int) {
    const double click = frame % kEvery == 100 ? 0.9 : 0.0;
    return static_cast<std::int16_t>(std::lrint((click + dither(random)) * 32767.0));
  });
  buffer->setKeyLock(true);
  buffer->play();
  std::vector<std::int16_t> out;
  std::vector<double> cursorAt;   // the cursor after each block
  for (const int tenths : row.tenths) {
    buffer->setFrequency(static_cast<std::uint32_t>(static_cast<int>(row.rate) + tenths * static_cast<int>(row.rate / 1000)));
    render(*devices_[0], out, static_cast<std::size_t>(row.seconds * kRate) / kBlock * kBlock,   // whole blocks
           [&](std::size_t) { cursorAt.push_back(buffer->currentPosition() / 4.0); });
  }
  const auto left = spectrum::channel(out, 0);
  int clicks = 0;
  double worst = 0;
  for (std::size_t k = kBlock * 4; k + 1 < left.size(); ++k) {
    if (!(left[k] > 0.3 && left[k] >= left[k - 1] && left[k] > left[k + 1])) continue;
    // The cursor at output frame k: from the cursor before its block, moving at the tempo
    // of the block (the rates of neighbouring cursors).
    const std::size_t b = k / kBlock;
    const double before = cursorAt[b - 1], after = cursorAt[b];
    const double step = std::fmod(after - before + kRing, kRing) / kBlock;
    const double cursor = std::fmod(before + step * static_cast<double>(k - b * kBlock), kRing);
    const double click = std::round((cursor - 100.0) / kEvery) * kEvery + 100.0;
    double off = std::fabs(cursor - click);
    off = std::min(off, kRing - off);
    worst = std::max(worst, off);
    ++clicks;
    k += kEvery / 2;
  }
  EXPECT_GT(clicks, static_cast<int>(row.seconds * row.tenths.size() * 15));
  EXPECT_LT(worst, row.toleranceFrames);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyLockCursor,
                         ::testing::Values(ClickRow{{60}, 60.0, 44.1}, ClickRow{{-80}, 20.0, 44.1},
                                           ClickRow{{20, 80, -40, 10}, 5.0, 88.2},
                                           ClickRow{{200, -200, 200}, 3.0, 88.2},   // the ends of the range
                                           ClickRow{{80}, 10.0, 48.0, 48000}, ClickRow{{-80}, 10.0, 48.0, 48000},   // 48 kHz
                                           ClickRow{{80, -80}, 5.0, 96.0, 48000}));

// Switching key lock, or the tempo to 0 % and back, while a tone plays: no step larger
// than the tone's own, the level steady, and the cursor moving on at the tempo (within 1 ms).
TEST_F(KeyLockTest, SwitchingWhilePlayingNeitherClicksNorJumps) {
  const WaveFormat format = pcmFormat(2, 44100);
  auto buffer = devices_[0]->createBuffer(format, 22050 * format.blockAlign);
  fillSine(*buffer, 100.0, 0.5);   // 50 periods: loops seamlessly
  buffer->setFrequency(46305);     // +5 %
  buffer->play();
  std::vector<std::int16_t> out;
  render(*devices_[0], out, 8192);
  double last = buffer->currentPosition() / 4.0;
  double worstJump = 0;
  auto watch = [&](std::size_t) {
    const double now = buffer->currentPosition() / 4.0;
    const double moved = std::fmod(now - last + 22050, 22050);
    worstJump = std::max(worstJump, std::fabs(moved - kBlock * buffer->frequency() / kRate));
    last = now;
  };
  const std::size_t from = out.size() / 2;
  buffer->setKeyLock(true);
  render(*devices_[0], out, 8192, watch);
  buffer->setFrequency(44100);
  render(*devices_[0], out, 8192, watch);
  buffer->setFrequency(43218);   // -2 %
  render(*devices_[0], out, 8192, watch);
  buffer->setKeyLock(false);
  render(*devices_[0], out, 8192, watch);
  const auto left = spectrum::channel(out, 0);
  const std::vector<double> part(left.begin() + static_cast<std::ptrdiff_t>(from), left.end());
  const double ownStep = 0.5 * 2 * M_PI * 105.0 / kRate;
  EXPECT_LT(spectrum::largestStep(part), 1.3 * ownStep);
  for (std::size_t at = 0; at + 2205 <= part.size(); at += 2205)
    EXPECT_NEAR(spectrum::rmsDb(part, at, at + 2205), 20 * std::log10(0.5 / std::sqrt(2.0)), 1.0) << "at " << at;
  EXPECT_LT(worstJump, 44.1);   // 1 ms: the stretcher's cursor moves in pieces of its input
}

// A silent buffer with key lock (a deck's pre-listening output with its LED off) moves on
// at the tempo; heard again, it comes back with its key, at its level, without a click.
TEST_F(KeyLockTest, ASilentBufferMovesOnAndComesBackWithItsKey) {
  const WaveFormat format = pcmFormat(2, 44100);
  auto buffer = devices_[0]->createBuffer(format, 22050 * format.blockAlign);
  fillSine(*buffer, 100.0, 0.5);
  buffer->setKeyLock(true);
  buffer->setFrequency(47628);   // +8 %
  buffer->play();
  std::vector<std::int16_t> out;
  render(*devices_[0], out, 8192);
  buffer->setVolume(SoundBuffer::kSilentVolume);
  render(*devices_[0], out, 8192);
  const double before = buffer->currentPosition() / 4.0;
  render(*devices_[0], out, 44032);
  const double moved = std::fmod(buffer->currentPosition() / 4.0 - before + 22050, 22050);
  EXPECT_NEAR(moved, std::fmod(44032 * 47628 / kRate, 22050), 44.1);
  const std::size_t from = out.size() / 2;
  buffer->setVolume(0);
  render(*devices_[0], out, 16384);
  const auto left = spectrum::channel(out, 0);
  const std::vector<double> back(left.begin() + static_cast<std::ptrdiff_t>(from), left.end());
  EXPECT_LT(spectrum::largestStep(back), 1.3 * 0.5 * 2 * M_PI * 100.0 / kRate);
  const std::vector<double> steady(back.begin() + 512, back.end());
  EXPECT_NEAR(spectrum::analyse(steady, kRate, 8192).frequency, 100.0, 1.0);
  EXPECT_NEAR(spectrum::rmsDb(steady, 0, steady.size()), 20 * std::log10(0.5 / std::sqrt(2.0)), 1.0);
}

}  // namespace
