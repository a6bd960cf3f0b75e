// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// DeckEngine on the hand-driven devices of the sound layer: buffers, refills, positions,
// the end of a song, pitch, volumes, time texts and the near-end flag.
#include "audio/DeckEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "sound/Spectrum.h"
#include "audio/DecoderStream.h"
#include "audio/sound/RealtimeCheck.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

using testfiles::fixture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kStepFrames = 4410;   // 100 ms of the device's 44100 Hz

class DeckEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    system_ = SoundSystem::create("manual");
    const auto devices = system_->devices();
    ASSERT_GE(devices.size(), 2u);
    main_ = system_->open(devices[0].identity);
    prelisten_ = system_->open(devices[1].identity);
    ASSERT_TRUE(main_ && prelisten_);
    ASSERT_TRUE(main_->isManual());
  }

  // Loads with both devices attached, seeks to `t` and plays.
  void start(const std::string& file, int t = 0) {
    engine_.attachDevices(main_.get(), prelisten_.get());
    ASSERT_TRUE(engine_.load(fixture(file), 10));
    engine_.seek(t);
    engine_.play();
  }

  // One deck-timer period: the devices play 100 ms, then the engine steps.
  int period() {
    main_->render(kStepFrames);
    prelisten_->render(kStepFrames);
    return engine_.step();
  }

  // The bytes a play buffer holds at [offset, offset + n).
  static Bytes contents(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t n) {
    const SoundBuffer::Region region = buffer->lock(offset, n);
    Bytes bytes(region.data, region.data + region.bytes);
    buffer->unlock(SoundBuffer::Region{region.data, 0});
    return bytes;
  }

  // Block i (quarter seconds from the start) of the song, decoded on its own.
  static Bytes songBlock(const std::string& file, int i) {
    DecoderStream stream;
    EXPECT_TRUE(stream.open(fixture(file)));
    Bytes block(static_cast<std::size_t>(stream.bytesPerSecond()) / 4);
    for (int k = 0; k <= i; ++k) stream.read(block.data(), block.size());
    return block;
  }

  std::unique_ptr<SoundSystem> system_;
  std::unique_ptr<SoundDevice> main_;
  std::unique_ptr<SoundDevice> prelisten_;
  DeckEngine engine_;
};

TEST_F(DeckEngineTest, BuffersOfHalfASecondAndACueLoop) {
  start("stereo44.mp3");
  EXPECT_EQ(engine_.blockBytes(), 44100u);
  EXPECT_EQ(engine_.playBufferBytes(), 88200u);
  EXPECT_EQ(engine_.cueLoopBytes(), 27138u);
  for (int output : {0, 1}) {
    ASSERT_NE(engine_.playBuffer(output), nullptr);
    ASSERT_NE(engine_.cueLoopBuffer(output), nullptr);
    EXPECT_EQ(engine_.playBuffer(output)->size(), 88200u);
    EXPECT_EQ(engine_.cueLoopBuffer(output)->size(), 27136u);   // whole sample frames of 27138
  }
}

struct AttachRow {
  const char* name;
  bool main;
  bool prelisten;
  int buffers;
};
void PrintTo(const AttachRow& row, std::ostream* os) { *os << row.name; }

class DeckEngineAttach : public DeckEngineTest, public testing::WithParamInterface<AttachRow> {};

