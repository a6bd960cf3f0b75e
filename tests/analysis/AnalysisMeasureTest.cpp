// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The analysis pass over real MP3 files: loudness and true peak as ffmpeg's independent
// meter finds them (through the store, as the decks read them), the sound span after the
// high-pass, the end of a fade-out, the waveform and files that do not decode.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "AnalysisFixtures.h"
#include "TempFolder.h"
#include "analysis/AnalysisStore.h"
#include "analysis/SongAnalyser.h"

using analysisfixtures::ffmpegMeter;
using analysisfixtures::fixture;

namespace {

SongAnalysis analysed(const std::string& name) {
  SongAnalyser analyser;
  return *analyser.analyse(fixture(name));
}

}  // namespace

TEST(AnalysisMeasure, StoredLoudnessAndTruePeakAgreeWithFfmpegsMeter) {
  struct Case {
    const char* name;
    bool mono;
  };
  const Case cases[] = {{"pink19.mp3", false},    {"pink12.mp3", false},     {"pink7.mp3", false},
                        {"pink3.mp3", false},     {"tone_quiet.mp3", false}, {"tone_loud.mp3", false},
                        {"music_loud.mp3", false}, {"fade.mp3", false},      {"peaky.mp3", false},
                        {"mono.mp3", true}};
  TempFolder folder("analysis-meter");
  AnalysisStore store(folder.path());
  ASSERT_EQ(store.open(false), AnalysisStore::Opening::Created);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store.write({analysed(c.name)}));
    const std::optional<SongAnalysis> row = store.readRow(fixture(c.name));
    ASSERT_TRUE(row);
    const auto meter = ffmpegMeter(fixture(c.name), c.mono);
    ASSERT_TRUE(meter) << "ffmpeg's ebur128 filter gave nothing";
    EXPECT_TRUE(row->analysable);
    EXPECT_NEAR(row->integratedLufs, meter->integratedLufs, 0.1);
    EXPECT_NEAR(row->truePeakDbtp, meter->truePeakDbtp, 0.2);
  }
}

TEST(AnalysisMeasure, LengthAndLoudnessRangeOfASteadySong) {
  const SongAnalysis row = analysed("pink12.mp3");
  EXPECT_NEAR(row.durationS, 20.0, 0.05);
  EXPECT_LT(row.loudnessRangeLu, 1.0);   // steady noise has almost no range
  EXPECT_EQ(row.size, static_cast<std::int64_t>(TempFolder::readFile(fixture("pink12.mp3")).size()));
}

// 3 s of 20 Hz rumble at -45 dBFS on either side of 10 s of sound: above -60 dBFS, but
// not after the 80 Hz high-pass.
TEST(AnalysisMeasure, SoundSpanPassesOverRumble) {
  const SongAnalysis row = analysed("rumble.mp3");
  EXPECT_NEAR(row.soundStartS, 3.0, 0.06);
  EXPECT_NEAR(row.soundEndS, 13.0, 0.06);
  EXPECT_NEAR(row.durationS, 16.0, 0.06);
}

TEST(AnalysisMeasure, AFadeOutEndsWhereItHasFallenForGoodAndAHardEndingHasNone) {
  const SongAnalysis fade = analysed("fade.mp3");   // 30 s of sound, a 5 s fall, a quiet tail
  ASSERT_TRUE(fade.fadeEndS);
  EXPECT_GT(*fade.fadeEndS, 33.0);
  EXPECT_LT(*fade.fadeEndS, 39.0);
  EXPECT_GT(fade.soundEndS, 46.0);                    // the tail's last sound comes much later
  EXPECT_EQ(fade.tailShortTermLufs.size(), 300u);     // 30 s every 100 ms
  EXPECT_NEAR(fade.tailStartS, 20.0, 0.11);

  const SongAnalysis hard = analysed("hard.mp3");
  EXPECT_FALSE(hard.fadeEndS);
}

TEST(AnalysisMeasure, TheWaveformFollowsTheSongsShape) {
  const SongAnalysis row = analysed("fade.mp3");
  const auto& columns = row.waveform.columns;
  ASSERT_EQ(columns.size(), static_cast<std::size_t>(WaveformSummary::kColumns));
  for (const auto& c : columns) EXPECT_GE(c.peak, c.rms);
  const auto rmsOf = [&](std::size_t from, std::size_t to) {
    return std::accumulate(columns.begin() + from, columns.begin() + to, 0,
                           [](int sum, const WaveformSummary::Column& c) { return sum + c.rms; });
  };
  const std::size_t n = columns.size();
  EXPECT_GT(rmsOf(0, n / 2), 10 * rmsOf(n - n / 20, n));   // the loud part against the fade's end
  EXPECT_GT(columns[n / 4].peak, 15);   // -12 dB noise: a column's peak well above the quiet tail's
}

// The pass's tempo measure reaches the store: a kick on every beat at 124 BPM from the
// song's start comes back as its tempo and its first beat, through the store's columns.
TEST(AnalysisMeasure, TheTempoAndFirstBeatOfABeatReachTheStore) {
  TempFolder folder("analysis-tempo");
  AnalysisStore store(folder.path());
  ASSERT_EQ(store.open(false), AnalysisStore::Opening::Created);
  ASSERT_TRUE(store.write({analysed("beat124.mp3")}));
  const std::optional<SongAnalysis> row = store.readRow(fixture("beat124.mp3"));
  ASSERT_TRUE(row && row->bpm);
  EXPECT_NEAR(*row->bpm, 124.0, 0.05);
  const double period = 60.0 / 124.0;
  const double phase = std::fmod(row->firstBeatS, period);
  EXPECT_LT(std::min(phase, period - phase), 0.015) << row->firstBeatS;
}

