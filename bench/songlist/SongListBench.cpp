// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Figures of the library scan, the song list and the tag editor, each against a baseline
// measured in the same run:
//  1. the scan of 20,000 small MP3 files in 400 folders (warm cache) against a bare walk
//     that opens each .mp3 file and reads its last 128 bytes;
//  2. the song list's data() per cell with 1,000,000 songs;
//  3. a type-ahead keystroke (find, select, scroll, repaint) with 1,000,000 songs, and a
//     find box keystroke (filter, new rows, select, repaint);
//  4. the tag editor's commit of one cell against the record write and tag write alone.
// Run: build/bench/songlist/songlist_bench [scan|list|tags] (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchGoals.h"
#include "analysis/AnalysisLookup.h"
#include "SongTree.h"
#include "LibraryBuilder.h"
#include "ui/lang/LanguagePack.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/Tags.h"
#include "library/scan/LibraryScanner.h"
#include "library/scan/ScanSession.h"
#include "windows/songlist/SongList.h"
#include "windows/songlist/SongListModel.h"
#include "windows/songlist/TagEditor.h"

namespace {

using Clock = std::chrono::steady_clock;
bench::Goals goals;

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

double medianOf(int runs, const std::function<double()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(run());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The baseline walk: every entry, folders entered, each .mp3 opened and its last 128 bytes read.
std::size_t bareWalk(const std::string& folder) {
  std::size_t files = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    if (entry->d_type == DT_DIR) {
      files += bareWalk(path);
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char tag[128];
      const off_t size = ::lseek(fd, 0, SEEK_END);
      if (size >= 128 && ::pread(fd, tag, sizeof tag, size - 128) == 128) ++files;
      ::close(fd);
    }
  }
  ::closedir(dir);
  return files;
}

void scanFigures() {
  SongTree tree;
  for (int folder = 0; folder < 400; ++folder)
    for (int song = 0; song < 50; ++song)
      tree.writeSong("Folder " + std::to_string(folder) + "/Song " + std::to_string(song) + ".mp3",
                     {"Artist " + std::to_string(folder), "Song " + std::to_string(song), "Rock", "1999"});
  const std::size_t warm = bareWalk(tree.root());
  const double bare = medianOf(5, [&] { return seconds([&] { bareWalk(tree.root()); }); });
  std::size_t found = 0;
  double commit = 0;
  const double scan = medianOf(5, [&] {
    SongTree data;
    SongDatabase db(data.path("Data"));
    db.load();
    std::vector<SongRecord> songs;
    const double t = seconds([&] { songs = LibraryScanner(db, {}).scan({tree.root()}); });
    found = songs.size();
    ScanSession session(db);
    session.addNewSongs(songs);
    commit = seconds([&] { session.commit([](ScanSession::CommitStep) {}); });
    return t;
  });
  std::printf("scan of %zu files (%zu found, warm cache): %.1f ms; bare walk: %.1f ms; ratio %.2f (goal <= 1.5)\n",
              warm, found, scan * 1e3, bare * 1e3, scan / bare);
  goals.atMost("scan of 20,000 files / bare walk", scan / bare, 1.5);
  std::printf("  commit of the 20,000 new songs (sort, indexes, files): %.1f ms\n", commit * 1e3);
}

// The analysis store as the song list reads it, made up from each song's number: nine songs
// in ten have a row (no waveform: the list reads only the numbers).
class SyntheticLookup : public AnalysisLookup {
 public:
  std::optional<SongAnalysis> find(const std::string& path) const override {
    const std::size_t digits = path.find_first_of("0123456789");
    if (digits == std::string::npos) return std::nullopt;
    const long i = std::strtol(path.c_str() + digits, nullptr, 10);
    if (i % 10 == 9) return std::nullopt;
    SongAnalysis row;
    row.path = path;
    row.analysable = true;
    row.durationS = 120 + (i * 7919) % 300;
    row.integratedLufs = -30 + static_cast<double>((i * 104729) % 220) / 10;
    if (i % 3 != 0) row.bpm = 80 + static_cast<double>((i * 31) % 800) / 10;
    return row;
  }
  void addListener(AnalysisListener*) override {}
  void removeListener(AnalysisListener*) override {}
};

// Writes Data.sdb with n records in path order (artists in a shuffled order) directly.
void writeLargeLibrary(const std::string& folder, int n) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder + "/Data.sdb", std::ios::binary | std::ios::trunc);
  const std::int32_t header[2] = {1, n};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  std::mt19937 random(7);
  for (int i = 0; i < n; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "/music/%07d.mp3", i);
    char artist[32];
    std::snprintf(artist, sizeof artist, "Artist %07u", static_cast<unsigned>(random() % 1000000));
    const SongRecord r = songRecord(artist, "A song name", "Genre", std::to_string(1950 + i % 70), path);
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
}

