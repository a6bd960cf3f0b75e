// DecoderStream: one MP3 (MPEG-1/2/2.5 audio, Layers I-III) file as a continuous stream
// of 16-bit PCM bytes that the deck engine pulls in blocks of any size.
//
// Decoding is done frame by frame on demand by libmpg123 (no read-ahead): a read of n
// bytes decodes ceil(n / frameBytes) frames, one fewer when the undelivered rest of the
// previous read (the carry) is already longer than a frame, so the carry always stays
// shorter than two frames. After the last frame every read that decodes reports
// kEndOfInput and delivers the rest of the carry followed by silence.
//
// Times are centiseconds. positionCs() is the time of the next byte that read() will
// deliver; right after seek(t) it is exactly t.
//
// Damaged input: a file that does not open, or yields no decodable frame, makes open()
// fail. Damaged frames in the middle are skipped by the decoder (resync); a decoder
// error that makes no progress ends the input, so a broken file always reaches its
// end. Nothing here crashes or hangs on bad bytes.
//
// Threads: not thread-safe; one thread at a time (the deck engine's caller: the UI
// thread while the deck timer is stopped, the deck-timer thread while it runs).
// read(), seek() and positionCs() never allocate; open() allocates every buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/WaveFormat.h"

struct mpg123_handle_struct;

class DecoderStream {
 public:
  static constexpr int kEndOfInput = 10;   // result of read() when the input ended

  DecoderStream() = default;   // closed; does nothing
  ~DecoderStream();            // closes
  DecoderStream(const DecoderStream&) = delete;
  DecoderStream& operator=(const DecoderStream&) = delete;

  // Opens the file and probes its first frame for the PCM format. Returns false (and
  // stays closed) when the file does not open, is not a regular file (checked on the
  // opened file without blocking: a FIFO or a device never stops the caller) or yields no
  // decodable frame. Closes a
  // stream that was open before. Post: the next byte delivered is the first sample.
  bool open(const std::string& path);
  // Releases the decoder and the buffers. Harmless when closed.
  void close();
  bool isOpen() const { return handle_ != nullptr; }

  // --- meaningful only while open (when closed: read gives silence and kEndOfInput,
  // seek does nothing, the getters answer 0) ---
  WaveFormat format() const;
  // Writes exactly n bytes to dest. Returns kEndOfInput when a decode of this read met
  // the end of the input, otherwise 0.
  int read(void* dest, std::size_t n);
  // Pre: open. Post: the next byte delivered belongs to time t (a t inside the first
  // frame, or below 0, restarts at the first sample); positionCs() == t.
  void seek(int t);
  int positionCs() const;
  // The decoder's current estimate of the length in whole seconds; may change while the
  // stream plays. 0 when unknown.
  unsigned durationSeconds() const;

  int channels() const { return channels_; }
  int bitsPerSample() const { return bitsPerSample_; }
  int sampleRate() const { return sampleRate_; }
  int bytesPerSecond() const { return bytesPerSecond_; }
  // PCM bytes of one decoded frame (samples per frame of the first frame x channels x 2:
  // 4608 for MPEG-1 Layer III stereo); the unit in which reads decode.
  int frameBytes() const { return frameBytes_; }
  int frameMs() const { return frameMs_; }         // frameBytes * 1000 / bytesPerSecond
  std::size_t carryBytes() const { return carryLen_; }
  int carryCs() const { return carryCs_; }
  // Number of frame decodes since open (diagnostic: shows that a read decoded nothing).
  std::uint64_t framesDecoded() const { return framesDecoded_; }

 private:
  std::size_t decodeFrame();                // into frame_; returns the decoded bytes
  void takeCarryFrom(std::size_t offset);   // frame_[offset..] appended to the carry
  bool probe(const std::string& path);
  int timeCodeCs() const;

  mpg123_handle_struct* handle_ = nullptr;
  int fd_ = -1;  // the open file, read by the decoder; closed with it
  int channels_ = 0;
  int bitsPerSample_ = 0;
  int sampleRate_ = 0;
  int bytesPerSecond_ = 0;
  int frameBytes_ = 0;
  int frameMs_ = 0;
  std::vector<std::uint8_t> frame_;   // frameBytes_
  std::vector<std::uint8_t> carry_;   // capacity 2 * frameBytes_
  std::size_t carryLen_ = 0;
  int carryCs_ = 0;
  long long decodedSamples_ = 0;      // sample offset of the decoder (the time code)
  bool inputEnded_ = false;
  std::uint64_t framesDecoded_ = 0;
};