TEST_P(DeckEngineAttach, CreatesTwoBuffersPerDevice) {
  const AttachRow& row = GetParam();
  engine_.attachDevices(row.main ? main_.get() : nullptr, row.prelisten ? prelisten_.get() : nullptr);
  ASSERT_TRUE(engine_.load(fixture("stereo44.mp3"), 10));
  EXPECT_EQ(engine_.bufferCount(), row.buffers);
  EXPECT_EQ(main_->bufferCount() + prelisten_->bufferCount(), static_cast<std::size_t>(row.buffers));
  engine_.seek(0);
  engine_.play();
  EXPECT_EQ(period(), row.main || row.prelisten ? 10 : 50);
  engine_.unload();
  EXPECT_EQ(main_->bufferCount() + prelisten_->bufferCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeckEngineAttach,
                         testing::Values(AttachRow{"none", false, false, 0}, AttachRow{"main_only", true, false, 2},
                                         AttachRow{"prelisten_only", false, true, 2}, AttachRow{"both", true, true, 4}),
                         [](const testing::TestParamInfo<AttachRow>& row) { return std::string(row.param.name); });

TEST_F(DeckEngineTest, LoadOfAFileThatDoesNotDecodeFails) {
  engine_.attachDevices(main_.get(), prelisten_.get());
  EXPECT_FALSE(engine_.load(fixture("no-such-song.mp3"), 10));
  EXPECT_FALSE(engine_.loaded());
  EXPECT_EQ(engine_.bufferCount(), 0);
  EXPECT_EQ(main_->bufferCount(), 0u);
  // A deck that calls on regardless gets nothing but zeros and silence.
  engine_.seek(100);
  engine_.play();
  EXPECT_EQ(engine_.step(), 0);
  EXPECT_EQ(engine_.durationSeconds(), 0u);
  EXPECT_EQ(engine_.blocksPastEnd(), 0);
  ASSERT_TRUE(engine_.load(fixture("stereo44.mp3"), 10));
  EXPECT_TRUE(engine_.loaded());
}

// The seek fills half A with the sound from t and half B with the next block; the
// crossing into half B refills half A once, the wrap refills half B once.
TEST_F(DeckEngineTest, RefillsTheHalfTheCursorHasLeftOnce) {
  start("stereo44.mp3");
  const std::uint32_t block = engine_.blockBytes();
  for (int output : {0, 1}) {
    SoundBuffer* play = engine_.playBuffer(output);
    EXPECT_EQ(contents(play, 0, block), songBlock("stereo44.mp3", 0));
    EXPECT_EQ(contents(play, block, block), songBlock("stereo44.mp3", 1));
    const Bytes first = songBlock("stereo44.mp3", 0);
    EXPECT_EQ(contents(engine_.cueLoopBuffer(output), 0, 27136), Bytes(first.begin(), first.begin() + 27136));
  }
  // Cursor after each period: 17640, 35280, 52920 (into half B), 70560, 0 (wrapped), 17640, 35280.
  // The read cursor stays a converter's reach (320 frames) behind it, so at 0 the mix
  // may still read the end of half B, which is refilled a period later.
  struct Expect { std::uint32_t cursor; int halfA; int halfB; };
  const Expect expected[] = {{17640, 0, 1}, {35280, 0, 1}, {52920, 2, 1}, {70560, 2, 1},
                             {0, 2, 1}, {17640, 2, 3}, {35280, 2, 3}, {52920, 4, 3}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.cursor);
    period();
    EXPECT_EQ(engine_.playBuffer(0)->currentPosition(), e.cursor);
    EXPECT_EQ(engine_.playBuffer(0)->readPosition(), (e.cursor + 88200 - 320 * 4) % 88200);
    for (int output : {0, 1}) {
      EXPECT_EQ(contents(engine_.playBuffer(output), 0, block), songBlock("stereo44.mp3", e.halfA));
      EXPECT_EQ(contents(engine_.playBuffer(output), block, block), songBlock("stereo44.mp3", e.halfB));
    }
  }
}

