// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Four decks playing on one device of the null backend (consumed in real time) while every
// core is kept busy. Measures, for the run's length:
//  - the deck timer's period: the time between two steps of each deck;
//  - underruns: a step that comes after the play cursor has already come back to the half
//    it needed refilled (from the cursor's movement between two steps);
//  - UI-thread stalls: how late a 5 ms UI timer fires, first with the four decks loaded
//    but paused (baseline), then with them playing (the same busy cores in both), and how
//    long each deck update (a tick of the decks' refresh tick: the wake-up of its
//    descriptor or its frame timer, and the refreshes it runs) holds the UI thread.
// Usage: bench_deck [--seconds N] [--analysis] (default 300 s of playing, plus N/5 of
// baseline). --analysis: the cores are kept busy by the song-analysis pool instead (every
// analysis thread at idle priority, analysing one song after another), and the pool's
// memory per thread is reported.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchGoals.h"
#include "analysis/AnalysisPool.h"
#include "ui/lang/LanguagePack.h"
#include "audio/sound/SoundBuffer.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "deck/DeckController.h"
#include "deck/EnginePlayback.h"
#include "windows/deck/DeckRefreshTick.h"
#include "windows/deck/PlayerWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// The engine of one deck, with each step timed and the play cursor watched.
class WatchedPlayback : public EnginePlayback {
 public:
  using EnginePlayback::EnginePlayback;

  int step() override {
    const auto now = Clock::now();
    SoundBuffer* buffer = engine().playBuffer(0);
    const std::uint32_t cursor = buffer ? buffer->currentPosition() : 0;
    record(now, cursor);
    return EnginePlayback::step();
  }
  void play() override {
    first_ = true;  // a new run of periods: no interval to the last step before the pause
    EnginePlayback::play();
  }

  // Filled on the timer thread, read after the timer has stopped.
  std::vector<double> periodsMs;
  int underruns = 0;
  double leastMarginMs = 1e9;

 private:
  void record(Clock::time_point now, std::uint32_t cursor) {
    const std::uint32_t block = engine().blockBytes();
    const std::uint32_t size = 2 * block;
    if (!first_ && block > 0) {
      periodsMs.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
      const std::uint32_t moved = (cursor + size - lastCursor_) % size;
      // From where the cursor was, the refill of the half it left is due before it comes
      // back to that half: 2 * block - (offset in its half) bytes later.
      const std::uint32_t due = 2 * block - lastCursor_ % block;
      const double bytesPerMs = engine().format().avgBytesPerSec / 1000.0;
      leastMarginMs = std::min(leastMarginMs, (static_cast<double>(due) - moved) / bytesPerMs);
      if (moved >= due) ++underruns;
    }
    first_ = false;
    last_ = now;
    lastCursor_ = cursor;
  }

  bool first_ = true;
  Clock::time_point last_;
  std::uint32_t lastCursor_ = 0;
};

struct Stalls {
  std::vector<double> lateMs;
};

// Times every deck update on the UI thread: the wake-up of the decks' refresh tick (its
// descriptor's notifier after a period's news, or its frame timer) and the refreshes it runs.
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const bool wake = event->type() == QEvent::SockAct || event->type() == QEvent::Timer;
    if (!measuring || !wake || !qobject_cast<DeckRefreshTick*>(receiver->parent()))
      return QApplication::notify(receiver, event);
    const auto start = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    deckUpdatesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return result;
  }
  bool measuring = false;
  std::vector<double> deckUpdatesMs;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1)))];
}

// Runs the event loop for `seconds`, measuring how late a 5 ms timer fires.
Stalls measureUi(double seconds) {
  Stalls stalls;
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    stalls.lateMs.push_back(std::max(0.0, (now - last) / 1e6 - 5.0));
    last = now;
  });
  tick.start();
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  return stalls;
}

