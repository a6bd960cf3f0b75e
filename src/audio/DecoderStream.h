// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// DecoderStream: one MP3 (MPEG-1/2/2.5 audio, Layers I-III) file as a continuous stream
// of 16-bit PCM bytes that the deck engine pulls in blocks of any size.
//
// Decoding is done on demand by libmpg123, a frame's worth of PCM at a time: a read of n
// bytes takes ceil(n / frameBytes) frames' worth, one fewer when the undelivered rest of
// the previous read (the carry) is already longer than a frame, so the carry always stays
// shorter than two frames. Behind that, the decoder runs two MP3 frames ahead of what
// read() delivers (see "Damaged input"). After the last frame every read that decodes reports
// kEndOfInput and delivers the rest of the carry followed by silence.
//
// Times are centiseconds. positionCs() is the time of the next byte that read() will
// deliver; right after seek(t) it is exactly t.
//
// Length: when the first frame carries no VBR header that counts the frames, or the
// header's stream size does not match the file, open() scans every frame header of the
// file (no decoding) for the exact length and a seek index; durationCs() is then exact
// to the sample and seeks land where asked in every file. A file cut short behind its
// header keeps the header's cut of the encoder's lead-in; a file longer than its header
// says (extra data, damage) is played without the header's cuts.
//
// Damaged input: a file that does not open, or yields no decodable frame, makes open()
// fail. Junk in front of the first frame (and the rest of an ID3v2 tag whose size field
// is too small) is skipped by a bounded search for the first run of frames (StreamStart).
// Damage in the middle: the decoder resynchronises, and each decoded frame passes a
// FrameGate; what the gate holds back is delivered as silence of the same length, with
// the sound on either side faded out and in over kFadeMs. The decoder runs two frames
// ahead of what read() delivers so that a frame's fate is known before it is heard.
// A decoder error that makes no progress ends the input, so a broken file always
// reaches its end. Nothing here crashes or hangs on bad bytes.
//
// Rate changes: the PCM format is the first frame's for the whole stream. A part of the
// file at another sampling rate is converted to that rate (RateFollower, made at open),
// and the time code counts the sample frames delivered; a part with another channel
// count is mixed or doubled by the decoder.
//
// Threads: not thread-safe; one thread at a time (the deck engine's caller: the UI
// thread while the deck timer is stopped, the deck-timer thread while it runs).
// read(), seek() and positionCs() never allocate; open() allocates every buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/FrameGate.h"
#include "audio/RateFollower.h"
#include "audio/sound/WaveFormat.h"

struct mpg123_handle_struct;

class DecoderStream {
 public:
  static constexpr int kEndOfInput = 10;   // result of read() when the input ended
  static constexpr int kFadeMs = 3;        // fade around sound the gate holds back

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
  // The length in centiseconds (truncated): exact when the file's VBR header counts its
  // frames or after the scan at open, otherwise the decoder's estimate. 0 when unknown.
  int durationCs() const;
  // True when open() scanned the file's frames for its length.
  bool scannedForLength() const { return scanned_; }

  int channels() const { return channels_; }
  int bitsPerSample() const { return bitsPerSample_; }
  int sampleRate() const { return sampleRate_; }
  int bytesPerSecond() const { return bytesPerSecond_; }
  // PCM bytes of one decoded frame (samples per frame of the first frame x channels x 2:
  // 4608 for MPEG-1 Layer III stereo); the unit in which reads decode.
  int frameBytes() const { return frameBytes_; }
  int frameMs() const { return frameMs_; }         // frameBytes * 1000 / bytesPerSecond
  std::size_t carryBytes() const { return carryLen_; }
  // Frames' worth of PCM taken from the decoder since open (diagnostic: shows that a
  // read decoded nothing).
  std::uint64_t framesDecoded() const { return framesDecoded_; }

 private:
  // One decoded MP3 frame waiting to be delivered, with the gate's verdict.
  struct Pending {
    std::vector<std::uint8_t> pcm;   // capacity: the decoder's largest output block
    std::size_t bytes = 0;
    std::size_t used = 0;            // bytes already delivered
    bool keep = true;
    bool shaped = false;             // silenced or faded already
  };
  static constexpr int kAhead = 3;   // the frame being delivered and two decoded after it

  std::size_t fillFrameFromQueue();         // frame_ from the decoded queue; returns its sound bytes
  void takeCarryFrom(std::size_t offset);   // frame_[offset..] appended to the carry
  bool openDecoder(const std::string& path);
  bool probe();
  int timeCodeCs() const;
  bool nextPending();                       // the frame to deliver from, decoding ahead
  bool decodeAhead();                       // one more frame into the queue; false at the end
  bool queueFrame(const unsigned char* audio, std::size_t bytes, bool afterError);
  void shape(Pending& frame, const Pending* next);
  std::size_t takeSound(const unsigned char* audio, std::size_t bytes, Pending& slot);
  Pending& queued(int i) { return queue_[(queueStart_ + i) % kAhead]; }
  void clearQueue();
  void updateTimeCode();

  struct FileWindow {
    int fd = -1;
    std::int64_t base = 0;            // file offset the decoder sees as byte 0
  };
  static long readWindow(void* handle, void* buffer, std::size_t n);
  static long seekWindow(void* handle, long offset, int whence);
  long long scanUntrimmed(const std::string& path) const;
  void measureCutShortFile(const std::string& path);
  long long lengthSamples() const;

  mpg123_handle_struct* handle_ = nullptr;
  FileWindow window_;
  bool scanned_ = false;
  bool cutShort_ = false;             // the file ends before its VBR header's count
  long long lengthSamples_ = -1;      // the measured length when mpg123's is the header's
  FrameGate gate_;
  RateFollower rates_;
  long outputRate_ = 0;               // the rate the decoder delivers now
  Pending queue_[kAhead];
  int queueStart_ = 0;
  int queueCount_ = 0;
  bool decoderDone_ = false;          // the decoder delivered its last frame
  bool lastKept_ = true;              // the frame delivered before the current one was heard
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
  long long decodedSamples_ = 0;      // sample offset of the next byte of frame_'s successor (the time code)
  long long decodedEnd_ = 0;          // sample offset after the last frame decoded ahead
  bool inputEnded_ = false;
  std::uint64_t framesDecoded_ = 0;
};