// The two outputs are two devices with clocks of their own: the pre-listening output's
// half is rewritten only once its own cursor has left it, never while it is still read.
TEST_F(DeckEngineTest, LaggingOutputKeepsItsHalfUntilItsCursorLeavesIt) {
  start("stereo44.mp3");
  const std::uint32_t block = engine_.blockBytes();
  for (int i = 0; i < 3; ++i) {
    main_->render(kStepFrames);
    if (i < 2) prelisten_->render(kStepFrames);
    engine_.step();
  }
  // Main at 52920 (half B), pre-listening at 35280, still in half A.
  EXPECT_EQ(contents(engine_.playBuffer(0), 0, block), songBlock("stereo44.mp3", 2));
  EXPECT_EQ(contents(engine_.playBuffer(1), 0, block), songBlock("stereo44.mp3", 0));
  prelisten_->render(kStepFrames);
  engine_.step();
  EXPECT_EQ(contents(engine_.playBuffer(1), 0, block), songBlock("stereo44.mp3", 2));
  EXPECT_EQ(contents(engine_.playBuffer(1), block, block), songBlock("stereo44.mp3", 1));
}

// Dragging the position: the cue loop plays and each seek refills it from the new place.
TEST_F(DeckEngineTest, SeekWhileCueingRefillsThePlayingCueLoop) {
  start("stereo44.mp3");
  engine_.stop();
  engine_.playCueLoop();
  for (int t : {100, 150, 25}) {
    engine_.seek(t);
    main_->render(kStepFrames);
    DecoderStream stream;
    ASSERT_TRUE(stream.open(fixture("stereo44.mp3")));
    stream.seek(t);
    Bytes expected(27136);
    stream.read(expected.data(), expected.size());
    for (int output : {0, 1}) {
      EXPECT_TRUE(engine_.cueLoopBuffer(output)->isPlaying());
      EXPECT_EQ(contents(engine_.cueLoopBuffer(output), 0, 27136), expected);
      EXPECT_FALSE(engine_.playBuffer(output)->isPlaying());
    }
  }
  engine_.stopCueLoop();
  EXPECT_FALSE(engine_.cueLoopBuffer(0)->isPlaying());
}

// The step reports the sample under the cursor: the seek position plus the time played
// (well before the end of the 3-second song, where the decoder's time stops).
TEST_F(DeckEngineTest, StepReturnsTheSeekPositionPlusTheTimePlayed) {
  for (int t : {0, 100, 137}) {
    SCOPED_TRACE(t);
    start("stereo44.mp3", t);
    for (int played = 10; played <= 80; played += 10) EXPECT_EQ(period(), t + played);
    engine_.stop();
  }
}

// However long the device's output queue and however late the deck timer, the mix is
// the song without a gap, a skip or a repeat: a half is refilled once the mix has left
// it, and the position reported is the one heard (the seek's place until the start has
// come through the queue). With key lock on at pitch 0 the stretcher does not run: the
// mix is the song all the same, in phase with a deck without key lock.
struct QueueRow {
  const char* what;
  std::uint32_t queueFrames;
  std::size_t firstPeriodFrames;   // before the first step; 100 ms (4410) after that
  bool keyLock = false;
};
void PrintTo(const QueueRow& row, std::ostream* os) { *os << row.what; }

class DeckEngineQueue : public DeckEngineTest, public testing::WithParamInterface<QueueRow> {};