void listFigures() {
  SongTree data;
  const std::string folder = data.path("Data");
  constexpr int kSongs = 1000000;
  writeLargeLibrary(folder, kSongs);
  SongDatabase db(folder);
  LibraryView view(db);
  const double load = seconds([&] {
    if (db.load() == SongDatabase::LoadResult::IndexesMissing) db.rebuildIndexes();
  });
  view.setSortKey("Artist");
  std::printf("library of %d songs: load and index rebuild %.0f ms\n", db.count(), load * 1e3);

  const LanguagePack pack;
  QWidget window;
  window.resize(520, 420);
  QLineEdit box(&window);
  box.setGeometry(0, 0, 180, 21);
  QLineEdit findBox(&window);
  findBox.setGeometry(340, 0, 180, 21);
  SongList list(view, pack, &window);
  list.setGeometry(0, 22, 520, 398);
  list.attachSearchBoxes({&box, nullptr, nullptr, nullptr});
  list.attachFindBox(&findBox);
  list.waitForFindPreparation();
  window.show();
  QApplication::processEvents();

  // data() per cell, rows spread over the whole library.
  QAbstractItemModel* model = list.model();
  constexpr int kCells = 2000000;
  std::mt19937 random(11);
  std::vector<QModelIndex> cells;
  cells.reserve(4096);
  for (int i = 0; i < 4096; ++i) cells.push_back(model->index(static_cast<int>(random() % kSongs), i % 4));
  std::size_t sink = 0;
  std::vector<double> cpuPerCell;  // the thread's CPU time: what the calls cost without the waits of a busy machine
  const double perCell = medianOf(5, [&] {
    const double cpuBefore = threadCpuSeconds();
    const double wall = seconds([&] {
             for (int i = 0; i < kCells; ++i) sink += static_cast<std::size_t>(model->data(cells[i & 4095]).toString().size());
           }) / kCells;
    cpuPerCell.push_back((threadCpuSeconds() - cpuBefore) / kCells);
    return wall;
  });
  std::sort(cpuPerCell.begin(), cpuPerCell.end());
  // Baseline: the same record fields read without the model (lookup + record access).
  const double bare = medianOf(3, [&] {
    return seconds([&] {
             for (int i = 0; i < kCells; ++i) {
               const SongRecord& r = db.record(view.recordNumberAt(cells[i & 4095].row()));
               sink += r.artistText().size();
             }
           }) / kCells;
  });
  std::printf("data() per cell at %d songs: %.0f ns (goal < 1000 ns; median of 5, wall time), %.0f ns of CPU; "
              "bare lookup + record read %.0f ns\n",
              kSongs, perCell * 1e9, cpuPerCell[cpuPerCell.size() / 2] * 1e9, bare * 1e9);
  goals.below("data() per cell at 1,000,000 songs, ns", perCell * 1e9, 1000);

  // A type-ahead keystroke: text change -> find, select, scroll near the top, repaint.
  box.setFocus();
  QApplication::processEvents();
  std::vector<QString> keys;
  for (int i = 0; i < 200; ++i) keys.push_back(QStringLiteral("Artist %1").arg(random() % 1000000, 7, 10, QChar('0')).left(8 + i % 6));
  const double keystroke = medianOf(3, [&] {
    return seconds([&] {
             for (const QString& key : keys) {
               box.setText(key);
               list.viewport()->repaint();
             }
           }) / static_cast<double>(keys.size());
  });
  const double repaintOnly = medianOf(3, [&] {
    return seconds([&] {
             for (std::size_t i = 0; i < keys.size(); ++i) list.viewport()->repaint();
           }) / static_cast<double>(keys.size());
  });
  std::printf("type-ahead keystroke incl. view update at %d songs: %.2f ms (goal < 5 ms); repaint alone %.2f ms\n",
              kSongs, keystroke * 1e3, repaintOnly * 1e3);
  goals.below("type-ahead keystroke at 1,000,000 songs, ms", keystroke * 1e3, 5);

  // A find box keystroke: the words matched against every song, the rows replaced, the
  // current song selected, the list repainted; each query typed letter by letter.
  std::vector<QString> typed;
  for (const QString& query : {QStringLiteral("artist 12"), QStringLiteral("song 1999"), QStringLiteral("genre"),
                              QStringLiteral("zzqx")})
    for (qsizetype n = 1; n <= query.size(); ++n) typed.push_back(query.left(n));
  std::vector<double> findKeys;
  for (int run = 0; run < 3; ++run)
    for (const QString& text : typed) {
      findKeys.push_back(seconds([&] {
        findBox.setText(text);
        list.viewport()->repaint();
      }));
    }
  findBox.clear();
  std::sort(findKeys.begin(), findKeys.end());
  std::printf("find box keystroke incl. view update at %d songs: median %.1f ms, slowest %.1f ms (goal < 50 ms)\n",
              kSongs, findKeys[findKeys.size() / 2] * 1e3, findKeys.back() * 1e3);
  goals.below("slowest find box keystroke at 1,000,000 songs, ms", findKeys.back() * 1e3, 50);

  // A search box's focus: new sort key, new row count, the selected song found in its new row.
  const double focus = medianOf(5, [&] {
    return seconds([&] {
      list.searchFocused(1);
      list.searchFocused(0);
      list.viewport()->repaint();
    }) / 2;
  });
  std::printf("search box focus (new order, selected song kept selected) at %d songs: %.1f ms\n", kSongs, focus * 1e3);

  // Another window makes a song current (the mixer's next song, key "Path"): the list
  // selects its row and scrolls to it once that command is over.
  view.setSortKey("Path");
  QApplication::processEvents();
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) paths.emplace_back(db.record(static_cast<int>(random() % kSongs)).pathText());
  const double follow = medianOf(3, [&] {
    return seconds([&] {
             for (const std::string& path : paths) {
               view.selectByPath(path);
               QApplication::processEvents();
               list.viewport()->repaint();
             }
           }) / static_cast<double>(paths.size());
  });
  std::printf("song made current by another window, followed incl. view update at %d songs: %.2f ms; "
              "repaint alone %.2f ms\n",
              kSongs, follow * 1e3, repaintOnly * 1e3);

  // A press on an analysis column's header: the first reads every song's row (the lookups)
  // and sorts; a press on another one sorts the values already read.
  SyntheticLookup lookup;
  const double lookups = seconds([&] {
    for (int r = 0; r < kSongs; ++r) sink += lookup.find(std::string(db.record(r).pathText())).has_value();
  });
  list.setAnalysisLookup(&lookup);
  list.setAnalysisColumnShown(AnalysisColumn::Loudness, true);
  const double firstPress = seconds([&] {
    list.sortByAnalysisColumn(AnalysisColumn::Loudness);
    while (list.sortPending()) QApplication::processEvents();  // the lookups, a slice a turn
    list.viewport()->repaint();
  });
  const double againPress = medianOf(3, [&] {
    return seconds([&] {
      list.sortByAnalysisColumn(AnalysisColumn::Bpm);
      list.viewport()->repaint();
    });
  });
  std::printf("analysis column's header press at %d songs: first %.0f ms (of which the lookups alone %.0f ms), "
              "again (values read) %.0f ms\n",
              kSongs, firstPress * 1e3, lookups * 1e3, againPress * 1e3);
  goals.below("analysis column's header press, values read, at 1,000,000 songs, ms", againPress * 1e3, 500);
  list.setAnalysisLookup(nullptr);
  if (sink == 42) std::puts("");
}

