// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Library benchmarks: each figure is measured next to a plain baseline in the same run,
// and the ratio is what counts (the goals are in the printout).
//
//   bench_library [records...]   (default: 100000 1000000)
//
// For every library size: load() against a plain read of the same five files; the index
// rebuild in memory (fillIndexes + sortIndexes) against four sorts whose comparison
// upper-cases both texts every time; rewriteFiles() against one plain write and one flush
// per file of the same bytes; and one find per keystroke while a name is typed.

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchFiles.h"
#include "BenchGoals.h"
#include "library/IndexEntry.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/TextOrder.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const kFiles[] = {"Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx"};

// Best of a few runs, in seconds.
double best(int runs, const std::function<void()>& work) {
  double fastest = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return fastest;
}

std::string word(std::mt19937& random, int minLength, int maxLength) {
  static const char* const syllables[] = {"ka", "lo", "mi", "ra", "ne", "so", "tu", "vi", "be", "da", "ch", "qu"};
  std::string w;
  const int n = minLength + static_cast<int>(random() % static_cast<unsigned>(maxLength - minLength + 1));
  while (static_cast<int>(w.size()) < n) w += syllables[random() % 12];
  if (random() % 3 == 0) w[0] = static_cast<char>(w[0] - 32);
  return w;
}

// A library like a DJ's: a few thousand artists, albums in folders, shared path prefixes.
std::vector<SongRecord> generate(std::size_t count) {
  std::mt19937 random(12345);
  std::vector<std::string> artists(5000);
  for (auto& a : artists) a = word(random, 4, 10) + (random() % 2 ? " " + word(random, 3, 9) : "");
  const char* const genres[] = {"Pop", "Rock", "House", "Techno", "Jazz", "Soul", "Funk", "Disco", "Trance", "", "Hip-Hop", "Electro"};
  std::vector<SongRecord> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    SongRecord& r = records[i];
    const std::string& artist = artists[random() % artists.size()];
    const std::string title = word(random, 4, 12) + " " + word(random, 2, 14);
    SongRecord::setField(r.artist, artist);
    SongRecord::setField(r.songname, title);
    SongRecord::setField(r.genre, genres[random() % 12]);
    SongRecord::setField(r.year, random() % 10 == 0 ? std::string() : std::to_string(1950 + random() % 76));
    SongRecord::setField(r.path, "/home/dj/Music/" + artist + "/" + word(random, 4, 10) + "/" +
                                     std::to_string(i % 20) + " - " + title + ".mp3");
  }
  return records;
}

// Best of a few runs of two pieces of work taken in turns, so that a moment when another
// program loads the disk or the memory bus touches both figures alike.
std::pair<double, double> bestInTurns(int runs, const std::function<void()>& ours,
                                      const std::function<void()>& baseline) {
  std::pair<double, double> fastest{1e300, 1e300};
  for (int i = 0; i < runs; ++i) {
    fastest.first = std::min(fastest.first, best(1, ours));
    fastest.second = std::min(fastest.second, best(1, baseline));
  }
  return fastest;
}

void readWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(size)) {
    const ssize_t got = ::pread(fd, buffer.get() + done, static_cast<std::size_t>(size) - done, static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
}

// The straightforward sort: every comparison copies both texts, upper-cases them and
// compares the copies.
template <class Entries>
void naiveSort(Entries& entries) {
  using Entry = typename Entries::value_type;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    char ua[Entry::textWidth + 1] = {};
    char ub[Entry::textWidth + 1] = {};
    for (std::size_t i = 0; i < Entry::textWidth && a.text[i]; ++i)
      ua[i] = static_cast<char>(foldAscii(static_cast<unsigned char>(a.text[i])));
    for (std::size_t i = 0; i < Entry::textWidth && b.text[i]; ++i)
      ub[i] = static_cast<char>(foldAscii(static_cast<unsigned char>(b.text[i])));
    return std::memcmp(ua, ub, Entry::textWidth) < 0;
  });
}

bench::Goals goals;

