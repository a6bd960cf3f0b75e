#include "audio/DecoderStream.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Junk the decoder skips to find the next frame (at the start and after damage in the
// middle); a file with no frame within this many bytes is not an MP3 file.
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

}  // namespace

DecoderStream::~DecoderStream() { close(); }

bool DecoderStream::open(const std::string& path) {
  close();
  initLibraryOnce();
  if (!probe(path)) {
    close();
    return false;
  }
  frame_.assign(static_cast<std::size_t>(frameBytes_), 0);
  carry_.assign(2 * static_cast<std::size_t>(frameBytes_), 0);
  carryLen_ = 0;
  carryCs_ = 0;
  framesDecoded_ = 0;
  // Back to the start, so that the first read decodes the probe frame again.
  mpg123_seek(handle_, 0, SEEK_SET);
  decodedSamples_ = 0;
  inputEnded_ = false;
  return true;
}

// Creates the decoder, opens the file and decodes the first frame to learn the format.
bool DecoderStream::probe(const std::string& path) {
  // Only regular files: a pipe or a device could block the open or never end. The open
  // does not wait for a FIFO's writer, and the check is made on what was opened.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  int err = MPG123_OK;
  handle_ = mpg123_new(nullptr, &err);
  if (handle_ == nullptr) return false;
  // Flags are added, never set: setting MPG123_FLAGS would replace the defaults and
  // turn gapless decoding off (extra samples at the start and the end).
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
  mpg123_param(handle_, MPG123_RESYNC_LIMIT, kResyncLimitBytes, 0.0);
  allowSigned16(handle_);
  if (mpg123_open_fd(handle_, fd_) != MPG123_OK) return false;

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
  if (rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16)
    return false;
  // Keep this format for the whole stream: a later change of the stream's own format
  // (stitched files) is converted by the decoder instead of changing the PCM layout.
  mpg123_format_none(handle_);
  mpg123_format(handle_, rate, channels, MPG123_ENC_SIGNED_16);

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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  frame_ = {};
  carry_ = {};
  carryLen_ = 0;
  carryCs_ = 0;
  channels_ = bitsPerSample_ = sampleRate_ = bytesPerSecond_ = frameBytes_ = frameMs_ = 0;
  decodedSamples_ = 0;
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

// Decodes the next frame's worth of PCM into frame_. At the end of the input the rest of
// the frame is silence. A decoder error that delivered nothing and moved nowhere ends
// the input too, so a damaged file cannot keep the deck playing forever.
std::size_t DecoderStream::decodeFrame() {
  ++framesDecoded_;
  std::size_t filled = 0;
  if (!inputEnded_) {
    // Each call decodes at least one frame or moves through the file; the bound only
    // guards against a decoder that does neither.
    for (int calls = 0; filled < frame_.size() && calls < kMaxCallsPerFrame; ++calls) {
      std::size_t done = 0;
      const off_t before = mpg123_tell_stream(handle_);
      const int result = mpg123_read(handle_, frame_.data() + filled, frame_.size() - filled, &done);
      filled += done;
      if (result == MPG123_OK || result == MPG123_NEW_FORMAT) continue;
      if (result == MPG123_DONE || (done == 0 && mpg123_tell_stream(handle_) == before)) {
        inputEnded_ = true;
        break;
      }
    }
    const off_t samples = mpg123_tell(handle_);
    if (samples >= 0) decodedSamples_ = samples;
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
    decodeFrame();
    result = inputEnded_ ? kEndOfInput : 0;
    const std::size_t used = std::min(frameSize, n);
    std::memcpy(out, frame_.data(), used);
    out += used;
    n -= used;
    takeCarryFrom(used);
  }
  std::memset(out, 0, n);   // never reached: the frame count always covers n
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
  const off_t samples = mpg123_length(handle_);
  if (samples <= 0 || sampleRate_ <= 0) return 0;
  return static_cast<unsigned>(samples / sampleRate_);
}

// Seeks a frame's length before t, decodes the frame that holds t and keeps what lies
// after t as the carry. A t inside the first frame restarts at the first sample.
void DecoderStream::seek(int t) {
  if (!isOpen()) return;
  carryLen_ = 0;
  inputEnded_ = false;
  std::size_t soundBytes = 0;   // decoded sound at the start of frame_ (the rest is silence)
  const double ms = static_cast<double>(t) * 10.0;
  if (ms > frameMs_) {
    off_t target = static_cast<off_t>((ms - frameMs_) * sampleRate_ / 1000.0);
    const off_t length = mpg123_length(handle_);
    if (length >= 0) target = std::min(target, length);
    if (mpg123_seek(handle_, target, SEEK_SET) < 0) inputEnded_ = true;   // beyond the end
    decodedSamples_ = std::max<long long>(mpg123_tell(handle_), 0);
    soundBytes = decodeFrame();
  } else {
    mpg123_seek(handle_, 0, SEEK_SET);
    decodedSamples_ = 0;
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
