// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Damaged and foreign files: open fails cleanly, or the stream plays and reaches its end;
// nothing crashes or hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "TempFolder.h"
#include "TestFiles.h"
#include "audio/DecoderStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes goodFile() { return testfiles::readAll(testfiles::fixture("stereo44.mp3")); }

// An ID3v2.3 tag of the given body size (syncsafe size field), body zero-padded.
Bytes id3v2Tag(std::uint32_t declaredSize, std::size_t bodyBytes) {
  Bytes tag = {'I', 'D', '3', 3, 0, 0,
               static_cast<std::uint8_t>((declaredSize >> 21) & 0x7f),
               static_cast<std::uint8_t>((declaredSize >> 14) & 0x7f),
               static_cast<std::uint8_t>((declaredSize >> 7) & 0x7f),
               static_cast<std::uint8_t>(declaredSize & 0x7f)};
  tag.resize(tag.size() + bodyBytes, 0);
  return tag;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

enum class Outcome { OpenFails, PlaysToTheEnd, EitherWay };

struct DamageRow {
  const char* name;
  std::function<Bytes()> make;   // the file's bytes; none: the file is not written
  Outcome outcome;
  bool soundLikeTheOriginal;     // the first second equals the undamaged file's
  int minBlocks;                 // quarter seconds delivered before the end (3 s in all)
};

void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.name; }

const DamageRow kRows[] = {
    {"missing_file", nullptr, Outcome::OpenFails, false, 0},
    {"empty_file", [] { return Bytes{}; }, Outcome::OpenFails, false, 0},
    {"text_file", [] { const std::string t(5000, 'x'); return Bytes(t.begin(), t.end()); }, Outcome::OpenFails, false, 0},
    {"tag_only", [] { return id3v2Tag(4000, 4000); }, Outcome::OpenFails, false, 0},
    {"tag_larger_than_the_file", [] { return concat(id3v2Tag(200'000'000, 0), goodFile()); }, Outcome::OpenFails, false, 0},
    {"noise", [] { return testfiles::noise(300'000, 7); }, Outcome::EitherWay, false, 0},
    {"huge_id3v2_tag", [] { return concat(id3v2Tag(3'000'000, 3'000'000), goodFile()); }, Outcome::PlaysToTheEnd, true, 11},
    {"truncated_mid_frame", [] { Bytes b = goodFile(); b.resize(b.size() / 2 + 77); return b; }, Outcome::PlaysToTheEnd, true, 5},
    // Junk in front of the first frame, and an ID3v2 tag whose size field is too small
    // (the rest of the tag, picture bytes full of false frame starts, lies after it).
    {"junk_300k_before", [] { return concat(testfiles::noise(300'000, 5), goodFile()); }, Outcome::PlaysToTheEnd, true, 11},
    {"zeros_300k_before", [] { return concat(Bytes(300'000, 0), goodFile()); }, Outcome::PlaysToTheEnd, true, 11},
    {"id3v2_size_too_small", [] { return concat(concat(id3v2Tag(200, 200), testfiles::noise(40'000, 3)), goodFile()); }, Outcome::PlaysToTheEnd, true, 11},
    {"noise_in_the_middle", [] {
       Bytes b = goodFile();
       const Bytes junk = testfiles::noise(6000, 11);
       std::copy(junk.begin(), junk.end(), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2));
       return b;
     }, Outcome::PlaysToTheEnd, true, 10},
    {"zeros_in_the_middle", [] {
       Bytes b = goodFile();
       std::fill(b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2 + 4000), 0);
       return b;
     }, Outcome::PlaysToTheEnd, true, 10},
};

class DamagedFile : public testing::TestWithParam<DamageRow> {};

TEST(DamagedFileKinds, FoldersPipesAndDevicesDoNotOpen) {
  const TempFolder scratch("engine-kinds");
  const std::string folder = scratch.path();
  const std::string pipe = folder + "/pipe.mp3";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  DecoderStream stream;
  for (const std::string& path : {folder, pipe, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(stream.open(path));   // a pipe without a writer would block the open
  }
}

TEST_P(DamagedFile, FailsToOpenOrPlaysToItsEnd) {
  const DamageRow& row = GetParam();
  const TempFolder scratch(std::string("engine-") + row.name);
  const std::string path = scratch.file("song.mp3");
  if (row.make) testfiles::writeAll(path, row.make());

  DecoderStream stream;
  const bool opened = stream.open(path);
  if (row.outcome == Outcome::OpenFails) {
    EXPECT_FALSE(opened);
  } else if (row.outcome == Outcome::PlaysToTheEnd) {
    ASSERT_TRUE(opened);
  }
  if (!opened) {
    EXPECT_FALSE(stream.isOpen());
    return;
  }

  // Quarter-second blocks until the end; a broken stream must get there in bounded time.
  const std::size_t quarter = static_cast<std::size_t>(stream.bytesPerSecond()) / 4;
  Bytes block(quarter);
  Bytes firstSecond;
  int blocks = 0;
  const int limit = 4 * 600;
  while (stream.read(block.data(), quarter) != DecoderStream::kEndOfInput && blocks < limit) {
    if (blocks++ < 4) firstSecond.insert(firstSecond.end(), block.begin(), block.end());
  }
  EXPECT_LT(blocks, limit);
  if (row.soundLikeTheOriginal) {
    const auto reference = testfiles::reference("stereo44.mp3");
    EXPECT_TRUE(firstSecond == Bytes(reference.data.begin(), reference.data.begin() + static_cast<std::ptrdiff_t>(firstSecond.size())));
  }
  // The damage costs at most the damaged part: the stream goes on after it.
  EXPECT_GE(blocks, row.minBlocks);
  // Seeking anywhere in a damaged stream is safe too.
  for (int t : {0, 150, 90000, -20}) {
    stream.seek(t);
    EXPECT_EQ(stream.positionCs(), t);
    stream.read(block.data(), quarter);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<DamageRow>& row) { return std::string(row.param.name); });

}  // namespace
