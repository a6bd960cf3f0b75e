// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The find box at a large library: every keystroke of a few queries typed letter by
// letter (SongFinder::positions: the words matched against every song, the rows taken in
// the sort order), on the calling thread alone, against a baseline measured in the same
// run: one plain pass that reads the four texts of every record (strnlen). Beside it, once
// per library change: the copy of the texts on the UI thread and their preparation on
// the finder's own thread.
//
//   bench_find [records]   (default 1000000)

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchGoals.h"
#include "LibraryBuilder.h"
#include "TempFolder.h"
#include "library/FindIndex.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/SongFinder.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Names as a collection holds them: many words, accents in UTF-8 and in Windows-1252.
const char* const kWords[] = {
    "Mot\xc3\xb6rhead", "Beyonc\xc3\xa9", "Sigur", "R\xc3\xb3s", "Die", "\xc3\x84rzte", "Bj\xf6rk", "Caf\xe9",
    "Tango", "Night", "Love", "Blue", "Moon", "River", "Fire", "Dream", "Heart", "Light", "Dance", "Soul",
    "Rain", "Summer", "Winter", "Road", "Star", "City", "Dark", "Gold", "Wild", "Sweet", "Time", "Home",
    "Song", "Golden", "Velvet", "Electric", "Silver", "Broken", "Little", "Crazy", "Lonely", "Happy",
    "Mañana", "Garçon", "Stra\xc3\x9f" "e", "L\xc3\xa9gende", "Ni\xc3\xb1o", "Fl\xc3\xbbte", "J\xc3\xa4ger", "S\xc3\xa1ngwa",
};
const char* const kGenres[] = {"Rock", "Pop", "Jazz", "Metal", "Techno", "House", "Soul", "Funk", "Punk", "Folk",
                               "Blues", "Reggae", "Ska", "Dub", "Latin", "Disco", "Trance", "Ambient", "Hip-Hop", "Other"};

std::string words(std::mt19937& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += kWords[random() % std::size(kWords)];
  }
  return text.substr(0, 30);
}

std::vector<SongRecord> makeRecords(int n) {
  std::mt19937 random(5);
  std::vector<SongRecord> records;
  records.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "/music/%04d/%07d.mp3", i / 1000, i);
    const std::string artist = words(random, 1 + static_cast<int>(random() % 2)) + " " + std::to_string(random() % 5000);
    records.push_back(songRecord(artist, words(random, 1 + static_cast<int>(random() % 3)),
                                 kGenres[random() % std::size(kGenres)], std::to_string(1950 + random() % 71), path));
  }
  return records;
}

// Each query typed letter by letter: every prefix is one keystroke.
const char* const kQueries[] = {"motorhead", "sigur ros", "beyonce 2008", "e", "love dream", "strasse",
                                "zzqx", "jazz 1975 blue", "a"};

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
  bench::Goals goals;
  TempFolder folder("find-bench");
  SongDatabase db(folder.file("Data"));
  if (!commitLibrary(db, makeRecords(n))) {
    std::fprintf(stderr, "cannot write the library: %s\n", db.lastError().c_str());
    return 1;
  }
  LibraryView view(db);
  view.setSortKey("Artist");
  std::printf("library of %d songs\n", db.count());

  // Once per change: the copy on the UI thread, the preparation on the finder's thread.
  FindTexts texts;
  const double copy = seconds([&] { texts = copyFindTexts(db); });
  FindIndex index;
  const double prepare = seconds([&] { index = FindIndex::prepare(texts); });
  std::printf("per library change: copy of the texts %.1f ms (UI thread, %.1f MB), preparation %.0f ms "
              "(the finder's idle thread)\n",
              copy * 1e3, static_cast<double>(texts.count * FindTexts::kStride) / 1e6, prepare * 1e3);
  SongFinder finder;
  finder.libraryChanged(db);
  finder.waitForPreparation();

  // Baseline: one plain pass over the four texts of every record.
  std::size_t sink = 0;
  double baseline = 1e9;
  for (int run = 0; run < 5; ++run)
    baseline = std::min(baseline, seconds([&] {
                          for (int r = 0; r < db.count(); ++r) {
                            const SongRecord& record = db.record(r);
                            sink += strnlen(record.artist, sizeof record.artist) +
                                    strnlen(record.songname, sizeof record.songname) +
                                    strnlen(record.genre, sizeof record.genre) + strnlen(record.year, sizeof record.year);
                          }
                        }));

  std::vector<double> wall;
  std::vector<double> cpu;
  for (const char* query : kQueries) {
    const std::string typed = query;
    std::size_t shown = 0;
    for (std::size_t length = 1; length <= typed.size(); ++length) {
      const double cpuBefore = threadCpuSeconds();
      wall.push_back(seconds([&] { shown = finder.positions(view, typed.substr(0, length)).size(); }));
      cpu.push_back(threadCpuSeconds() - cpuBefore);
    }
    std::printf("  \"%s\": %zu songs\n", query, shown);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  const double median = wall[wall.size() / 2];
  const double slowest = wall.back();
  std::printf("find keystroke at %d songs (%zu keystrokes, one thread): median %.1f ms, slowest %.1f ms "
              "(CPU: median %.1f ms, slowest %.1f ms); baseline pass over the texts %.1f ms\n",
              db.count(), wall.size(), median * 1e3, slowest * 1e3, cpu[cpu.size() / 2] * 1e3, cpu.back() * 1e3,
              baseline * 1e3);
  if (n >= 1000000) goals.below("slowest find keystroke at 1,000,000 songs, ms", slowest * 1e3, 50);
  goals.atMost("slowest find keystroke / one pass over the texts", slowest / baseline, 6.0);
  goals.atMost("median find keystroke / one pass over the texts", median / baseline, 3.0);
  if (sink == 42) std::puts("");
  return goals.exitCode();
}
