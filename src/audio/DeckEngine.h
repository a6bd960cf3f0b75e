// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// DeckEngine: the sound of one deck. Plays the deck's loaded MP3 file through a
// DecoderStream on up to two outputs at once, the main output and the pre-listening
// output. On each output it keeps two looping buffers of the sound layer:
//   - a play buffer of half a second (B / 2 bytes, B = the file's bytes per second),
//     a ring of two halves of one block (B / 4 bytes, a quarter second, in whole sample
//     frames) each: half A at offset 0, half B at offset blockBytes();
//   - a cue-loop buffer of B * 10 / 65 bytes (about 0.154 s) that repeats the sound at
//     the current position while the user moves the position control.
// Both outputs receive the same bytes at the same offsets and are started, stopped and
// repositioned together; while playing, each output's half is rewritten only once its
// own read cursor has left it (the main read cursor leads the decoding). The read cursor
// (SoundBuffer::readPosition) is where the device's audio thread reads, ahead of the
// sound heard now by the device's output queue: a half is refilled as soon as the mix
// has left it, whatever the queue's length, and the positions reported are the heard ones.
//
// Typical order: attachDevices once; openSong, load, seek, setPitch, volumes; play; step
// every 100 ms; stop/play to pause and resume; on the position control: stop, playCueLoop,
// seek for every new position, stopCueLoop; unload before the next load.
//
// Threading contract (there is no lock; the deck's timer protocol keeps the decoder
// and the buffers' contents on one thread at a time):
//   - step(), updateNearEnd() and timeText() run on the deck-timer thread while the deck plays; when a
//     song ends the deck calls stop() and seek() from that thread too.
//   - Everything else runs on the UI thread while the deck timer is stopped.
//   - Exceptions that the UI thread may call while the timer runs: setPitch(), setKeyLock(),
//     setPlayFrequency(), setMainVolume(), setPrelistenVolume() (they only change buffer
//     controls, which the sound layer makes safe across threads), setNearEndLead(), the
//     reads of nearEnd() and playClock(); nearEnd, the lead time and the clock's words
//     are atomic.
//   - step(), updateNearEnd() and timeText() never allocate and never wait: lastBlock is allocated at load.
//
// Ownership: the devices are not owned (they must outlive the engine's buffers, i.e.
// stay open until unload() or destruction); the four buffers and the decoder are owned
// (the decoder from the load that handed it over).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/DecoderStream.h"
#include "audio/SongLevels.h"
#include "audio/SoundSpan.h"
#include "audio/sound/WaveFormat.h"
#include "audio/sound/SoundBuffer.h"

class SoundDevice;

class DeckEngine {
 public:
  static constexpr int kEndBlocks = 3;           // blocksPastEnd() at which a song has played out

  DeckEngine();
  ~DeckEngine();   // unloads
  DeckEngine(const DeckEngine&) = delete;
  DeckEngine& operator=(const DeckEngine&) = delete;

  // UI thread, once, before the first load. Either device may be null.
  void attachDevices(SoundDevice* mainDevice, SoundDevice* prelistenDevice);

  // UI thread (any thread that owns no engine state). A decoder open on the file, the
  // check that the file plays and the first part of its load in one: null when
  // DecoderStream::open fails. Touches no engine.
  static std::unique_ptr<DecoderStream> openSong(const std::string& path);

  // UI thread, timer stopped. Pre: `song` came from openSong (or is null).
  // 1. A loaded song is unloaded first.
  // 2. A null or closed decoder: returns false, and the engine stays unloaded.
  // 3. Otherwise the engine takes the decoder (the file is not opened again) and creates
  //    the buffers on the attached devices (a buffer whose creation fails stays absent).
  // leadSeconds: the near-end lead time. Does not fill the buffers: the deck seeks right
  // after every load. Post (true): loaded(), !nearEnd(), blocksPastEnd() == 0,
  // soundSpan() found (findSoundSpan: the head and the tail are decoded once more, a few
  // milliseconds).
  bool load(std::unique_ptr<DecoderStream> song, int leadSeconds);
  // The same from a path: load(openSong(path), leadSeconds).
  bool load(const std::string& path, int leadSeconds);
  // UI thread, timer stopped. Releases the buffers and closes the decoder.
  void unload();
  bool loaded() const { return loaded_; }

