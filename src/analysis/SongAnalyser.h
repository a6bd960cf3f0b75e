// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SongAnalyser: one song file, decoded once (DecoderStream: libmpg123, the same sound a
// deck plays) and handed block by block to every measure of SongMeasures.h; the row they
// fill together.
//
// A file that does not open or decode gives a row with analysable false (the song then
// plays at unity gain). A file's size and mtime are taken before it is decoded, so a file
// changed meanwhile is seen as changed at the next check.
//
// Threads: one thread at a time per analyser (each pool thread has its own; a load has
// its own). `cancel` may be set from any thread: analyse() then returns none within one
// block (about 100 ms of the song, well under a millisecond of work). analyseSpread()
// starts helper threads of its own and joins them before it returns.
// Memory: the measures' buffers (well under a megabyte) and two blocks, kept between songs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SongAnalysis.h"
#include "analysis/SongMeasure.h"

struct FileStamp {
  std::int64_t size = -1;    // -1: the file is missing or no regular file
  std::int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The size and modification time of the file at `path`; size -1 when there is none.
FileStamp stampOf(const std::string& path);

class SongAnalyser {
 public:
  static constexpr std::size_t kBlockFrames = 4096;

  SongAnalyser();   // with makeSongMeasures()
  explicit SongAnalyser(std::vector<std::unique_ptr<SongMeasure>> measures);

  // The row for the file at `path` (the row's path is `path`); none when cancelled.
  std::optional<SongAnalysis> analyse(const std::string& path, const std::atomic<bool>* cancel = nullptr);
  // The same row, sooner, for a load the user waits for: the calling thread decodes while
  // `helpers` threads run the measures beside it (each its share of the list, in order,
  // every block), through a ring of kRingBlocks slots of kSlotBlocks blocks. helpers < 1: analyse().
  static constexpr std::size_t kRingBlocks = 8;
  static constexpr std::size_t kSlotBlocks = 8;   // decoded blocks a ring slot holds
  SongAnalysis analyseSpread(const std::string& path, int helpers);

 private:
  struct Opened;
  bool begin(const std::string& path, SongAnalysis& row, Opened& opened);
  void finish(SongAnalysis& row, std::int64_t frames, int rate);

  std::vector<std::unique_ptr<SongMeasure>> measures_;
  std::vector<std::int16_t> pcm_;
  std::vector<float> floats_;
};
