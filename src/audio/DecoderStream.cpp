// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/DecoderStream.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "audio/RateFollower.h"
#include "audio/StreamStart.h"

namespace {

// Junk the decoder skips to find the next frame after damage in the middle.
constexpr long kResyncLimitBytes = 256 * 1024;
constexpr int kMaxCallsPerFrame = 64;

void initLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// Output fixed to signed 16-bit; mono and stereo allowed at every rate, so that the
// decoder delivers the file's own channel count.
void allowSigned16(mpg123_handle* mh) {
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

int peakOf(const std::uint8_t* pcm, std::size_t bytes) {
  int peak = 0;
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    const int v = static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8);
    peak = std::max(peak, v < 0 ? -v : v);
  }
  return peak;
}

// Scales `frames` sample frames by a linear ramp, rising from silence or falling to it.
void ramp(std::uint8_t* pcm, std::size_t frames, int channels, bool rising) {
  for (std::size_t f = 0; f < frames; ++f) {
    const double gain = static_cast<double>(rising ? f : frames - 1 - f) / static_cast<double>(frames);
    for (int c = 0; c < channels; ++c) {
      std::uint8_t* at = pcm + (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      const auto v = static_cast<std::int16_t>(at[0] | at[1] << 8);
      const auto scaled = static_cast<std::int16_t>(static_cast<double>(v) * gain);
      at[0] = static_cast<std::uint8_t>(scaled & 0xff);
      at[1] = static_cast<std::uint8_t>((scaled >> 8) & 0xff);
    }
  }
}

}  // namespace

DecoderStream::~DecoderStream() { close(); }

// The decoder reads the file from the first frame on: a window of the descriptor that
// begins at the stream's base offset. The handle is the stream's FileWindow, which
// outlives the decoder's handle (no clean-up callback).
static_assert(std::is_same_v<mpg123_ssize_t, long> && std::is_same_v<off_t, long>,
              "the reader callbacks are declared with long for ssize_t and off_t");

long DecoderStream::readWindow(void* handle, void* buffer, std::size_t n) {
  const auto* window = static_cast<FileWindow*>(handle);
  for (;;) {
    const ssize_t done = ::read(window->fd, buffer, n);
    if (done >= 0 || errno != EINTR) return done;
  }
}

long DecoderStream::seekWindow(void* handle, long offset, int whence) {
  const auto* window = static_cast<FileWindow*>(handle);
  const off_t result = whence == SEEK_SET ? lseek(window->fd, window->base + offset, SEEK_SET)
                                          : lseek(window->fd, offset, whence);
  if (result < window->base) return -1;
  return result - window->base;
}