TEST(AnalysisMeasure, FilesThatDoNotDecodeAreMarkedUnanalysable) {
  TempFolder folder("analysis-damaged");
  folder.write("noise.mp3", std::string(100000, '\x5a'));
  folder.write("empty.mp3", "");
  const std::string whole = TempFolder::readFile(fixture("pink12.mp3"));
  folder.write("cut.mp3", whole.substr(0, whole.size() / 2));
  SongAnalyser analyser;
  for (const char* name : {"noise.mp3", "empty.mp3", "missing.mp3"}) {
    SCOPED_TRACE(name);
    const std::optional<SongAnalysis> row = analyser.analyse(folder.file(name));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->analysable);
    EXPECT_TRUE(row->waveform.empty());
  }
  const std::optional<SongAnalysis> cut = analyser.analyse(folder.file("cut.mp3"));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->analysable);
  EXPECT_NEAR(cut->durationS, 10.0, 0.5);
}

TEST(AnalysisMeasure, ACancelledAnalysisGivesNoRow) {
  const std::atomic<bool> cancel{true};
  SongAnalyser analyser;
  EXPECT_FALSE(analyser.analyse(fixture("pink12.mp3"), &cancel));
}

// The analysis at load spreads the measures over helper threads beside the decoding: the
// row is the one the single pass gives.
TEST(AnalysisMeasure, TheSpreadAnalysisGivesTheSameRow) {
  for (const char* name : {"fade.mp3", "mono.mp3", "rumble.mp3"}) {
    SCOPED_TRACE(name);
    const SongAnalysis single = analysed(name);
    for (int helpers : {1, 2, 3, 8}) {
      SongAnalyser analyser;
      const SongAnalysis spread = analyser.analyseSpread(fixture(name), helpers);
      EXPECT_EQ(spread.durationS, single.durationS);
      EXPECT_EQ(spread.integratedLufs, single.integratedLufs);
      EXPECT_EQ(spread.truePeakDbtp, single.truePeakDbtp);
      EXPECT_EQ(spread.soundEndS, single.soundEndS);
      EXPECT_EQ(spread.fadeEndS, single.fadeEndS);
      ASSERT_EQ(spread.waveform.columns.size(), single.waveform.columns.size());
      EXPECT_TRUE(std::equal(spread.waveform.columns.begin(), spread.waveform.columns.end(),
                             single.waveform.columns.begin(), [](const auto& a, const auto& b) {
                               return a.peak == b.peak && a.rms == b.rms;
                             }));
    }
  }
  SongAnalyser analyser;
  EXPECT_FALSE(analyser.analyseSpread("/no/such/song.mp3", 3).analysable);
}

// Every file of the decoder's own tests (other layers, rates, channel counts, a rate change
// in the middle, a file cut short behind its header), damaged copies of one (a huge tag,
// junk in front, a cut in a frame, noise inside) and names that are no regular files
// (a folder, a FIFO): each gives a row, without a crash or a wait.
TEST(AnalysisMeasure, EveryKindOfFileGivesARowWithoutCrashOrHang) {
  std::vector<std::string> paths;
  if (DIR* folder = opendir(AUDIO_ENGINE_FIXTURES)) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && (name.ends_with(".mp3") || name.ends_with(".mp2")))
        paths.push_back(std::string(AUDIO_ENGINE_FIXTURES) + "/" + name);
    }
    closedir(folder);
  }
  ASSERT_GE(paths.size(), 10u);
  TempFolder damaged("analysis-kinds");
  const std::string good = TempFolder::readFile(fixture("pink12.mp3"));
  std::string noisy = good;
  for (std::size_t i = noisy.size() / 3; i < noisy.size() / 3 + 20000; ++i) noisy[i] = static_cast<char>(i * 7919);
  std::string tag = "ID3";
  tag += std::string("\x03\x00\x00", 3);
  tag += std::string("\x01\x37\x1b\x00", 4);   // a 3 MB tag (synch-safe size)
  tag += std::string(3000000, '\0');
  damaged.write("huge_tag.mp3", tag + good);
  damaged.write("junk_before.mp3", std::string(300000, '\x55') + good);
  damaged.write("cut_in_a_frame.mp3", good.substr(0, good.size() / 2 + 77));
  damaged.write("noise_inside.mp3", noisy);
  for (const char* name : {"huge_tag.mp3", "junk_before.mp3", "cut_in_a_frame.mp3", "noise_inside.mp3"})
    paths.push_back(damaged.file(name));
  ASSERT_EQ(mkdir(damaged.file("folder.mp3").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(damaged.file("pipe.mp3").c_str(), 0600), 0);
  SongAnalyser analyser;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::optional<SongAnalysis> row = analyser.analyse(path);
    ASSERT_TRUE(row);
    if (row->analysable) {
      EXPECT_GT(row->durationS, 0.0);
      EXPECT_LE(row->soundEndS, row->durationS);
      EXPECT_FALSE(row->waveform.empty());
    }
  }
  for (const char* name : {"huge_tag.mp3", "junk_before.mp3", "cut_in_a_frame.mp3", "noise_inside.mp3"})
    EXPECT_TRUE(analyser.analyse(damaged.file(name))->analysable) << name;
  for (const char* name : {"folder.mp3", "pipe.mp3"}) EXPECT_FALSE(analyser.analyse(damaged.file(name))->analysable) << name;
}