void tagEditorFigures() {
  SongTree music;
  SongTree data;
  SongDatabase db(data.path("Data"));
  db.load();
  std::vector<SongRecord> records;
  for (int i = 0; i < 100; ++i) {
    const std::string file = "s" + std::to_string(i) + ".mp3";
    music.writeSong(file, {"Artist", "Song", "Rock", "1999"});
    records.push_back(songRecord("Artist " + std::to_string(100 + i), "Song", "Rock", "1999", music.path(file)));
  }
  commitLibrary(db, records);
  LibraryView view(db);
  view.setSortKey("Artist");
  const LanguagePack pack;
  QWidget owner;
  owner.show();
  auto* editor = new TagEditor(db, view, pack, &owner);
  editor->open();
  QApplication::processEvents();
  QTableView* list = editor->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  constexpr int kCommits = 200;
  std::vector<double> commits;
  for (int i = 0; i < kCommits; ++i) {
    QTest::keyClick(editor->cellEditor(), Qt::Key_X);  // a change, then Tab commits it
    commits.push_back(seconds([&] { QTest::keyClick(editor->cellEditor(), Qt::Key_Tab); }));
  }
  std::sort(commits.begin(), commits.end());
  const double commit = commits[commits.size() / 2];
  const int current = view.current() < 0 ? 0 : view.current();
  SongRecord r = view.copyCurrent();
  const double direct = medianOf(kCommits, [&] {
    SongRecord::setField(r.genre, r.genre[0] == 'J' ? "Rock" : "Jazz");
    return seconds([&] {
      db.updateRecord(current, r);
      writeTag(r);
    });
  });
  std::printf("tag editor commit of one cell (Tab: record write, tag write, next cell; median): %.3f ms; "
              "updateRecord + writeTag alone %.3f ms; ratio %.2f\n",
              commit * 1e3, direct * 1e3, commit / direct);
  editor->close();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // songlist_bench [scan|list|tags]: one group of figures; all three without an argument.
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "scan") scanFigures();
  if (only.empty() || only == "list") listFigures();
  if (only.empty() || only == "tags") tagEditorFigures();
  return goals.exitCode();
}