// A decoder of its own on the file's window (a descriptor of its own, so the stream's
// read position stays): the scanned length in samples without any gapless cut; -1 when
// the scan fails.
long long DecoderStream::scanUntrimmed(const std::string& path) const {
  FileWindow window{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), window_.base};
  if (window.fd < 0) return -1;
  long long samples = -1;
  mpg123_handle* scanner = mpg123_new(nullptr, nullptr);
  if (scanner != nullptr) {
    mpg123_param(scanner, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(scanner, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    if (mpg123_replace_reader_handle(scanner, readWindow, seekWindow, nullptr) == MPG123_OK &&
        lseek(window.fd, window.base, SEEK_SET) >= 0 && mpg123_open_handle(scanner, &window) == MPG123_OK &&
        mpg123_scan(scanner) == MPG123_OK)
      samples = mpg123_length(scanner);
    mpg123_close(scanner);
    mpg123_delete(scanner);
  }
  ::close(window.fd);
  return samples;
}

// A file cut short behind a header that counts more: the decoder keeps the header's cut
// of the encoder's lead-in (its end never comes), and a scan of its own finds the length.
void DecoderStream::measureCutShortFile(const std::string& path) {
  long delay = -1;
  long decoderDelay = -1;
  double unused = 0;
  mpg123_getstate(handle_, MPG123_ENC_DELAY, &delay, &unused);
  mpg123_getstate(handle_, MPG123_DEC_DELAY, &decoderDelay, &unused);
  const long long untrimmed = scanUntrimmed(path);
  if (untrimmed <= 0) return;
  const long long lead = std::max(delay, 0L) + std::max(decoderDelay, 0L);
  lengthSamples_ = std::max(untrimmed - lead, 0LL);
  scanned_ = true;
}

long long DecoderStream::lengthSamples() const {
  if (lengthSamples_ >= 0) return lengthSamples_;
  return mpg123_length(handle_);
}

bool DecoderStream::open(const std::string& path) {
  close();
  initLibraryOnce();
  if (!openDecoder(path) || !probe()) {
    close();
    return false;
  }
  if (cutShort_) measureCutShortFile(path);
  frame_.assign(static_cast<std::size_t>(frameBytes_), 0);
  carry_.assign(2 * static_cast<std::size_t>(frameBytes_), 0);
  const std::size_t blockAlign = static_cast<std::size_t>(channels_) * 2;
  const std::size_t block = std::max({mpg123_outblock(handle_), static_cast<std::size_t>(frameBytes_),
                                      RateFollower::maxOutputFrames(sampleRate_) * blockAlign});
  for (Pending& pending : queue_) pending.pcm.assign(block, 0);
  if (!rates_.prepare(sampleRate_, channels_)) {
    close();
    return false;
  }
  carryLen_ = 0;
  carryCs_ = 0;
  framesDecoded_ = 0;
  // Back to the start, so that the first read decodes the probe frame again.
  mpg123_seek(handle_, 0, SEEK_SET);
  clearQueue();
  gate_ = FrameGate{};
  decodedSamples_ = decodedEnd_ = 0;
  inputEnded_ = false;
  return true;
}

// Finds the first run of frames, opens the decoder on the file from there and, when no
// VBR header gives the length, scans the frames for it.
bool DecoderStream::openDecoder(const std::string& path) {
  // Only regular files: a pipe or a device could block the open or never end.
  window_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (window_.fd < 0) return false;
  struct stat st {};
  if (fstat(window_.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const StreamStart start = locateStream(window_.fd);
  if (start.tagBeyondEnd || start.offset >= start.fileBytes) return false;
  window_.base = start.offset;
  const bool exactHeader = start.headerFitsFile();
  cutShort_ = start.fileShorterThanHeader();

  int err = MPG123_OK;
  handle_ = mpg123_new(nullptr, &err);
  if (handle_ == nullptr) return false;
  // Flags are added, never set: setting MPG123_FLAGS would replace the defaults and
  // turn gapless decoding off (extra samples at the start and the end). A header that
  // counts fewer bytes than the file holds cannot tell where the song's sound ends: no
  // gapless cut then (it would cut sound off).
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
  if (start.hasFrameCount && !exactHeader && !cutShort_) mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  mpg123_param(handle_, MPG123_RESYNC_LIMIT, kResyncLimitBytes, 0.0);
  allowSigned16(handle_);
  if (mpg123_replace_reader_handle(handle_, readWindow, seekWindow, nullptr) != MPG123_OK) return false;
  if (lseek(window_.fd, window_.base, SEEK_SET) < 0 || mpg123_open_handle(handle_, &window_) != MPG123_OK) return false;
  // The exact length and a seek index: every frame header read, nothing decoded.
  if (!exactHeader && !cutShort_) scanned_ = mpg123_scan(handle_) == MPG123_OK;
  return true;
}

// Decodes the first frame to learn the format.
bool DecoderStream::probe() {
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
  if (rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16)
    return false;
  // The channel count stays the first frame's for the whole stream (the decoder mixes
  // or doubles the channels of a part that differs); a part at another rate comes out at
  // its own rate and the RateFollower converts it, so the PCM layout never changes.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(handle_, rates[i], channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
  outputRate_ = rate;

  const int samplesPerFrame = mpg123_spf(handle_);
  if (samplesPerFrame <= 0) return false;
  // The channel count is what the decoder really delivers, not the stream header that
  // happens to be visible at open (a tag in front hides it).
  channels_ = channels;
  bitsPerSample_ = mpg123_encsize(encoding) * 8;
  sampleRate_ = static_cast<int>(rate);
  bytesPerSecond_ = channels_ * sampleRate_ * bitsPerSample_ / 8;
  frameBytes_ = samplesPerFrame * channels_ * bitsPerSample_ / 8;
  frameMs_ = frameBytes_ * 1000 / bytesPerSecond_;

  // The probe frame: the file must yield decoded sound.
  std::vector<std::uint8_t> probeFrame(static_cast<std::size_t>(frameBytes_));
  std::size_t done = 0;
  mpg123_read(handle_, probeFrame.data(), probeFrame.size(), &done);
  return done > 0;   // sound came out, even if the decoder complained after it
}

void DecoderStream::close() {
  if (handle_ != nullptr) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
    handle_ = nullptr;
  }
  if (window_.fd >= 0) ::close(window_.fd);
  window_ = FileWindow{};
  cutShort_ = false;
  lengthSamples_ = -1;
  rates_.release();
  outputRate_ = 0;
  scanned_ = false;
  frame_ = {};
  carry_ = {};
  for (Pending& pending : queue_) pending = Pending{};
  clearQueue();
  carryLen_ = 0;
  carryCs_ = 0;
  channels_ = bitsPerSample_ = sampleRate_ = bytesPerSecond_ = frameBytes_ = frameMs_ = 0;
  decodedSamples_ = decodedEnd_ = 0;
  inputEnded_ = false;
}

WaveFormat DecoderStream::format() const {
  WaveFormat f;
  f.channels = static_cast<std::uint16_t>(channels_);
  f.samplesPerSec = static_cast<std::uint32_t>(sampleRate_);
  f.avgBytesPerSec = static_cast<std::uint32_t>(bytesPerSecond_);
  f.blockAlign = static_cast<std::uint16_t>(channels_ * bitsPerSample_ / 8);
  f.bitsPerSample = static_cast<std::uint16_t>(bitsPerSample_);
  return f;
}

void DecoderStream::clearQueue() {
  queueStart_ = 0;
  queueCount_ = 0;
  decoderDone_ = false;
  lastKept_ = true;
}

// Decodes the next MP3 frame into the queue and lets the gate judge it. A decoder error
// that delivered nothing and moved nowhere ends the input, so a damaged file cannot keep
// the deck playing forever; every other call decodes a frame or moves through the file,
// and a long run of calls without sound queues a frame of silence instead.
bool DecoderStream::decodeAhead() {
  bool afterError = false;
  for (int calls = 0; !decoderDone_ && calls < kMaxCallsPerFrame; ++calls) {
    off_t number = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    const off_t before = mpg123_tell_stream(handle_);
    const int result = mpg123_decode_frame(handle_, &number, &audio, &bytes);
    if (result == MPG123_NEW_FORMAT) {   // a part at another sampling rate begins (or the first)
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle_, &outputRate_, &channels, &encoding);
      continue;
    }
    if (result == MPG123_DONE || (result != MPG123_OK && mpg123_tell_stream(handle_) == before)) {
      decoderDone_ = true;
      break;
    }
    if (result != MPG123_OK) {
      afterError = true;
      continue;
    }
    if (queueFrame(audio, bytes, afterError)) return true;
  }
  if (decoderDone_) return false;
  // Many calls that moved through the file without sound: a frame of silence, and on.
  Pending& slot = queued(queueCount_++);
  slot.bytes = std::min(slot.pcm.size(), static_cast<std::size_t>(frameBytes_));
  slot.used = 0;
  slot.keep = false;
  slot.shaped = false;
  decodedEnd_ += static_cast<long long>(slot.bytes / (static_cast<std::size_t>(channels_) * 2));
  return true;
}

// The frame the decoder just handed out goes to the gate and, when it holds sound, into
// the queue; false when it held none.
bool DecoderStream::queueFrame(const unsigned char* audio, std::size_t bytes, bool afterError) {
  mpg123_frameinfo2 info{};
  mpg123_info2(handle_, &info);
  FrameGate::Frame frame;
  frame.offset = mpg123_framepos(handle_);
  frame.bytes = info.framesize;
  frame.format = {static_cast<int>(info.version), info.layer, info.rate, info.mode == MPG123_M_MONO ? 1 : 2};
  frame.afterError = afterError;
  Pending& slot = queued(queueCount_);
  bytes = takeSound(audio, bytes, slot);
  decodedEnd_ += static_cast<long long>(bytes / (static_cast<std::size_t>(channels_) * 2));
  frame.peak = peakOf(slot.pcm.data(), bytes);
  const FrameGate::Verdict verdict = gate_.judge(frame);
  if (verdict.dropPrevious && queueCount_ > 0 && !queued(queueCount_ - 1).shaped)
    queued(queueCount_ - 1).keep = false;
  if (bytes == 0) return false;   // a frame without sound (the decoder's own start or end)
  ++queueCount_;
  slot.bytes = bytes;
  slot.used = 0;
  slot.keep = verdict.keep;
  slot.shaped = false;
  return true;
}

// Copies a decoded frame's sound into the slot, converted to the stream's rate when the
// decoder delivers another; returns the bytes the slot now holds.
std::size_t DecoderStream::takeSound(const unsigned char* audio, std::size_t bytes, Pending& slot) {
  const std::size_t blockAlign = static_cast<std::size_t>(channels_) * 2;
  if (outputRate_ == sampleRate_) {
    bytes = std::min(bytes, slot.pcm.size());
    std::memcpy(slot.pcm.data(), audio, bytes);
    return bytes;
  }
  const std::size_t frames = rates_.convert(outputRate_, reinterpret_cast<const std::int16_t*>(audio),
                                            bytes / blockAlign, reinterpret_cast<std::int16_t*>(slot.pcm.data()),
                                            slot.pcm.size() / blockAlign);
  return frames * blockAlign;
}

// Silences a frame the gate held back; fades a heard frame in after silence and out
// before it.
void DecoderStream::shape(Pending& frame, const Pending* next) {
  frame.shaped = true;
  if (!frame.keep) {
    std::memset(frame.pcm.data(), 0, frame.bytes);
    lastKept_ = false;
    return;
  }
  const std::size_t blockAlign = static_cast<std::size_t>(channels_) * 2;
  const std::size_t frames = frame.bytes / blockAlign;
  const std::size_t fade = std::min(frames, static_cast<std::size_t>(sampleRate_ * kFadeMs / 1000));
  if (!lastKept_) ramp(frame.pcm.data(), fade, channels_, true);
  if (next != nullptr && !next->keep)
    ramp(frame.pcm.data() + (frames - fade) * blockAlign, fade, channels_, false);
  lastKept_ = true;
}

// The frame to deliver from: the current one while it has bytes left, else the next,
// once the two after it are decoded (so that its successor's verdict is final).
bool DecoderStream::nextPending() {
  if (queueCount_ > 0 && queued(0).used >= queued(0).bytes) {
    queueStart_ = (queueStart_ + 1) % kAhead;
    --queueCount_;
  }
  while (queueCount_ < kAhead && decodeAhead()) {
  }
  if (queueCount_ == 0) return false;
  if (!queued(0).shaped) shape(queued(0), queueCount_ > 1 ? &queued(1) : nullptr);
  return true;
}

void DecoderStream::updateTimeCode() {
  std::size_t waiting = 0;
  for (int i = 0; i < queueCount_; ++i) waiting += queued(i).bytes - queued(i).used;
  decodedSamples_ = std::max<long long>(decodedEnd_ - static_cast<long long>(waiting / (static_cast<std::size_t>(channels_) * 2)), 0);
}

// Fills frame_ with the next frame's worth of PCM, taken from the queue of decoded frames
// (nextPending decodes ahead as it empties). At the end of the input the rest of the
// frame is silence.
std::size_t DecoderStream::fillFrameFromQueue() {
  ++framesDecoded_;
  std::size_t filled = 0;
  if (!inputEnded_) {
    while (filled < frame_.size()) {
      if (!nextPending()) {
        inputEnded_ = true;
        break;
      }
      Pending& current = queued(0);
      const std::size_t count = std::min(current.bytes - current.used, frame_.size() - filled);
      std::memcpy(frame_.data() + filled, current.pcm.data() + current.used, count);
      current.used += count;
      filled += count;
    }
    updateTimeCode();
  }
  std::fill(frame_.begin() + static_cast<std::ptrdiff_t>(filled), frame_.end(),
            static_cast<std::uint8_t>(bitsPerSample_ >= 16 ? 0 : 128));
  return filled;
}

void DecoderStream::takeCarryFrom(std::size_t offset) {
  const std::size_t count = frame_.size() - offset;
  std::memcpy(carry_.data() + carryLen_, frame_.data() + offset, count);
  carryLen_ += count;
}

int DecoderStream::read(void* dest, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(dest);
  if (!isOpen()) {   // misuse, answered with silence rather than a crash
    std::memset(out, 0, n);
    return kEndOfInput;
  }
  const auto frameSize = static_cast<std::size_t>(frameBytes_);
  std::size_t frames = n / frameSize + (n % frameSize != 0 ? 1 : 0);
  if (carryLen_ > frameSize && frames > 0) --frames;   // keeps the carry under two frames

  // The carry first.
  const std::size_t fromCarry = std::min(carryLen_, n);
  std::memcpy(out, carry_.data(), fromCarry);
  std::memmove(carry_.data(), carry_.data() + fromCarry, carryLen_ - fromCarry);
  carryLen_ -= fromCarry;
  out += fromCarry;
  n -= fromCarry;

  int result = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    fillFrameFromQueue();
    result = inputEnded_ ? kEndOfInput : 0;
    const std::size_t used = std::min(frameSize, n);
    std::memcpy(out, frame_.data(), used);
    out += used;
    n -= used;
    takeCarryFrom(used);
  }
  std::memset(out, 0, n);   // n is 0 by now (the frames taken above cover the request)
  carryCs_ = static_cast<int>(static_cast<long long>(carryLen_) * 100 / bytesPerSecond_);
  return result;
}

