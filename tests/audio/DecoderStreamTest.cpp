// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// DecoderStream over the generated fixtures: format, reads of any size, the end of the
// input, seeks, and the decoded samples against mpg123's own decoding.
#include "audio/DecoderStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "sound/Spectrum.h"
#include "TestFiles.h"

namespace {

using testfiles::fixture;
using Bytes = std::vector<std::uint8_t>;

struct FormatRow {
  const char* file;
  int channels;
  int sampleRate;
  int bytesPerSecond;
  int frameBytes;
  int frameMs;
};

// One row per kind of stream the decks meet.
const FormatRow kFormats[] = {
    {"stereo44.mp3", 2, 44100, 176400, 4608, 26},    // MPEG-1 Layer III stereo
    {"mono44.mp3", 1, 44100, 88200, 2304, 26},       // single channel, frame header first
    {"mono44tag.mp3", 1, 44100, 88200, 2304, 26},    // single channel behind an ID3v2 tag
    {"mpeg2_22k.mp3", 2, 22050, 88200, 2304, 26},    // MPEG-2
    {"mono22k.mp3", 1, 22050, 44100, 1152, 26},      // MPEG-2 single channel
    {"mpeg25_8k.mp3", 1, 8000, 16000, 1152, 72},     // MPEG-2.5
    {"layer2.mp2", 2, 44100, 176400, 4608, 26},      // Layer II (when an encoder exists)
    {"vbr20.mp3", 2, 44100, 176400, 4608, 26},       // VBR without a Xing header
};

Bytes readBytes(DecoderStream& stream, std::size_t n, int* result = nullptr) {
  Bytes bytes(n, 0xAA);
  const int r = stream.read(bytes.data(), n);
  if (result != nullptr) *result = r;
  return bytes;
}

Bytes slice(const Bytes& from, std::size_t at, std::size_t n) {
  at = std::min(at, from.size());
  n = std::min(n, from.size() - at);
  return Bytes(from.begin() + static_cast<std::ptrdiff_t>(at),
               from.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// The same sound as mpg123's: equal length, every 16-bit sample within 1 of the
// reference (the command line tool rounds a few samples differently, and a seek restarts
// the decoder a frame or two early), so a shift by even one sample does not match.
testing::AssertionResult sameSound(const Bytes& decoded, const Bytes& reference) {
  if (decoded.size() != reference.size())
    return testing::AssertionFailure() << decoded.size() << " bytes, reference " << reference.size();
  for (std::size_t i = 0; i + 1 < decoded.size(); i += 2) {
    const int a = static_cast<std::int16_t>(decoded[i] | decoded[i + 1] << 8);
    const int b = static_cast<std::int16_t>(reference[i] | reference[i + 1] << 8);
    if (std::abs(a - b) > 1)
      return testing::AssertionFailure() << "sample at byte " << i << ": " << a << ", reference " << b;
  }
  return testing::AssertionSuccess();
}

bool allZero(const Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void PrintTo(const FormatRow& row, std::ostream* os) { *os << row.file; }

class DecoderFormat : public testing::TestWithParam<FormatRow> {
 protected:
  void SetUp() override {
    path_ = fixture(GetParam().file);
    if (!testfiles::exists(path_)) GTEST_SKIP() << "no encoder for " << GetParam().file;
    reference_ = testfiles::reference(GetParam().file);
    ASSERT_FALSE(reference_.data.empty());
    ASSERT_TRUE(stream_.open(path_));
  }
  std::size_t sampleBytes() const { return static_cast<std::size_t>(stream_.channels()) * 2; }
  std::size_t bytesAtCs(int t) const {
    return static_cast<std::size_t>(t) * static_cast<std::size_t>(stream_.sampleRate()) / 100 * sampleBytes();
  }

  std::string path_;
  testfiles::Wave reference_;
  DecoderStream stream_;
};

TEST_P(DecoderFormat, ReportsTheFormatOfTheFirstFrame) {
  const FormatRow& row = GetParam();
  EXPECT_EQ(stream_.channels(), row.channels);
  EXPECT_EQ(stream_.bitsPerSample(), 16);
  EXPECT_EQ(stream_.sampleRate(), row.sampleRate);
  EXPECT_EQ(stream_.bytesPerSecond(), row.bytesPerSecond);
  EXPECT_EQ(stream_.frameBytes(), row.frameBytes);
  EXPECT_EQ(stream_.frameMs(), row.frameMs);

  const WaveFormat f = stream_.format();
  EXPECT_EQ(f.formatTag, 1);
  EXPECT_EQ(f.channels, row.channels);
  EXPECT_EQ(f.samplesPerSec, static_cast<std::uint32_t>(row.sampleRate));
  EXPECT_EQ(f.avgBytesPerSec, static_cast<std::uint32_t>(row.bytesPerSecond));
  EXPECT_EQ(f.blockAlign, row.channels * 2);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(f.cbSize, 0);
  // The channel count agrees with what mpg123 itself delivers.
  EXPECT_EQ(reference_.channels, row.channels);
  EXPECT_EQ(stream_.durationSeconds(), reference_.data.size() / static_cast<std::size_t>(row.bytesPerSecond));
  EXPECT_EQ(stream_.positionCs(), 0);
}

// Reads of mixed sizes deliver exactly mpg123's decoding, then the end: result 10, the
// rest of the carry, silence.
TEST_P(DecoderFormat, DeliversWhatMpg123DecodesThenSilence) {
  const std::size_t sizes[] = {1, 4, 4607, 4608, 4609, 10000, 44100, 333};
  Bytes decoded;
  int result = 0;
  for (std::size_t i = 0; result == 0 && decoded.size() < reference_.data.size() + 100000; ++i) {
    const Bytes block = readBytes(stream_, sizes[i % std::size(sizes)], &result);
    decoded.insert(decoded.end(), block.begin(), block.end());
    ASSERT_LT(stream_.carryBytes(), 2u * static_cast<std::size_t>(stream_.frameBytes()));
  }
  ASSERT_EQ(result, DecoderStream::kEndOfInput);
  ASSERT_GE(decoded.size(), reference_.data.size());
  EXPECT_TRUE(sameSound(slice(decoded, 0, reference_.data.size()), reference_.data));
  EXPECT_TRUE(allZero(slice(decoded, reference_.data.size(), decoded.size())));

  const std::size_t quarter = static_cast<std::size_t>(stream_.bytesPerSecond()) / 4;
  for (int i = 0; i < 4; ++i) {
    const Bytes after = readBytes(stream_, quarter, &result);
    EXPECT_EQ(result, DecoderStream::kEndOfInput);
    EXPECT_TRUE(allZero(after));
  }
}

TEST_P(DecoderFormat, ReadWithinALongCarryDecodesNothing) {
  const auto frame = static_cast<std::size_t>(stream_.frameBytes());
  const Bytes first = readBytes(stream_, frame + sampleBytes());
  const Bytes second = readBytes(stream_, 2 * sampleBytes());
  ASSERT_GT(stream_.carryBytes(), frame);
  const auto decodesBefore = stream_.framesDecoded();
  int result = -1;
  const Bytes third = readBytes(stream_, frame, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(stream_.framesDecoded(), decodesBefore);
  EXPECT_TRUE(sameSound(third, slice(reference_.data, first.size() + second.size(), frame)));
}

// Seeks to 0 and inside the first frame restart at the first sample; elsewhere the next
// byte is the sample of the time sought. positionCs reads the time sought until the next read.
TEST_P(DecoderFormat, SeekDeliversTheSoundOfTheTimeSought) {
  const int firstFrameCs = stream_.frameMs() / 10;
  const int seeks[] = {0, firstFrameCs, 50, 123, 7, 150, 0};
  const std::size_t length = 3 * static_cast<std::size_t>(stream_.frameBytes());
  readBytes(stream_, 10000);
  for (int t : seeks) {
    SCOPED_TRACE(t);
    stream_.seek(t);
    EXPECT_EQ(stream_.positionCs(), t);
    const std::size_t start = t * 10 <= stream_.frameMs() ? 0 : bytesAtCs(t);
    EXPECT_TRUE(sameSound(readBytes(stream_, length), slice(reference_.data, start, length)));
  }
}

TEST_P(DecoderFormat, SeekPastTheEndGivesSilenceAndTheEnd) {
  const int t = static_cast<int>(reference_.data.size() * 100 / static_cast<std::size_t>(stream_.bytesPerSecond())) + 300;
  stream_.seek(t);
  EXPECT_EQ(stream_.positionCs(), t);
  EXPECT_EQ(stream_.carryBytes(), 0u);
  int result = 0;
  EXPECT_TRUE(allZero(readBytes(stream_, static_cast<std::size_t>(stream_.bytesPerSecond()) / 4, &result)));
  EXPECT_EQ(result, DecoderStream::kEndOfInput);
}

std::string rowName(const testing::TestParamInfo<FormatRow>& info) {
  std::string name = info.param.file;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Streams, DecoderFormat, testing::ValuesIn(kFormats), rowName);

TEST(DecoderStream, CloseAndReopenStartOver) {
  DecoderStream stream;
  EXPECT_FALSE(stream.isOpen());
  ASSERT_TRUE(stream.open(fixture("stereo44.mp3")));
  readBytes(stream, 50000);
  ASSERT_TRUE(stream.open(fixture("mono44.mp3")));
  EXPECT_EQ(stream.channels(), 1);
  EXPECT_EQ(stream.positionCs(), 0);
  stream.close();
  EXPECT_FALSE(stream.isOpen());
}

}  // namespace

// The length comes from the VBR header where the file has one that fits, from a scan of
// the frames otherwise; either way the length is mpg123's own decoding's, to the sample (the
// truncated centisecond), and seeks anywhere in the file land on the sample asked for.
TEST(DecoderStream, LengthAndSeeksAreExactWithOrWithoutAVbrHeader) {
  struct Row {
    const char* file;
    bool scanned;
    std::vector<int> seeks;
  };
  const Row rows[] = {
      {"vbr20.mp3", true, {500, 1200, 1500, 1990, 30}},
      {"stereo44.mp3", false, {100, 250}},
      {"cutshort.mp3", true, {50, 120}},   // the header counts 3 s, the file holds 1.4
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const auto reference = testfiles::reference(row.file);
    ASSERT_FALSE(reference.data.empty());
    DecoderStream stream;
    ASSERT_TRUE(stream.open(fixture(row.file)));
    EXPECT_EQ(stream.scannedForLength(), row.scanned);
    const auto samples = static_cast<long long>(reference.data.size() / 4);
    EXPECT_EQ(stream.durationCs(), samples * 100 / 44100);
    EXPECT_EQ(stream.durationSeconds(), samples / 44100);
    for (int t : row.seeks) {
      SCOPED_TRACE(t);
      stream.seek(t);
      EXPECT_EQ(stream.positionCs(), t);
      const std::size_t at = static_cast<std::size_t>(t) * 441 * 4;
      const std::size_t length = std::min<std::size_t>(3 * 4608, reference.data.size() - at);
      EXPECT_TRUE(sameSound(readBytes(stream, length), slice(reference.data, at, length)));
    }
  }
}

// A file whose second part has another sampling rate: that part is converted to the rate
// of the first (the rate the deck's buffers are made for) by a converter that keeps the
// tone clean, at the level mpg123 decodes the part with on its own.
TEST(DecoderStream, APartAtAnotherRateIsConvertedCleanly) {
  const auto part = testfiles::reference("part48.mp3");
  ASSERT_EQ(part.rate, 48000);
  DecoderStream stream;
  ASSERT_TRUE(stream.open(fixture("ratechange.mp3")));
  ASSERT_EQ(stream.sampleRate(), 44100);
  Bytes all;
  for (int result = 0, blocks = 0; result == 0 && blocks < 200; ++blocks) {
    const Bytes block = readBytes(stream, 44100, &result);
    all.insert(all.end(), block.begin(), block.end());
  }
  ASSERT_GT(all.size(), 9u * 176400);
  auto left = [](const Bytes& pcm, std::size_t fromFrame, std::size_t frames) {
    std::vector<double> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      const std::size_t at = (fromFrame + i) * 4;
      out[i] = static_cast<std::int16_t>(pcm[at] | pcm[at + 1] << 8) / 32768.0;
    }
    return out;
  };
  const std::size_t n = 16384;
  for (double second : {2.0, 7.0, 8.5}) {   // the first part, then the converted one
    SCOPED_TRACE(second);
    const auto signal = left(all, static_cast<std::size_t>(second * 44100), n);
    const spectrum::Tone tone = spectrum::analyse(signal, 44100, n);
    EXPECT_NEAR(tone.frequency, 7000, 2);
    EXPECT_GE(tone.spurDb, 80);
  }
  const auto original = left(part.data, 2 * 48000, 48000);
  const auto converted = left(all, static_cast<std::size_t>(7.0 * 44100), 44100);
  EXPECT_NEAR(spectrum::rmsDb(converted, 0, converted.size()), spectrum::rmsDb(original, 0, original.size()), 0.1);
}