// Prints a figure beside its baseline and checks the goal "ratio <= limit".
void report(const char* what, double ours, double baseline, double limit) {
  std::printf("  %-34s %10.3f ms   baseline %10.3f ms   ratio %5.2f   (goal <= %.2f)\n", what, ours * 1e3,
              baseline * 1e3, ours / baseline, limit);
  goals.atMost(std::string(what) + " / baseline", ours / baseline, limit);
}

void runSize(std::size_t count, const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::printf("%zu records\n", count);
  {
    SongDatabase db(folder.string());
    db.load();
    for (const SongRecord& r : generate(count)) db.addToWorkingList(r);
    db.commitWorkingList();
    db.sortIndexes();
    if (!db.rewriteFiles()) std::printf("  write failed: %s\n", db.lastError().c_str());
  }
  const int runs = count > 200000 ? 3 : 5;

  // load() against a plain read of the five files.
  const auto [load, plainRead] = bestInTurns(
      runs,
      [&] {
        SongDatabase db(folder.string());
        if (db.load() != SongDatabase::LoadResult::Loaded) std::printf("  indexes not loaded\n");
      },
      [&] {
        for (const char* name : kFiles) readWhole((folder / name).string());
      });
  report("load", load, plainRead, 1.5);

  SongDatabase db(folder.string());
  db.load();

  // The four sorts of a rebuild, in memory, against the upper-casing comparison.
  const double rebuild = best(runs, [&] {
    db.fillIndexes();
    db.sortIndexes();
  });
  db.fillIndexes();
  auto artists = db.artistIndex().entries();
  auto songnames = db.songnameIndex().entries();
  auto genres = db.genreIndex().entries();
  auto years = db.yearIndex().entries();
  const double naive = best(1, [&] {
    naiveSort(artists);
    naiveSort(songnames);
    naiveSort(genres);
    naiveSort(years);
  });
  db.sortIndexes();
  // The rebuild also refills the indexes from the records, which the baseline does not.
  report("rebuild indexes (in memory)", rebuild, naive, 0.33);

  // rewriteFiles() against one write and one flush per file of the same bytes.
  std::vector<std::string> bytes;
  for (const char* name : kFiles) bytes.push_back(bench::fileBytes((folder / name).string()));
  const std::filesystem::path plainFolder = folder / "plain";
  std::filesystem::create_directories(plainFolder);
  const auto [rewrite, plainWrite] = bestInTurns(
      runs,
      [&] {
        if (!db.rewriteFiles()) std::printf("  write failed: %s\n", db.lastError().c_str());
      },
      [&] {
        for (std::size_t i = 0; i < bytes.size(); ++i) bench::writeAndFlush((plainFolder / kFiles[i]).string(), bytes[i]);
      });
  report("rewriteFiles", rewrite, plainWrite, 1.5);

  // One find per keystroke: an artist's name typed letter by letter, for many names.
  std::vector<std::string> typed;
  for (std::size_t i = 0; i < 2000; ++i) {
    const std::string name(db.record(static_cast<int>((i * 7919) % count)).artistText());
    for (std::size_t k = 1; k <= name.size(); ++k) typed.push_back(name.substr(0, k));
  }
  LibraryView view(db);
  view.setSortKey("Artist");
  const double finds = best(runs, [&] {
    for (const std::string& key : typed) view.findArtist(key);
  });
  std::printf("  %-34s %10.3f us per keystroke   (goal < 2 us at 1,000,000)\n", "find per keystroke",
              finds / static_cast<double>(typed.size()) * 1e6);
  goals.below("find per keystroke, us", finds / static_cast<double>(typed.size()) * 1e6, 2.0);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  // Large blocks always come fresh from the system, so that neither a measured figure nor
  // its baseline reuses memory another one has already touched.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {100000, 1000000};
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder =
      std::filesystem::path(tmp ? tmp : "/tmp") / ("mixtrel-bench-library-" + std::to_string(::getpid()));
  for (const std::size_t count : sizes) runSize(count, folder);
  return goals.exitCode();
}
