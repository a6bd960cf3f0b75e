// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The song analysis against decoding alone, in the same run, the sides taken in turns:
//   pool / decoding:  the analysis pool over a library (4 x threads songs, links to one
//                     4-minute file), against libmpg123 decoding the same files on as many
//                     threads (plain mpg123_read, 16-bit)                    (goal <= 1.25)
//   load / decoding:  one 4-minute song analysed as a load does (the measures beside the
//                     decoding), against libmpg123 decoding it alone           (goal <= 1.5)
// Printed beside them: the single pass on one thread (what a pool thread does per song),
// and what the UI thread spends storing the pool's rows: 3000 whole rows written one
// transaction each into a new Analysis.db (WAL checkpoints included).
// Each figure is the best of three rounds; the file is in the page cache.
//
// Usage: analysis_bench SONG.mp3
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchGoals.h"
#include "analysis/AnalysisPool.h"
#include "analysis/AnalysisStore.h"
#include "analysis/SongAnalyser.h"

namespace {

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void decodeWithMpg123(const std::string& path) {
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (handle == nullptr || mpg123_open(handle, path.c_str()) != MPG123_OK) return;
  std::vector<unsigned char> buffer(1 << 16);
  std::size_t done = 0;
  for (int result = MPG123_OK; result == MPG123_OK || result == MPG123_NEW_FORMAT;)
    result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
  mpg123_close(handle);
  mpg123_delete(handle);
}

// Every path decoded once, on `threads` threads taking the next path in turn.
void decodeAll(const std::vector<std::string>& paths, int threads) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) decodeWithMpg123(paths[i]);
    });
  for (std::thread& worker : workers) worker.join();
}

void analyseAll(const std::vector<std::string>& paths, int threads) {
  AnalysisPool pool(threads, nullptr);
  std::vector<AnalysisPool::Job> jobs;
  for (const std::string& path : paths) jobs.push_back(AnalysisPool::Job{path});
  pool.add(std::move(jobs));
  std::size_t rows = 0;
  while (rows < paths.size()) {
    rows += pool.takeResults().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Milliseconds of each write: p50, p99, max.
std::vector<double> storeWrites(const std::string& folder) {
  AnalysisStore store(folder);
  store.open(false);
  std::vector<double> ms;
  for (int i = 0; i < 3000; ++i) {
    SongAnalysis row;
    row.path = "/music/song" + std::to_string(i) + ".mp3";
    row.analysable = true;
    row.waveform.columns.assign(WaveformSummary::kColumns, WaveformSummary::Column{100, 50});
    row.tailShortTermLufs.assign(300, -12.0f);
    ms.push_back(1000 * seconds([&] { store.write({row}); }));
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: analysis_bench SONG.mp3\n");
    return 2;
  }
  mpg123_init();
  char* absolute = realpath(argv[1], nullptr);   // the links name it from another folder
  if (absolute == nullptr) return 2;
  const std::string song = absolute;
  std::free(absolute);
  const int threads = AnalysisPool::defaultThreadCount();
  char folder[] = "/tmp/mixtrel-analysis-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  std::vector<std::string> library;
  for (int i = 0; i < 4 * threads; ++i) {
    library.push_back(std::string(folder) + "/song" + std::to_string(i) + ".mp3");
    if (symlink(song.c_str(), library.back().c_str()) != 0) return 2;
  }
  decodeWithMpg123(song);   // into the page cache

  double decodeOne = 1e9, loadOne = 1e9, singleOne = 1e9, decodePool = 1e9, analysePool = 1e9;
  for (int round = 0; round < 3; ++round) {
    decodeOne = std::min(decodeOne, seconds([&] { decodeWithMpg123(song); }));
    loadOne = std::min(loadOne, seconds([&] { SongAnalyser().analyseSpread(song, threads); }));
    singleOne = std::min(singleOne, seconds([&] { SongAnalyser().analyse(song); }));
    decodePool = std::min(decodePool, seconds([&] { decodeAll(library, threads); }));
    analysePool = std::min(analysePool, seconds([&] { analyseAll(library, threads); }));
  }
  for (const std::string& path : library) unlink(path.c_str());
  const std::vector<double> writes = storeWrites(folder);
  for (const char* name : {"/Analysis.db", "/Analysis.db-wal", "/Analysis.db-shm"}) unlink((std::string(folder) + name).c_str());
  rmdir(folder);

  std::printf("one 4-minute song: decoding %.1f ms, analysed at load %.1f ms, the single pass %.1f ms (%.2f x)\n",
              1000 * decodeOne, 1000 * loadOne, 1000 * singleOne, singleOne / decodeOne);
  std::printf("library of %zu songs on %d threads: decoding %.2f s, the pool %.2f s\n", library.size(), threads,
              decodePool, analysePool);
  std::printf("storing a row on the UI thread (3000 rows, one transaction each): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
              writes[0], writes[1], writes[2]);
  bench::Goals goals;
  goals.atMost("pool / decoding on as many threads", analysePool / decodePool, 1.25);
  goals.atMost("a 4-minute song analysed at load / its decoding", loadOne / decodeOne, 1.5);
  return goals.exitCode();
}