void report(const char* what, const Stalls& s) {
  const auto over = std::count_if(s.lateMs.begin(), s.lateMs.end(), [](double v) { return v > 16.0; });
  std::printf("%-9s UI timer late: p50 %.2f ms, p99 %.2f ms, max %.2f ms, over 16 ms: %ld of %zu\n", what,
              percentile(s.lateMs, 0.5), percentile(s.lateMs, 0.99),
              s.lateMs.empty() ? 0.0 : *std::max_element(s.lateMs.begin(), s.lateMs.end()),
              static_cast<long>(over), s.lateMs.size());
}

// The process's resident memory, kB (VmRSS of /proc/self/status).
long residentKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
  std::fclose(status);
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  TimingApplication app(argc, argv);
  double seconds = 300;
  bool analysis = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--analysis") == 0) analysis = true;
  }

  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("song.mp3"));
  const QString wav = dir.filePath(QStringLiteral("song.wav"));
  if (QProcess::execute(QStringLiteral("sox"), {"-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "40",
                                                "sine", "440", "gain", "-6"}) != 0 ||
      QProcess::execute(QStringLiteral("lame"), {"--quiet", "-b", "192", wav, song}) != 0) {
    std::fprintf(stderr, "bench_deck: sox and lame are needed to make the song\n");
    return 2;
  }

  auto sound = SoundSystem::create("null");
  auto device = sound->open("");
  LanguagePack pack;
  std::vector<std::unique_ptr<PlayerWindow>> decks;
  std::vector<WatchedPlayback*> watched;
  for (int i = 0; i < 4; ++i) {
    auto playback = std::make_unique<WatchedPlayback>(device.get(), nullptr);
    watched.push_back(playback.get());
    auto deck = std::make_unique<PlayerWindow>(pack);
    deck->create(nullptr, std::move(playback), false, 260 * i, 0, 250, 300,
                 QStringLiteral("Player 0%1").arg(i), PlayerWindow::Start{});
    deck->loadDroppedFile(song);
    decks.push_back(std::move(deck));
  }

  // Every core busy: burners, or the analysis pool analysing copies of a 60 s song.
  std::atomic<bool> busy{true};
  std::vector<std::thread> burners;
  std::unique_ptr<AnalysisPool> pool;
  std::vector<std::string> copies;
  QTimer requeue;
  const long rssBefore = residentKb();
  long rssMost = rssBefore;
  if (analysis) {
    const QString noise = dir.filePath(QStringLiteral("noise.wav"));
    const QString long60 = dir.filePath(QStringLiteral("noise.mp3"));
    QProcess::execute(QStringLiteral("sox"), {"-q", "-n", "-r", "44100", "-c", "2", "-b", "16", noise, "synth", "60",
                                              "pinknoise", "gain", "-10"});
    QProcess::execute(QStringLiteral("lame"), {"--quiet", "-b", "192", noise, long60});
    for (int i = 0; i < 400; ++i) {
      copies.push_back(dir.filePath(QStringLiteral("copy%1.mp3").arg(i)).toStdString());
      QFile::link(long60, QString::fromStdString(copies.back()));
    }
    pool = std::make_unique<AnalysisPool>(AnalysisPool::defaultThreadCount(), nullptr);
    const auto queueAll = [&] {
      std::vector<AnalysisPool::Job> jobs;
      for (const std::string& path : copies) jobs.push_back(AnalysisPool::Job{path});
      pool->add(std::move(jobs));
    };
    queueAll();
    QObject::connect(&requeue, &QTimer::timeout, [&, queueAll] {
      pool->takeResults();
      rssMost = std::max(rssMost, residentKb());
      if (!pool->progress().busy()) queueAll();
    });
    requeue.start(250);
  } else {
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
      burners.emplace_back([&busy] {
        volatile unsigned long x = 0;
        while (busy.load(std::memory_order_relaxed)) x = x + 1;
      });
  }

  const Stalls baseline = measureUi(std::max(2.0, seconds / 5));
  for (auto& deck : decks) deck->onPlay();
  // A deck whose song ended starts it again, so all four play for the whole run.
  QTimer restart;
  QObject::connect(&restart, &QTimer::timeout, [&] {
    for (auto& deck : decks)
      if (deck->state() == DeckState::Ended) deck->onPlay();
  });
  restart.start(200);
  app.measuring = true;
  const Stalls playing = measureUi(seconds);
  app.measuring = false;
  restart.stop();
  for (auto& deck : decks) deck->onCue();  // stops each timer: the figures are now stable
  busy = false;
  for (auto& t : burners) t.join();
  requeue.stop();
  int analysed = 0;
  if (pool) {
    analysed = pool->progress().done;
    pool->stop();
  }

  std::vector<double> periods;
  int underruns = 0;
  double leastMargin = 1e9;
  for (WatchedPlayback* w : watched) {
    periods.insert(periods.end(), w->periodsMs.begin(), w->periodsMs.end());
    underruns += w->underruns;
    leastMargin = std::min(leastMargin, w->leastMarginMs);
  }
  const auto within = std::count_if(periods.begin(), periods.end(), [](double p) { return p >= 80 && p <= 120; });
  const auto over250 = std::count_if(periods.begin(), periods.end(), [](double p) { return p > 250; });
  if (analysis) {
    std::printf("run: 4 decks, %.0f s playing, %d analysis threads (idle priority), %d songs of 60 s analysed "
                "in the last round\n",
                seconds, AnalysisPool::defaultThreadCount(), analysed);
    std::printf("analysis pool memory: %.1f MB resident at most, %.2f MB per thread\n", (rssMost - rssBefore) / 1024.0,
                (rssMost - rssBefore) / 1024.0 / AnalysisPool::defaultThreadCount());
  } else {
    std::printf("run: 4 decks, %.0f s playing, %u busy threads\n", seconds, std::thread::hardware_concurrency());
  }
  std::printf("deck timer periods: %zu, within 100+-20 ms: %.2f %%, over 250 ms: %ld, p50 %.1f ms, p99 %.1f ms, "
              "max %.1f ms\n",
              periods.size(), periods.empty() ? 0.0 : 100.0 * within / periods.size(), static_cast<long>(over250),
              percentile(periods, 0.5), percentile(periods, 0.99),
              periods.empty() ? 0.0 : *std::max_element(periods.begin(), periods.end()));
  std::printf("underruns: %d, least margin before a refill was due: %.1f ms\n", underruns, leastMargin);
  report("baseline", baseline);
  report("playing", playing);
  const double base99 = std::max(0.01, percentile(baseline.lateMs, 0.99));
  std::printf("UI p99 lateness ratio playing/baseline: %.2f\n", percentile(playing.lateMs, 0.99) / base99);
  const auto& updates = app.deckUpdatesMs;
  const auto slowUpdates = std::count_if(updates.begin(), updates.end(), [](double v) { return v > 16.0; });
  std::printf("deck updates on the UI thread: %zu, p50 %.3f ms, p99 %.3f ms, max %.3f ms, over 16 ms: %ld\n",
              updates.size(), percentile(updates, 0.5), percentile(updates, 0.99),
              updates.empty() ? 0.0 : *std::max_element(updates.begin(), updates.end()),
              static_cast<long>(slowUpdates));
  decks.clear();
  bench::Goals goals;
  if (!goals.holds("the decks' timers stepped", !periods.empty())) return 2;
  goals.atLeast("deck timer periods within 100 +- 20 ms, %", 100.0 * within / periods.size(), 99.0);
  goals.atMost("deck timer periods over 250 ms", static_cast<double>(over250), 0);
  goals.atMost("underruns", underruns, 0);
  // No update seen means the measurement lost its hook, not that the decks cost nothing.
  goals.holds("deck updates were seen on the UI thread", !updates.empty());
  goals.atMost("deck updates holding the UI thread over 16 ms", static_cast<double>(slowUpdates), 0);
  return goals.exitCode();
}