  // Pre: the play buffers stopped (the deck stops them first); does nothing unloaded.
  // Puts both play cursors at 0, seeks the decoder to t (centiseconds), fills half A
  // (from t on), the cue loops from that block, then half B. Does not reset
  // blocksPastEnd().
  void seek(int t);
  // The same to the song's sample frame `frame` (clamped at 0): the decoder seeks to the
  // centisecond before it and skips the frames up to it.
  void seekFrame(std::int64_t frame);
  void play();           // both play buffers, looping, from their current cursors
  void stop();           // both play buffers; the cursors stay
  void playCueLoop();    // both cue-loop buffers, looping
  void stopCueLoop();

  // Deck-timer thread, every 100 ms while playing. Refills the half the main read
  // cursor has left (on the other output once its read cursor has left it too) and
  // returns the position (centiseconds) of the sample under the main play cursor, the
  // one heard now. When the main play buffer could not be created, the pre-listening
  // play buffer leads instead; without either nothing is refilled and the decoder's
  // position is returned.
  int step();
  // Deck-timer thread after each step, or UI thread while the timer is stopped. Sets
  // nearEnd() for the song at `position`: remaining < lead, where remaining is
  // durationCs() - position, or counts to the end of the sound when setLeadFromSoundEnd
  // is on and the end was found. Unattended playback reads the flag.
  void updateNearEnd(int position);
  // The same threads. The elapsed time (elapsed true) or the remaining time with a
  // leading "-" as "hh:mm:ss:cc"; a negative remaining time (the duration estimate
  // shrank) reads "-00:00:00:00". Changes nothing. The text is at most 14 characters, so
  // it lives in the string's own small buffer: no allocation.
  std::string timeText(int position, bool elapsed) const;

  // Pitch in tenths of a percent (-200..+200): play buffers at r + q * (r / 1000) Hz,
  // r the file's rate; the cue loops keep r. Any thread (see the contract).
  void setPitch(int q);
  // Key lock on both play buffers (SoundBuffer::setKeyLock): on, the pitch changes the
  // tempo and the key stays; the cue loops keep r. Kept across loads: a load with it on
  // makes the new buffers' stretchers at load. The positions step() returns stay the
  // heard ones. UI thread, also while the timer runs (see the contract).
  void setKeyLock(bool on);
  bool keyLock() const { return keyLock_; }

  // The play buffers' rate in Hz directly (beat sync's fine steps); the same threads as
  // setPitch. The next setPitch replaces it.
  void setPlayFrequency(std::uint32_t hz);

  // The song's sample frame being mixed now, at the device's frame count `deviceFrames`,
  // and its rate (song frames a second of the device's 44100 Hz clock while moving). Read
  // from the clock buffer's mixed position (SoundBuffer::mixedClock) and the song frames
  // its halves were filled from, so two decks on one device compare to the sample.
  // Any thread but an audio thread while loaded (atomic words; see the contract); valid
  // false without a play buffer, unloaded, or when no consistent reading came
  // (SoundBuffer::mixedClock).
  struct PlayClock {
    bool valid = false;
    bool moving = false;   // the play buffer plays
    double songFrame = 0;
    std::uint64_t deviceFrames = 0;
    double hz = 0;         // the play buffer's rate, also while it stands
  };
  PlayClock playClock() const;
  void setMainVolume(int hundredthsDb);        // main play and cue-loop buffers
  void setPrelistenVolume(int hundredthsDb);   // pre-listening play and cue-loop buffers
  void setNearEndLead(int seconds);            // takes effect at the next updateNearEnd
  // Any thread; kept across loads (off at construction); takes effect at the next
  // updateNearEnd.
  void setLeadFromSoundEnd(bool on) { leadFromSoundEnd_.store(on, std::memory_order_relaxed); }
  // Where the loaded song's sound begins and ends (set at load; UI thread, or the
  // deck-timer thread while it runs).
  const SoundSpan& soundSpan() const { return span_; }
  // UI thread, timer stopped, after load and before the deck's first seek: the levels of
  // the song's analysis. The gain goes into all four buffers' trim (SoundBuffer::setTrim),
  // so the main and the pre-listening output sound alike, before any sample of the load
  // sounds; it stays for the whole load (the next load starts again at 0 dB). A given
  // sound span replaces the one found at load; a fade end makes the lead counted to the
  // sound's end count to the earlier of the two.
  void setSongLevels(const SongLevels& levels);
  const SongLevels& songLevels() const { return levels_; }   // same threads as soundSpan()

