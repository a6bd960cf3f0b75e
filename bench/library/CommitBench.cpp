// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The scan commit, as the scan dialog runs it (ScanSession::commit: the working list into
// the records, the four index sorts, the five files written and flushed, the renames),
// against one plain write and one flush per file of the same five files, one after the
// other; the two taken in turns, best of a few runs.
//
//   bench_commit [records...]   (default: 100000 1000000)
//
// Two cases per size: a first scan (an empty library, every song new) and a rescan that
// finds nothing new (every song committed before, kept).

#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "library/SongDatabase.h"
#include "library/scan/ScanSession.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
const char* const kFiles[] = {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"};

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Songs of a few hundred artists in album folders: texts of every length, many repeats.
std::vector<SongRecord> songs(std::size_t count) {
  std::mt19937 random(4711);
  auto text = [&random](std::size_t length) {
    std::string t;
    while (t.size() < length) t += static_cast<char>((random() % 3 == 0 ? 'A' : 'a') + random() % 26);
    return t;
  };
  std::vector<std::string> artists(700);
  for (std::string& a : artists) a = text(3 + random() % 20);
  std::vector<SongRecord> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    SongRecord& r = records[i];
    const std::string& artist = artists[random() % artists.size()];
    const std::string title = text(2 + random() % 28);
    SongRecord::setField(r.artist, artist);
    SongRecord::setField(r.songname, title);
    SongRecord::setField(r.genre, text(random() % 8));
    SongRecord::setField(r.year, std::to_string(1960 + random() % 66));
    SongRecord::setField(r.path, "/music/" + artist + "/" + text(5) + "/" + title + "-" + std::to_string(i) + ".mp3");
  }
  return records;
}

// One commit as the scan dialog makes it: the session's working list plus `added`.
double commitOnce(const fs::path& folder, const std::vector<SongRecord>& added) {
  SongDatabase db(folder.string());
  db.load();
  ScanSession session(db);
  session.addNewSongs(added);
  bool written = false;
  std::vector<Clock::time_point> steps;
  const double took = seconds([&] {
    written = session.commit([&steps](ScanSession::CommitStep) { steps.push_back(Clock::now()); }) ==
              ScanSession::CommitResult::Written;
  });
  if (!written) std::printf("  commit failed: %s\n", db.lastError().c_str());
  if (std::getenv("BENCH_STEPS") != nullptr) {
    steps.push_back(Clock::now());
    for (std::size_t i = 1; i < steps.size(); ++i)
      std::printf("    step %zu: %.1f ms\n", i - 1, std::chrono::duration<double>(steps[i] - steps[i - 1]).count() * 1e3);
  }
  return took;
}

void report(const char* what, double ours, double baseline) {
  std::printf("  %-28s %9.1f ms   plain writes %9.1f ms   ratio %5.2f\n", what, ours * 1e3, baseline * 1e3,
              ours / baseline);
}

void runSize(std::size_t count, const fs::path& folder) {
  std::printf("%zu songs\n", count);
  const std::vector<SongRecord> all = songs(count);
  const int runs = count > 200000 ? 3 : 5;
  const fs::path plain = folder / "plain";
  double firstScan = 1e300, rescan = 1e300, baseline = 1e300;
  long peakKb = 0;
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(folder);
    fs::create_directories(plain);
    firstScan = std::min(firstScan, commitOnce(folder, all));
    std::vector<std::string> bytes;
    for (const char* name : kFiles) bytes.push_back(bench::fileBytes((folder / name).string()));
    baseline = std::min(baseline, seconds([&] {
                          for (std::size_t i = 0; i < bytes.size(); ++i) bench::writeAndFlush((plain / kFiles[i]).string(), bytes[i]);
                        }));
    rescan = std::min(rescan, commitOnce(folder, {}));
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  report("first scan (all new)", firstScan, baseline);
  report("rescan (nothing new)", rescan, baseline);
  std::printf("  peak resident so far %ld MB\n", peakKb / 1024);
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);  // large blocks come fresh from the system
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {100000, 1000000};
  const char* tmp = std::getenv("TMPDIR");
  const fs::path folder = fs::path(tmp ? tmp : "/tmp") / ("mixtrel-bench-commit-" + std::to_string(::getpid()));
  for (const std::size_t count : sizes) runSize(count, folder);
  return 0;
}