int DecoderStream::timeCodeCs() const {
  if (sampleRate_ <= 0) return 0;
  return static_cast<int>(decodedSamples_ * 100 / sampleRate_);
}

int DecoderStream::positionCs() const { return timeCodeCs() - carryCs_; }

unsigned DecoderStream::durationSeconds() const {
  if (!isOpen()) return 0;
  const long long samples = lengthSamples();
  if (samples <= 0 || sampleRate_ <= 0) return 0;
  return static_cast<unsigned>(samples / sampleRate_);
}

int DecoderStream::durationCs() const {
  if (!isOpen()) return 0;
  const long long samples = lengthSamples();
  if (samples <= 0 || sampleRate_ <= 0) return 0;
  return static_cast<int>(static_cast<long long>(samples) * 100 / sampleRate_);
}

// Seeks a frame's length before t, decodes the frame that holds t and keeps what lies
// after t as the carry. A t inside the first frame restarts at the first sample.
void DecoderStream::seek(int t) {
  if (!isOpen()) return;
  carryLen_ = 0;
  inputEnded_ = false;
  clearQueue();
  gate_.restart();
  std::size_t soundBytes = 0;   // decoded sound at the start of frame_ (the rest is silence)
  const double ms = static_cast<double>(t) * 10.0;
  if (ms > frameMs_) {
    off_t target = static_cast<off_t>((ms - frameMs_) * sampleRate_ / 1000.0);
    const long long length = lengthSamples();
    if (length >= 0) target = static_cast<off_t>(std::min<long long>(target, length));
    if (mpg123_seek(handle_, target, SEEK_SET) < 0) inputEnded_ = true;   // beyond the end
    decodedSamples_ = decodedEnd_ = std::max<long long>(mpg123_tell(handle_), 0);
    soundBytes = fillFrameFromQueue();
  } else {
    mpg123_seek(handle_, 0, SEEK_SET);
    decodedSamples_ = decodedEnd_ = 0;
  }
  const int now = timeCodeCs();
  carryCs_ = now - t;
  // The carry is the decoded sound after t: cut at the sample of t (whole sample frames,
  // so the channels stay in order), at most the sound the frame holds.
  const long long blockAlign = channels_ * bitsPerSample_ / 8;
  const long long wanted = static_cast<long long>(t) * sampleRate_ / 100;
  const long long bytes = std::clamp<long long>((decodedSamples_ - wanted) * blockAlign, 0,
                                                static_cast<long long>(soundBytes));
  carryLen_ = static_cast<std::size_t>(bytes);
  std::memcpy(carry_.data(), frame_.data() + soundBytes - carryLen_, carryLen_);
}