TEST_P(DeckEngineQueue, TheMixIsTheSongAndThePositionTheHeardOne) {
  const QueueRow row = GetParam();
  main_->setManualLatency(row.queueFrames);
  prelisten_->setManualLatency(row.queueFrames);
  engine_.setKeyLock(row.keyLock);
  start("stereo44.mp3");
  constexpr std::size_t kFrames = 88200;   // 2 s of the 3-second song
  DecoderStream stream;
  ASSERT_TRUE(stream.open(fixture("stereo44.mp3")));
  std::vector<std::int16_t> song(2 * kFrames);
  stream.read(reinterpret_cast<std::uint8_t*>(song.data()), song.size() * 2);
  std::vector<std::int16_t> mix;
  std::size_t played = 0;
  for (std::size_t frames = row.firstPeriodFrames; played + frames <= kFrames; frames = kStepFrames) {
    const std::vector<std::int16_t> out = main_->render(frames);
    prelisten_->render(frames);
    mix.insert(mix.end(), out.begin(), out.end());
    played += frames;
    const int heardCs = static_cast<int>((std::max<std::size_t>(played, row.queueFrames) - row.queueFrames) / 441);
    EXPECT_EQ(engine_.step(), heardCs) << "after " << played << " frames";
  }
  ASSERT_GT(played, kFrames / 2);
  for (std::size_t k = 221; k < played; ++k) {   // after the fade-in
    ASSERT_EQ(mix[2 * k], song[2 * k]) << "frame " << k;
    ASSERT_EQ(mix[2 * k + 1], song[2 * k + 1]) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Queues, DeckEngineQueue,
                         testing::Values(QueueRow{"none", 0, kStepFrames},
                                         QueueRow{"40ms", 1764, kStepFrames},
                                         QueueRow{"200ms", 8820, kStepFrames},
                                         QueueRow{"200msAndTheFirstPeriod120msLate", 8820, 9702},
                                         QueueRow{"200msWithKeyLockAtPitch0", 8820, kStepFrames, true}),
                         [](const testing::TestParamInfo<QueueRow>& row) { return std::string(row.param.what); });

// At +20 % through the longest queue the heard sound lies 240 ms of the song behind the
// mix: the position reported is still the heard one.
TEST_F(DeckEngineTest, AtPitchThroughTheLongestQueueThePositionIsTheHeardOne) {
  main_->setManualLatency(8820);   // 200 ms
  prelisten_->setManualLatency(8820);
  start("stereo44.mp3");
  engine_.setPitch(200);   // 52900 Hz
  for (int period = 1; period <= 15; ++period) {
    main_->render(kStepFrames);
    prelisten_->render(kStepFrames);
    const double heardMs = std::max(0, period * 100 - 200) * 1.2;
    EXPECT_NEAR(engine_.step(), heardMs / 10, 1.5) << "period " << period;
  }
}

// Key lock at +-8 % through the longest queue, with the first period late: the position
// reported is the heard one, the tones keep their pitch (440 Hz on the left) and the
// sound never breaks (no refill ever catches the stretcher reading ahead).
struct KeyLockRow {
  int tenths;
  std::size_t firstPeriodFrames;
};

class DeckEngineKeyLock : public DeckEngineTest, public testing::WithParamInterface<KeyLockRow> {};

TEST_P(DeckEngineKeyLock, PositionIsTheHeardOneAndTheKeyStays) {
  const KeyLockRow row = GetParam();
  main_->setManualLatency(8820);   // 200 ms
  prelisten_->setManualLatency(8820);
  engine_.setKeyLock(true);        // before the load: the buffers are made with it
  start("stereo44.mp3");
  EXPECT_TRUE(engine_.playBuffer(0)->keyLock());
  engine_.setPitch(row.tenths);
  const double tempo = 1.0 + row.tenths / 1000.0;
  std::vector<std::int16_t> mix;
  std::size_t played = 0;
  for (std::size_t frames = row.firstPeriodFrames; (played + frames) * tempo < 2.2 * 44100; frames = kStepFrames) {
    const std::vector<std::int16_t> out = main_->render(frames);
    prelisten_->render(frames);
    mix.insert(mix.end(), out.begin(), out.end());
    played += frames;
    const double heardMs = static_cast<double>(std::max<std::size_t>(played, 8820) - 8820) / 44.1 * tempo;
    EXPECT_NEAR(engine_.step(), heardMs / 10, 1.5) << "after " << played << " frames";
  }
  const std::vector<double> left = spectrum::channel(mix, 0);
  const std::vector<double> heard(left.begin() + 4410, left.end());
  EXPECT_NEAR(spectrum::analyse(heard, 44100.0).frequency, 440.0, 1.0);
  for (std::size_t at = 0; at + 2205 <= heard.size(); at += 2205)
    EXPECT_NEAR(spectrum::rmsDb(heard, at, at + 2205), spectrum::rmsDb(heard, 0, heard.size()), 1.5) << "at " << at;
}

INSTANTIATE_TEST_SUITE_P(Tempos, DeckEngineKeyLock,
                         testing::Values(KeyLockRow{80, kStepFrames}, KeyLockRow{-80, kStepFrames},
                                         KeyLockRow{80, 9702}, KeyLockRow{200, 9702}));

struct SpeedRow {
  const char* file;
  std::uint32_t blockBytes;
  int toleranceCs;   // blocks that are not an exact quarter second round the position
};
void PrintTo(const SpeedRow& row, std::ostream* os) { *os << row.file; }

class DeckEngineSpeed : public DeckEngineTest, public testing::WithParamInterface<SpeedRow> {};

// Every kind of file plays at its own speed: the cursor and the reported position move
// by the time played (a single-channel file read as two channels would play twice as
// fast), and the halves are whole sample frames.
TEST_P(DeckEngineSpeed, PlaysAtTheFilesOwnSpeed) {
  start(GetParam().file);
  EXPECT_EQ(engine_.blockBytes(), GetParam().blockBytes);
  EXPECT_EQ(engine_.blockBytes() % engine_.format().blockAlign, 0u);
  EXPECT_EQ(engine_.playBuffer(0)->size(), 2 * GetParam().blockBytes);
  const std::uint32_t bytesPer100ms = engine_.format().avgBytesPerSec / 10;
  for (int played = 10; played <= 60; played += 10) {
    EXPECT_NEAR(period(), played, GetParam().toleranceCs);
    // Within one sample frame of the time played (the device resamples other rates).
    const std::uint32_t size = engine_.playBufferBytes();
    const std::uint32_t expected = static_cast<std::uint32_t>(played / 10) * bytesPer100ms % size;
    const std::uint32_t off = (engine_.playBuffer(0)->currentPosition() + size - expected) % size;
    EXPECT_LE(std::min(off, size - off), engine_.format().blockAlign) << "cursor " << engine_.playBuffer(0)->currentPosition();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DeckEngineSpeed,
                         testing::Values(SpeedRow{"stereo44.mp3", 44100, 0}, SpeedRow{"mono44.mp3", 22050, 0},
                                         SpeedRow{"mono44tag.mp3", 22050, 0}, SpeedRow{"mpeg2_22k.mp3", 22048, 1},
                                         SpeedRow{"mono22k.mp3", 11024, 1}, SpeedRow{"mpeg25_8k.mp3", 4000, 0}),
                         [](const testing::TestParamInfo<SpeedRow>& row) {
                           std::string name = row.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST_F(DeckEngineTest, SongShorterThanHalfASecondEnds) {
  start("short.mp3");
  EXPECT_EQ(engine_.blocksPastEnd(), 1);   // the seek already read past the end
  int periods = 0;
  while (engine_.blocksPastEnd() < DeckEngine::kEndBlocks && periods < 50) {
    period();
    ++periods;
  }
  EXPECT_EQ(engine_.blocksPastEnd(), DeckEngine::kEndBlocks);
  EXPECT_LE(periods, 10);
  // The sound has played out: what follows is silence.
  engine_.step();
  const auto tail = main_->render(kStepFrames);
  EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(DeckEngineTest, PitchSetsThePlayBuffersOnly) {
  start("stereo44.mp3");
  struct Row { int pitch; std::uint32_t hz; };
  for (const Row row : {Row{200, 52900}, Row{-200, 35300}, Row{0, 44100}, Row{15, 44760}}) {
    engine_.setPitch(row.pitch);
    for (int output : {0, 1}) {
      EXPECT_EQ(engine_.playBuffer(output)->frequency(), row.hz);
      EXPECT_EQ(engine_.cueLoopBuffer(output)->frequency(), 44100u);
    }
  }
}

TEST_F(DeckEngineTest, VolumesSetTheirOwnOutput) {
  start("stereo44.mp3");
  engine_.setMainVolume(-600);
  engine_.setPrelistenVolume(SoundBuffer::kSilentVolume);
  EXPECT_EQ(engine_.playBuffer(0)->volume(), -600);
  EXPECT_EQ(engine_.cueLoopBuffer(0)->volume(), -600);
  EXPECT_EQ(engine_.playBuffer(1)->volume(), -10000);
  EXPECT_EQ(engine_.cueLoopBuffer(1)->volume(), -10000);
}

// The song's levels at load: its gain in all four buffers (both outputs sound alike), from
// before the first sample; the next load starts again at 0 dB.
TEST_F(DeckEngineTest, TheSongsGainGoesIntoEveryBufferUntilTheNextLoad) {
  engine_.attachDevices(main_.get(), prelisten_.get());
  ASSERT_TRUE(engine_.load(fixture("stereo44.mp3"), 10));
  SongLevels levels;
  levels.gainHundredthsDb = 725;
  levels.gainKnown = true;
  engine_.setSongLevels(levels);
  engine_.seek(0);
  for (int output : {0, 1}) {
    EXPECT_EQ(engine_.playBuffer(output)->trim(), 725);
    EXPECT_EQ(engine_.cueLoopBuffer(output)->trim(), 725);
  }
  EXPECT_EQ(engine_.songLevels().gainHundredthsDb, 725);
  engine_.setMainVolume(-600);   // the bars count on top of it
  EXPECT_EQ(engine_.playBuffer(0)->trim(), 725);
  ASSERT_TRUE(engine_.load(fixture("stereo44.mp3"), 10));
  EXPECT_EQ(engine_.playBuffer(0)->trim(), 0);
  EXPECT_FALSE(engine_.songLevels().gainKnown);
}

// With the lead counted to the end of the sound, an analysed fade end that comes earlier
// is where the lead counts to; the analysed span replaces the one found at load.
TEST_F(DeckEngineTest, TheNearEndCountsToAnEarlierFadeEnd) {
  start("long210.mp3");   // a lead of 10 s
  engine_.setLeadFromSoundEnd(true);
  SongLevels levels;
  levels.firstSoundCs = 50;
  levels.soundEndCs = 20000;
  levels.fadeEndCs = 15000;
  engine_.setSongLevels(levels);
  EXPECT_EQ(engine_.soundSpan().firstSoundCs, 50);
  engine_.updateNearEnd(13999);   // 10.01 s before the fade end
  EXPECT_FALSE(engine_.nearEnd());
  engine_.updateNearEnd(14001);
  EXPECT_TRUE(engine_.nearEnd());
  engine_.setLeadFromSoundEnd(false);   // counting to the file's end: the fade end does not count
  engine_.updateNearEnd(14001);
  EXPECT_FALSE(engine_.nearEnd());
  engine_.setLeadFromSoundEnd(true);
  levels.fadeEndCs = SongLevels::kNone;   // a hard ending: to the last sound
  engine_.setSongLevels(levels);
  engine_.updateNearEnd(14001);
  EXPECT_FALSE(engine_.nearEnd());
  engine_.updateNearEnd(19001);
  EXPECT_TRUE(engine_.nearEnd());
}

struct TimeRow {
  int position;
  bool elapsed;
  const char* text;
};
void PrintTo(const TimeRow& row, std::ostream* os) { *os << row.position << "/" << row.elapsed; }

class DeckEngineTime : public DeckEngineTest, public testing::WithParamInterface<TimeRow> {};

// On a song of 210.16 seconds (the encoder's last frame is only partly sound): the
// remaining time counts down to the song's exact end.
TEST_P(DeckEngineTime, FormatsElapsedAndRemainingTime) {
  start("long210.mp3");
  ASSERT_EQ(engine_.durationSeconds(), 210u);
  ASSERT_EQ(engine_.durationCs(), 21016);
  EXPECT_EQ(engine_.timeText(GetParam().position, GetParam().elapsed), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, DeckEngineTime,
                         testing::Values(TimeRow{0, true, "00:00:00:00"}, TimeRow{8345, true, "00:01:23:45"},
                                         TimeRow{8345, false, "-00:02:06:71"}, TimeRow{0, false, "-00:03:30:16"},
                                         TimeRow{21000, false, "-00:00:00:16"}, TimeRow{21016, false, "-00:00:00:00"},
                                         TimeRow{21750, false, "-00:00:00:00"},
                                         TimeRow{3600000, true, "10:00:00:00"}, TimeRow{9, true, "00:00:00:09"}));

// A VBR song without a Xing header (20.03 s): the length, the position under the cursor,
// the remaining time and the near-end flag follow the song to its real end.
TEST_F(DeckEngineTest, VbrSongWithoutAHeaderHasExactFiguresToItsEnd) {
  const auto reference = testfiles::reference("vbr20.mp3");
  ASSERT_FALSE(reference.data.empty());
  const int lengthCs = static_cast<int>(reference.data.size() / 4 * 100 / 44100);
  start("vbr20.mp3", 1200);
  EXPECT_EQ(engine_.durationCs(), lengthCs);
  int position = 0;
  for (int i = 0; i < 10; ++i) position = period();
  EXPECT_NEAR(position, 1300, 3);
  char remaining[32];
  std::snprintf(remaining, sizeof remaining, "-00:00:%02d:%02d", (lengthCs - position) / 100, (lengthCs - position) % 100);
  engine_.updateNearEnd(position);
  EXPECT_EQ(engine_.timeText(position, false), remaining);
  EXPECT_TRUE(engine_.nearEnd());   // 7 s left, the lead is 10 s
  int periods = 0;
  while (engine_.blocksPastEnd() < DeckEngine::kEndBlocks && periods < 200) {
    position = period();
    ++periods;
  }
  EXPECT_GE(position, lengthCs - 50);   // the end came at the song's end, not before
  EXPECT_LE(position, lengthCs + 50);
}

TEST_F(DeckEngineTest, NearEndBelowTheLeadTime) {
  start("long210.mp3");   // loaded with a lead of 10 s
  EXPECT_FALSE(engine_.nearEnd());
  engine_.updateNearEnd(20016);   // 10.00 s left of 210.16 s: not below
  EXPECT_FALSE(engine_.nearEnd());
  engine_.updateNearEnd(20017);
  EXPECT_TRUE(engine_.nearEnd());
  (void)engine_.timeText(20017, true);   // the time text leaves the flag alone
  EXPECT_TRUE(engine_.nearEnd());
  engine_.setNearEndLead(5);
  engine_.updateNearEnd(20017);
  EXPECT_FALSE(engine_.nearEnd());
  engine_.updateNearEnd(20616);
  EXPECT_TRUE(engine_.nearEnd());
  ASSERT_TRUE(engine_.load(fixture("long210.mp3"), 5));
  EXPECT_FALSE(engine_.nearEnd());
}

// The deck timer's work never allocates: in checked builds an allocation aborts.
// Also across a change of the file's sampling rate (the converter is made at load).
TEST_F(DeckEngineTest, StepNearEndAndTimeTextDoNotAllocate) {
  struct Row {
    const char* file;
    int from;
    int periods;
  };
  for (const Row& row : {Row{"stereo44.mp3", 0, 24}, Row{"ratechange.mp3", 400, 30}}) {
    SCOPED_TRACE(row.file);
    start(row.file, row.from);
    for (int i = 0; i < row.periods; ++i) {
      main_->render(kStepFrames);
      prelisten_->render(kStepFrames);
      realtime::ScopedRealtime deckTimer("deck timer");
      const int position = engine_.step();
      engine_.updateNearEnd(position);
      const std::string text = engine_.timeText(position, false);
      EXPECT_EQ(text.size(), 12u);
    }
    EXPECT_EQ(engine_.blocksPastEnd(), 0);
    engine_.stop();
    engine_.unload();
  }
}

// The three threads of a playing deck: the devices' audio threads, the deck timer and
// the UI thread changing pitch and volumes and the mixer reading nearEnd.
TEST_F(DeckEngineTest, PlaysWhileTheUiThreadSetsControls) {
  start("stereo44.mp3");
  std::atomic<bool> done{false};
  std::thread audio([&] {
    while (!done.load()) {
      main_->render(441);
      prelisten_->render(441);
      std::this_thread::yield();
    }
  });
  std::thread deckTimer([&] {
    realtime::ScopedRealtime mark("deck timer");
    for (int i = 0; i < 300 && engine_.blocksPastEnd() < DeckEngine::kEndBlocks; ++i) {
      const int position = engine_.step();
      engine_.updateNearEnd(position);
      engine_.timeText(position, false);
      std::this_thread::yield();
    }
    done.store(true);
  });
  // The controls are set at least once, however soon the timer thread finishes.
  int flips = 0;
  do {
    engine_.setPitch(flips % 2 == 0 ? 200 : -200);
    engine_.setMainVolume(-(flips % 100));
    engine_.setPrelistenVolume(-(flips % 50));
    engine_.setNearEndLead(flips % 5);
    flips += engine_.nearEnd() ? 1 : 2;
    std::this_thread::yield();
  } while (!done.load());
  deckTimer.join();
  audio.join();
  engine_.stop();
  EXPECT_GT(flips, 0);
}

}  // namespace

// The play clock counts the song's frames to the sample: after a seek to any frame, the
// mixed song frame is that frame plus what the device mixed at the buffer's rate, over
// many refills and at a rate set in single hertz.
TEST_F(DeckEngineTest, ThePlayClockCountsTheSongsFramesToTheSample) {
  engine_.attachDevices(main_.get(), prelisten_.get());
  ASSERT_TRUE(engine_.load(fixture("long210.mp3"), 10));
  ASSERT_EQ(engine_.format().samplesPerSec, 8000u);
  const std::int64_t start = 123457;   // not a whole centisecond
  engine_.seekFrame(start);
  engine_.setPlayFrequency(8000 + 123);
  engine_.play();
  const DeckEngine::PlayClock before = engine_.playClock();
  ASSERT_TRUE(before.valid);
  EXPECT_DOUBLE_EQ(before.songFrame, static_cast<double>(start));
  std::size_t mixed = 0;
  for (int i = 0; i < 200; ++i) {
    main_->render(kStepFrames);
    prelisten_->render(kStepFrames);
    engine_.step();
    mixed += kStepFrames;
  }
  const DeckEngine::PlayClock after = engine_.playClock();
  EXPECT_EQ(after.deviceFrames - before.deviceFrames, mixed);
  EXPECT_EQ(after.hz, 8000 + 123);
  EXPECT_NEAR(after.songFrame - before.songFrame, static_cast<double>(mixed) * (8000 + 123) / 44100.0, 1.0);
}

TEST_F(DeckEngineTest, ASeekToAFrameFillsTheBufferFromThatSample) {
  // The buffer after a seek to frame f holds what a seek to the centisecond before it
  // holds from f on.
  engine_.attachDevices(main_.get(), nullptr);
  ASSERT_TRUE(engine_.load(fixture("long210.mp3"), 10));
  const std::uint32_t align = engine_.format().blockAlign;
  engine_.seek(1000);   // frame 80000 at 8000 Hz
  const Bytes fromCentisecond = contents(engine_.playBuffer(0), 54 * align, 400 * align);
  engine_.seekFrame(80000 + 54);
  EXPECT_EQ(contents(engine_.playBuffer(0), 0, 400 * align), fromCentisecond);
  EXPECT_DOUBLE_EQ(engine_.playClock().songFrame, 80054.0);
}