  // The song's length from the decoder, in whole seconds and in centiseconds (exact for
  // every file whose frames the decoder counted, see DecoderStream); 0 while unloaded.
  unsigned durationSeconds() const;
  int durationCs() const;

  bool nearEnd() const { return nearEnd_.load(std::memory_order_relaxed) != 0; }
  void clearNearEnd() { nearEnd_.store(0, std::memory_order_relaxed); }
  int blocksPastEnd() const { return blocksPastEnd_; }
  void resetBlocksPastEnd() { blocksPastEnd_ = 0; }

  // --- inspection (tests, diagnostics); valid while loaded ---
  const WaveFormat& format() const { return format_; }
  // A block is B / 4 bytes, cut to whole sample frames (B / 4 is not a whole frame for
  // single-channel 22050 or 11025 Hz files); the play buffer holds two blocks.
  std::uint32_t blockBytes() const { return blockBytes_; }
  std::uint32_t playBufferBytes() const { return 2 * blockBytes_; }
  // The cue loop asked of the device: B * 10 / 65 bytes (the device keeps whole frames).
  std::uint32_t cueLoopBytes() const { return format_.avgBytesPerSec * 10u / 65u; }
  int bufferCount() const;   // buffers that exist: 0, 2 or 4 (fewer when creation failed)
  // The buffers, for tests: output 0 main, 1 pre-listening; null when absent.
  SoundBuffer* playBuffer(int output) const;
  SoundBuffer* cueLoopBuffer(int output) const;

 private:
  enum Output { kMain = 0, kPrelisten = 1, kOutputs = 2 };
  static constexpr std::uint32_t kNoPending = 0xFFFFFFFFu;
  struct OutputBuffers {
    SoundDevice* device = nullptr;            // not owned
    std::unique_ptr<SoundBuffer> play;
    std::unique_ptr<SoundBuffer> cueLoop;
    std::uint32_t pendingOffset = kNoPending;   // the half that waits for lastBlock
    // The song frame each half of the play buffer begins with, set as the half is written;
    // read by playClock on any thread.
    std::atomic<std::int64_t> halfFrame[2] = {0, 0};
  };

  using BufferOf = std::unique_ptr<SoundBuffer> OutputBuffers::*;   // play or cueLoop
  template <typename Action>
  void forEach(BufferOf which, Action action) {   // both outputs, skipping absent buffers
    for (auto& output : outputs_)
      if (SoundBuffer* buffer = (output.*which).get()) action(*buffer);
  }
  void seekTo(int t, std::int64_t skipFrames);
  void decodeBlock();
  void writeHalf(OutputBuffers& output, std::uint32_t offset);
  void fillBlock(std::uint32_t offset);
  void queueBlock(std::uint32_t offset);
  void writePending(OutputBuffers& output);
  void writeLeftHalves(const SoundBuffer* clock, std::uint32_t clockReadCursor);
  void fillCueLoop();
  void createBuffers(OutputBuffers& output);
  SoundBuffer* clockBuffer() const;   // the play buffer whose read cursor leads the refills
  static void writeRegion(SoundBuffer* buffer, std::uint32_t offset, const std::uint8_t* bytes,
                          std::uint32_t count);

  OutputBuffers outputs_[kOutputs];
  std::unique_ptr<DecoderStream> decoder_;   // never null; closed while unloaded
  WaveFormat format_{};
  std::uint32_t blockBytes_ = 0;
  std::vector<std::uint8_t> lastBlock_;   // blockBytes_, allocated at load
  std::int64_t nextFrame_ = 0;        // the song frame the decoder delivers next
  std::int64_t lastBlockFrame_ = 0;   // the song frame lastBlock begins with
  std::atomic<bool> loadedForClock_{false};
  std::uint32_t lastReadCursor_ = 0;   // the clock's read cursor at the last step
  int blocksPastEnd_ = 0;
  bool loaded_ = false;
  bool keyLock_ = false;   // UI thread
  std::atomic<int> nearEnd_{0};
  std::atomic<int> nearEndLeadCs_{0};
  std::atomic<bool> leadFromSoundEnd_{false};
  SoundSpan span_;   // written at load (timer stopped), read by updateNearEnd
  SongLevels levels_;   // the same
};
