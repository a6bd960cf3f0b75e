// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The recorder as the device's audio thread feeds it: the manual device renders a sine,
// the recorder is its mix tap; the files are read back with sox (a peer decoder).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/record/MixRecorder.h"
#include "audio/record/MixRing.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/SoundBuffer.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "SoundTestSupport.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRate = 44100;
// Frames the rig plays before a test starts (longer than a starting buffer's fade-in).
constexpr std::size_t kWarmUp = 441;

// Sample i of the test signal (interleaved): a different sine per channel, so a swap or a
// shift shows.
std::int16_t signal(std::uint64_t i) {
  const double f = (i % 2 == 0) ? 441.0 : 882.0;
  return static_cast<std::int16_t>(std::lrint(12000.0 * std::sin(2 * M_PI * f * double(i / 2) / kRate)));
}

std::vector<std::int16_t> signalRange(std::uint64_t fromFrame, std::size_t frames) {
  std::vector<std::int16_t> s(frames * 2);
  for (std::size_t k = 0; k < s.size(); ++k) s[k] = signal(fromFrame * 2 + k);
  return s;
}

// Decodes a file with sox to raw 16-bit stereo; empty when sox fails.
std::vector<std::int16_t> decodeWithSox(const std::string& path) {
  const std::string command = "sox -q '" + path + "' -t raw -e signed -b 16 -c 2 -r 44100 - 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::vector<std::int16_t> out;
  std::int16_t buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 2, 4096, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  ::pclose(pipe);
  return out;
}

// The manual device playing one buffer holding the test signal at full volume; blocks go
// to the recorder when attached.
class Rig {
 public:
  Rig() {
    system_ = SoundSystem::create("manual");
    device_ = system_->open("");
    buffer_ = device_->createBuffer(pcmFormat(2, kRate), kRate * 4);   // one second: 441 and 882 Hz loop
    const auto region = buffer_->lock(0, buffer_->size());
    const auto samples = signalRange(0, kRate);
    std::memcpy(region.data, samples.data(), region.bytes);
    buffer_->unlock(region);
    buffer_->setVolume(0);
    buffer_->play();
    render(kWarmUp);   // past the fade-in of a starting buffer: from here on the signal is whole
  }
  ~Rig() { device_->setMixTap(nullptr); }
  SoundDevice& device() { return *device_; }
  // Renders as the audio thread does: marked real-time, into a preallocated block.
  void render(std::size_t frames) {
    block_.resize(frames * 2);
    realtime::ScopedRealtime mark("test audio thread");
    device_->render(block_.data(), frames);
  }
  const std::vector<std::int16_t>& lastBlock() const { return block_; }

 private:
  std::unique_ptr<SoundSystem> system_;
  std::unique_ptr<SoundDevice> device_;
  std::unique_ptr<SoundBuffer> buffer_;
  std::vector<std::int16_t> block_;
};

class MixRecorderTest : public ::testing::Test {
 protected:
  std::string file(const char* name) const { return (dir_ / name).string(); }

  TempFolder temp_{"record"};
  fs::path dir_ = temp_.path();
};

void waitUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

TEST(MixRingTest, TakesWholeBlocksOnlyAndKeepsOrderAcrossTheWrap) {
  MixRing ring(1000);
  std::vector<std::int16_t> out(2000);
  std::uint64_t pushed = 0, popped = 0;
  // Blocks of 300 into 1000 frames: the fourth does not fit and is refused whole.
  for (int round = 0; round < 7; ++round) {
    for (int b = 0; b < 3; ++b, pushed += 300) ASSERT_TRUE(ring.push(signalRange(pushed, 300).data(), 300));
    EXPECT_FALSE(ring.push(signalRange(pushed, 300).data(), 300));
    EXPECT_EQ(ring.size(), 900u);
    const std::size_t n = ring.pop(out.data(), 1000);
    ASSERT_EQ(n, 900u);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 1800), signalRange(popped, 900));
    popped += n;
  }
  EXPECT_EQ(ring.pop(out.data(), 10), 0u);
}

TEST(MixRingTest, OneProducerAndOneConsumerSeeEveryFrameOnceInOrder) {
  MixRing ring(777);
  constexpr std::uint64_t kFrames = 200000;
  std::thread producer([&] {
    std::uint64_t at = 0;
    std::vector<std::int16_t> block;
    while (at < kFrames) {
      const std::size_t n = std::min<std::uint64_t>(1 + at % 300, kFrames - at);
      block = signalRange(at, n);
      if (ring.push(block.data(), n)) at += n;
      else std::this_thread::yield();
    }
  });
  std::vector<std::int16_t> out(2 * 500);
  std::uint64_t got = 0;
  bool same = true;
  while (got < kFrames) {
    const std::size_t n = ring.pop(out.data(), 1 + got % 500);
    for (std::size_t k = 0; k < 2 * n; ++k) same = same && out[k] == signal(got * 2 + k);
    got += n;
    if (n == 0) std::this_thread::yield();
  }
  producer.join();
  EXPECT_TRUE(same);
}

