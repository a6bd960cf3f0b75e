// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/record/MixRecorder.h"

#include <cerrno>

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <chrono>
#include <ctime>

namespace {
constexpr int kChannels = 2;
constexpr auto kWriterPeriod = std::chrono::milliseconds(20);

int sndfileFormat(RecordFormat format) {
  return (format == RecordFormat::Wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16;
}

// Room left for the file: below kMinFreeBytes the writer ends the recording while the
// last frame and the final headers still fit.
constexpr unsigned long long kMinFreeBytes = 64 * 1024;

bool roomLeft(const std::string& path) {
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return true;   // unknown: the writes will tell
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kMinFreeBytes;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}
}  // namespace

MixRecorder::MixRecorder(std::size_t ringFrames)
    : ring_(ringFrames), chunk_(kChunkFrames * kChannels) {}

MixRecorder::~MixRecorder() { stop(); }

bool MixRecorder::start(const std::string& path, RecordFormat format) {
  stop();
  path_ = path;
  error_.clear();
  errorNumber_ = 0;
  if (exists(path)) {
    error_ = "the file exists";
    errorNumber_ = EEXIST;
    return false;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(kRate);
  info.channels = kChannels;
  info.format = sndfileFormat(format);
  errno = 0;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    errorNumber_ = errno != 0 ? errno : EIO;  // the open's own errno, which libsndfile keeps
    error_ = sf_strerror(nullptr);
    return false;
  }
  format_ = format;
  while (ring_.pop(chunk_.data(), kChunkFrames) > 0) {}   // nothing of an earlier take
  headerWrittenAt_ = 0;
  framesDelivered_.store(0);
  framesWritten_.store(0);
  overflowed_.store(false);
  stopRequested_.store(false);
  ended_.store(Ended::Running, std::memory_order_release);
  finished_.store(false);
  writer_ = std::thread([this] { writerLoop(); });
  accepting_.store(true, std::memory_order_release);
  return true;
}

void MixRecorder::stop() {
  stopRequested_.store(true, std::memory_order_release);
  if (writer_.joinable()) writer_.join();
}

bool MixRecorder::recording() const { return !finished_.load(std::memory_order_acquire); }

void MixRecorder::deliver(const std::int16_t* samples, std::size_t frames) noexcept {
  if (!accepting_.load(std::memory_order_acquire)) return;
  if (!ring_.push(samples, frames)) {
    // The writer is behind: stop taking blocks, so the file ends without a gap.
    accepting_.store(false, std::memory_order_release);
    overflowed_.store(true, std::memory_order_release);
    return;
  }
  framesDelivered_.fetch_add(frames, std::memory_order_release);
}

void MixRecorder::writerLoop() {
  for (;;) {
    const bool stopping = stopRequested_.load(std::memory_order_acquire);
    if (stopping) accepting_.store(false, std::memory_order_release);
    // After accepting_ is off, a delivery already past its check may still push; the
    // drain after the overflow flag or the stop takes it too.
    const bool behind = overflowed_.load(std::memory_order_acquire);
    if (!drain()) return finish(Ended::DiskFull);
    if (stopping) return finish(Ended::ByOwner);
    if (behind) return finish(Ended::FellBehind);
    std::this_thread::sleep_for(kWriterPeriod);
  }
}

bool MixRecorder::drain() {
  for (;;) {
    if (!roomLeft(path_)) return false;
    const std::size_t n = ring_.pop(chunk_.data(), kChunkFrames);
    if (n == 0) return true;
    const sf_count_t wrote = sf_writef_short(file_, chunk_.data(), static_cast<sf_count_t>(n));
    if (wrote > 0) framesWritten_.fetch_add(static_cast<std::uint64_t>(wrote), std::memory_order_release);
    if (wrote != static_cast<sf_count_t>(n)) return false;
    const std::uint64_t written = framesWritten_.load(std::memory_order_relaxed);
    if (format_ == RecordFormat::Wav && written - headerWrittenAt_ >= kHeaderInterval) {
      sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
      headerWrittenAt_ = written;
    }
  }
}

void MixRecorder::finish(Ended why) {
  accepting_.store(false, std::memory_order_release);
  sf_close(file_);   // final headers; after a failed write they cover what reached the file
  file_ = nullptr;
  ended_.store(why, std::memory_order_release);
  finished_.store(true, std::memory_order_release);
}

std::string recordingFileName(const std::string& folder, long long when, RecordFormat format) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&t, &local);
  char name[32];
  std::strftime(name, sizeof name, "%Y-%m-%d %H-%M-%S", &local);
  return folder + "/" + name + (format == RecordFormat::Wav ? ".wav" : ".flac");
}
