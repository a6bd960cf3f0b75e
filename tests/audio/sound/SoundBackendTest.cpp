// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Backends and identities: the null and wav backends, device identities, release of
// playing buffers from other threads, and the mix on a real-time-marked thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Spectrum.h"
#include "SoundTestSupport.h"
#include "TempFolder.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/Sha1.h"
#include "audio/sound/SoundSystem.h"

namespace {

// The identity is a pure function of the name: equal names give equal text, different names
// differ, and the length does not depend on the name.
TEST(DeviceIdentityTest, IsABracedVersionFiveUuidOfTheName) {
  const std::string a = deviceIdentity("alsa_output.pci-0000_00_1f.3.analog-stereo");
  // 36 characters of UUID text and the two braces.
  EXPECT_EQ(a.size(), 38u);
  EXPECT_TRUE(isGuidText(a));
  // The brace shifts UUID positions by one: eight digits at 1-8, a dash at 9, four digits at
  // 10-13, a dash at 14, so the version digit is at 15 and the variant digit at 20.
  EXPECT_EQ(a[15], '5');                       // version
  EXPECT_NE(std::string("89AB").find(a[20]), std::string::npos);   // variant
  EXPECT_EQ(a, deviceIdentity("alsa_output.pci-0000_00_1f.3.analog-stereo"));
  EXPECT_NE(a, deviceIdentity("alsa_output.usb"));
  EXPECT_EQ(deviceIdentity(std::string(500, 'x')).size(), 38u);
  // Only the first hex digit changes case, so the comparison must ignore case. If that digit is a
  // decimal one, tolower() leaves it alone and the two texts are equal.
  EXPECT_TRUE(sameIdentity(a, std::string(a).replace(1, 1, std::string(1, static_cast<char>(std::tolower(a[1]))))));
  // The last group has 11 digits instead of 12, so the text is one character short.
  EXPECT_FALSE(isGuidText("{0F3C2A51-9B1E-5D4C-8A77-1E2D3C4B5A6}"));
}

TEST(DeviceIdentityTest, Sha1MatchesTheStandardVectors) {
  auto hex = [](const std::array<std::uint8_t, 20>& d) {
    std::string s;
    // Two hex digits and the terminating zero that snprintf writes.
    char b[3];
    for (auto x : d) {
      std::snprintf(b, sizeof b, "%02x", x);
      s += b;
    }
    return s;
  };
  EXPECT_EQ(hex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex(sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // 56 bytes: with the padding byte and the 8-byte length this no longer fits one 64-byte block,
  // so the hash has to carry its state into a second one.
  EXPECT_EQ(hex(sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(NullBackendTest, ListsTwoDevicesAndOpensTheDefaultForUnknownIdentities) {
  auto system = SoundSystem::create("null");
  EXPECT_EQ(system->backendName(), "null");
  const auto devices = system->devices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].description, "Null Output 1");
  EXPECT_EQ(devices[1].description, "Null Output 2");
  EXPECT_EQ(devices[1].identity, deviceIdentity("Null Output 2"));
  struct Row {
    std::string identity;
    std::string opened;
  };
  // An identity that matches no listed device opens the first one instead of failing.
  for (const Row& row : {Row{devices[1].identity, "Null Output 2"}, Row{"", "Null Output 1"},
                         Row{"{00000000-0000-0000-0000-000000000000}", "Null Output 1"},
                         Row{"garbage", "Null Output 1"}}) {
    auto device = system->open(row.identity);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name(), row.opened);
    // The device reports its own identity, not the one asked for, so a caller can tell that it got
    // a substitute.
    EXPECT_EQ(device->identity(), deviceIdentity(row.opened));
  }
}

TEST(NullBackendTest, WithoutASoundServerPulseFallsBackToNullWithOneLine) {
  const char* before = std::getenv("PULSE_SERVER");
  // Copied because setenv() below may invalidate the pointer getenv() returned. The null check on
  // the pointer still tells an unset variable from an empty one when it is put back.
  const std::string saved = before != nullptr ? before : "";
  setenv("PULSE_SERVER", "unix:/nonexistent/mixtrel-no-server", 1);
  testing::internal::CaptureStderr();
  auto system = SoundSystem::create("pulse");
  const std::string said = testing::internal::GetCapturedStderr();
  // The environment belongs to the whole process, so it is restored before the checks, for the
  // tests that run after this one.
  if (before != nullptr) setenv("PULSE_SERVER", saved.c_str(), 1);
  else unsetenv("PULSE_SERVER");
  EXPECT_EQ(system->backendName(), "null");
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
  EXPECT_NE(said.find("null sound backend"), std::string::npos);
  EXPECT_EQ(system->devices().size(), 2u);
}

TEST(NullBackendTest, UnknownChoiceFallsBackToNull) {
  EXPECT_EQ(SoundSystem::create("bogus")->backendName(), "null");
  // The number after the colon is the count of devices; 0 gives a system with an empty list.
  EXPECT_EQ(SoundSystem::create("manual:1")->devices().size(), 1u);
  EXPECT_EQ(SoundSystem::create("manual:0")->devices().size(), 0u);
}

// Buffers are created, played, changed and released by two owner threads while the
// clock thread mixes them.
TEST(NullBackendTest, BuffersComeAndGoWhileTheDeviceMixes) {
  auto system = SoundSystem::create("null");
  auto device = system->open("");
  ASSERT_TRUE(device);
  std::atomic<bool> stop{false};
  std::thread controller;
  {
    auto shared = device->createBuffer(pcmFormat(2, 44100), 17640);
    fillSine(*shared, 1000, 0.1);
    shared->play();
    controller = std::thread([&] {
      for (int i = 0; !stop.load(); ++i) {
        // Volume runs from 0 down to -9999 and frequency from 35300 to 52899, so nearly every
        // mixed block can meet a new ramp or ratio.
        shared->setVolume(-(i % 10000));
        shared->setFrequency(35300 + static_cast<std::uint32_t>(i % 17600));
        std::this_thread::yield();
      }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
      // 2205 mono frames, 0.1 s at 22050 Hz. The buffer is released at the end of each pass, about
      // 3 ms after play(), so it goes while it is still sounding.
      auto b = device->createBuffer(pcmFormat(1, 22050), 4410);
      ASSERT_TRUE(b);
      fillSine(*b, 500, 0.2);
      b->setFrequency(26000);
      b->play();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      (void)b->currentPosition();
    }
    stop.store(true);
    // The thread uses `shared` by reference, so it has to end before the block does and the buffer
    // is destroyed.
    controller.join();
  }
  EXPECT_GT(device->framesMixed(), 0u);
  // Both the short-lived buffers and the shared one are gone by now; a release during the mix must
  // not leave an entry behind.
  EXPECT_EQ(device->bufferCount(), 0u);
}

// The deck's protocol on a device with its own audio thread: the writer refills the half
// the cursor has left while the buffer plays, and rewrites all of it once stop() has
// returned. ThreadSanitizer checks that these writes never meet the mix's reads.
TEST(NullBackendTest, RefillingLeftHalvesAndRewritingAfterStopDoNotRace) {
  auto system = SoundSystem::create("null");
  auto device = system->open("");
  // 22050 frames, 0.5 s; each half lasts 0.25 s, so a look every 5 ms does not miss a crossing.
  auto buffer = device->createBuffer(pcmFormat(2, 44100), 88200);
  const std::uint32_t half = 44100;
  auto write = [&](std::uint32_t offset, std::uint32_t bytes, std::uint8_t value) {
    auto region = buffer->lock(offset, bytes);
    // lock() may give fewer bytes than asked for at the buffer's end, so the region's own length
    // counts.
    std::memset(region.data, value, region.bytes);
    buffer->unlock(region);
  };
  buffer->play();
  std::uint32_t last = 0;
  int refills = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  while (std::chrono::steady_clock::now() < until) {
    const std::uint32_t p = buffer->currentPosition();
    // The cursor has entered the second half, so the first is free. Below, a cursor smaller than
    // the last one has wrapped, which frees the second half. In 700 ms that comes to about two
    // refills.
    if (p >= half && last < half) write(0, half, static_cast<std::uint8_t>(++refills));
    if (p < last) write(half, half, static_cast<std::uint8_t>(++refills));
    last = p;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(refills, 1);
  for (int round = 0; round < 20; ++round) {
    // The order matters: the whole buffer may be written only after stop() returns, and the cursor
    // is rewound before play() so each round starts at the beginning.
    buffer->stop();
    write(0, buffer->size(), static_cast<std::uint8_t>(round));
    buffer->setCurrentPosition(0);
    buffer->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  buffer->stop();
}

TEST(WavBackendTest, RecordsEachDevicesMixIntoAWavFile) {
  const TempFolder temp("wav");
  const std::filesystem::path folder = temp.path();
  {
    auto system = SoundSystem::create("wav:" + folder.string());
    EXPECT_EQ(system->backendName(), "wav");
    auto device = system->open(system->devices()[1].identity);
    ASSERT_TRUE(device);
    // 4410 frames hold exactly 100 periods of 1000 Hz, so the loop has no seam to disturb the
    // spectrum.
    auto buffer = device->createBuffer(pcmFormat(2, 44100), 17640);
    fillSine(*buffer, 1000, 0.5);
    buffer->setVolume(-600);
    buffer->play();
    while (device->framesMixed() < 44100 / 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file is read only after the device is closed and, with the end of this block, destroyed
    // along with its system.
    device->close();
  }
  std::ifstream in(folder / "Null Output 2.wav", std::ios::binary);
  ASSERT_TRUE(in);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // The 44-byte header and at least half a second: 22050 frames of 4 bytes, 88200 bytes.
  ASSERT_GE(bytes.size(), 44u + 44100u * 2);
  // Reads a little-endian number; the cast to unsigned char keeps bytes above 127 from being
  // sign-extended.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 44100u);
  // The data size leaves out the whole header, the RIFF size only its first 8 bytes; both must
  // match the finished file.
  EXPECT_EQ(u32(40), bytes.size() - 44);
  EXPECT_EQ(u32(4), bytes.size() - 8);
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  // The last 16384 stereo frames, well past the fade-in at the start.
  std::vector<std::int16_t> tail(samples.end() - 2 * 16384, samples.end());
  const auto left = spectrum::channel(tail, 0);
  EXPECT_NEAR(spectrum::analyse(left, 44100).frequency, 1000, 0.5);
  // Amplitude 0.5 times the gain of volume -600, 10^(-600/2000) = 0.501187, over the square root
  // of 2 for a sine: about -15.03 dB.
  EXPECT_NEAR(spectrum::rmsDb(left, 0, left.size()), 20 * std::log10(0.5 * 0.501187 / std::sqrt(2.0)), 0.1);
  std::filesystem::remove_all(folder);
}

// The mix itself keeps the real-time rules: rendering on a marked thread with playing,
// resampled and volume-ramped buffers does not trip the checks.
TEST(RealtimeMixTest, TheMixNeitherAllocatesNorBlocks) {
  auto system = SoundSystem::create("manual");
  auto device = system->open("");
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
  for (std::uint32_t hz : {44100u, 52900u, 22050u}) {
    // Each format is 44100 Hz, so the frequency set below makes one buffer play at the device's
    // rate, one faster and one, in mono, at half speed.
    buffers.push_back(device->createBuffer(pcmFormat(hz == 22050 ? 1 : 2, 44100), 44100));
    fillSine(*buffers.back(), 1000, 0.2);
    buffers.back()->setFrequency(hz);
    buffers.back()->setVolume(-300);
    buffers.back()->play();
  }
  std::thread audio([&] {
    // Allocated before the mark is set, and freed after it is lifted, since locals are destroyed
    // in reverse order.
    std::vector<std::int16_t> block(2 * 1000);
    realtime::ScopedRealtime mark("test audio");
    for (int i = 0; i < 50; ++i) {
      // The setters run under the mark too. Each pass changes the volume of one buffer and the
      // frequency of the next, from 30000 up to 54500, so ramps and new ratios overlap.
      buffers[i % 3]->setVolume(-(i * 100));
      buffers[(i + 1) % 3]->setFrequency(30000 + 500 * static_cast<std::uint32_t>(i));
      // A jump while playing, so the fade to a new place is also rendered under the mark.
      if (i == 25) buffers[2]->setCurrentPosition(0);
      ASSERT_TRUE(device->render(block.data(), 1000));
    }
  });
  audio.join();
  SUCCEED();
}

}  // namespace