// Each format: what the device played is what a peer decoder reads back, sample for
// sample, and the audio thread's copy neither allocates nor locks (the real-time mark).
TEST_F(MixRecorderTest, FileHoldsExactlyWhatTheDevicePlayed) {
  struct Row { const char* name; RecordFormat format; };
  for (const Row row : {Row{"take.flac", RecordFormat::Flac}, Row{"take.wav", RecordFormat::Wav}}) {
    SCOPED_TRACE(row.name);
    Rig rig;
    rig.render(1000);   // before the recording: not in the file
    MixRecorder recorder;
    rig.device().setMixTap(&recorder);
    ASSERT_TRUE(recorder.start(file(row.name), row.format)) << recorder.error();
    EXPECT_FALSE(recorder.start(file(row.name), row.format)) << "an existing file is never replaced";
    ASSERT_TRUE(recorder.start(file(row.name) + ".2", row.format));
    std::vector<std::int16_t> played;
    for (int i = 0; i < 200; ++i) {
      rig.render(441);
      played.insert(played.end(), rig.lastBlock().begin(), rig.lastBlock().end());
    }
    EXPECT_TRUE(recorder.recording());
    recorder.stop();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.ended(), MixRecorder::Ended::ByOwner);
    EXPECT_EQ(recorder.framesWritten(), 200u * 441u);
    EXPECT_EQ(played, signalRange(kWarmUp + 1000, 200 * 441)) << "the rig plays the test signal";
    EXPECT_EQ(decodeWithSox(file(row.name) + ".2"), played);
  }
}

// The writer falls behind (here: a block larger than the whole ring): the recording ends
// on its own with FellBehind, the file holds every frame before that block and no gap,
// and the device goes on playing.
TEST_F(MixRecorderTest, WriterBehindEndsTheRecordingWithoutAGap) {
  Rig rig;
  MixRecorder recorder(4096);
  rig.device().setMixTap(&recorder);
  ASSERT_TRUE(recorder.start(file("behind.flac"), RecordFormat::Flac));
  rig.render(3000);
  rig.render(5000);
  waitUntil([&] { return !recorder.recording(); });
  EXPECT_EQ(recorder.ended(), MixRecorder::Ended::FellBehind);
  rig.render(441);
  EXPECT_EQ(rig.lastBlock(), signalRange(kWarmUp + 8000, 441)) << "the sound goes on";
  recorder.stop();
  EXPECT_EQ(decodeWithSox(file("behind.flac")), signalRange(kWarmUp, 3000));
}

namespace {
// Runs a recording in a child process until `untilEnd` or the kill; returns the exit
// status. limitBytes > 0 sets a file size limit, which makes the disk "full" there.
int recordInChild(const std::string& path, RecordFormat format, long limitBytes, bool killAfterThreeSeconds) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (limitBytes > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    Rig rig;
    MixRecorder recorder;
    rig.device().setMixTap(&recorder);
    if (!recorder.start(path, format)) ::_exit(10);
    for (int block = 0; block < 30 * 100 && recorder.recording(); ++block) {
      rig.render(441);   // 10 ms of sound
      if (block % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (killAfterThreeSeconds && block == 300) {
        waitUntil([&] { return recorder.framesWritten() >= 3 * kRate - MixRecorder::kChunkFrames; });
        ::raise(SIGKILL);
      }
    }
    rig.render(441);
    if (rig.lastBlock() != signalRange(rig.device().framesMixed() - 441, 441)) ::_exit(11);
    const bool diskFull = recorder.ended() == MixRecorder::Ended::DiskFull;
    recorder.stop();
    ::_exit(diskFull ? 0 : 12);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}
}  // namespace

// A full disk (here: a file size limit) ends the recording with DiskFull, the sound goes
// on, and the file a peer decoder reads is the start of what was played.
TEST_F(MixRecorderTest, FullDiskEndsTheRecordingAndTheFileStillPlays) {
  struct Row { const char* name; RecordFormat format; long limit; };
  for (const Row row : {Row{"full.flac", RecordFormat::Flac, 300000}, Row{"full.wav", RecordFormat::Wav, 300000}}) {
    SCOPED_TRACE(row.name);
    const int status = recordInChild(file(row.name), row.format, row.limit, false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no start, 11: the sound changed, 12: did not end as full";
    const auto decoded = decodeWithSox(file(row.name));
    EXPECT_GT(decoded.size(), 2 * kRate / 2) << "at least half a second survives";
    EXPECT_EQ(decoded, signalRange(kWarmUp, decoded.size() / 2));
  }
}

// A killed program leaves a file that a peer decoder plays to within a second of the kill.
TEST_F(MixRecorderTest, KilledProgramLeavesAPlayableFile) {
  struct Row { const char* name; RecordFormat format; };
  for (const Row row : {Row{"killed.flac", RecordFormat::Flac}, Row{"killed.wav", RecordFormat::Wav}}) {
    SCOPED_TRACE(row.name);
    const int status = recordInChild(file(row.name), row.format, 0, true);
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto decoded = decodeWithSox(file(row.name));
    EXPECT_GE(decoded.size(), 2 * 2 * kRate) << "three seconds were played before the kill";
    EXPECT_EQ(decoded, signalRange(kWarmUp, decoded.size() / 2));
  }
}

TEST(RecordingFileNameTest, NamesTheFileByLocalDateAndTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(recordingFileName("Recordings", 1798232709, RecordFormat::Flac), "Recordings/2026-12-25 21-05-09.flac");
  EXPECT_EQ(recordingFileName("R", 0, RecordFormat::Wav), "R/1970-01-01 00-00-00.wav");
}
