// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// What the waveform overview costs two playing decks. Two deck windows at the standard
// size play a song each on one device of the null backend (consumed in real time) and
// take turns: without an analysis store (the position bar alone, as today) and with one
// whose rows hold a waveform summary of 4096 columns and a tempo grid (the overview, its
// beat marks and the moving position). Each turn measures, after a second to settle, the
// CPU time of the whole process (decoding, mixing, the deck timers, the UI) and of the UI
// thread alone for --seconds. Figures: the medians of the turns; goal: the process with
// waveforms at most 1.5 times without. The sound server's share, which the waveform does
// not touch, is not in either side, so the ratio is at least the ratio with it.
// Usage: bench_deck_waveform [--seconds N] [--turns T] [--size WxH] [--screenshot FILE.png]
// (--size: each deck's outer size, default the standard 250x300)
// (QT_QPA_PLATFORM as set, else offscreen; under Xvfb set xcb and DISPLAY).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchGoals.h"
#include "analysis/MapAnalysisLookup.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "deck/EnginePlayback.h"
#include "ui/lang/LanguagePack.h"
#include "windows/deck/PlayerWindow.h"

namespace {

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void runFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Turn {
  double processPercent = 0;  // of one core
  double uiPercent = 0;
};

// One turn: the decks given `lookup` (null: the bar alone), a second to settle, then the
// CPU time over `seconds`.
Turn measure(std::vector<std::unique_ptr<PlayerWindow>>& decks, AnalysisLookup* lookup, double seconds) {
  for (auto& deck : decks) deck->setAnalysisLookup(lookup);
  runFor(1.0);
  const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double ui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  QElapsedTimer wall;
  wall.start();
  runFor(seconds);
  const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  return {100.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) / elapsed,
          100.0 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ui0) / elapsed};
}

// The two decks side by side, as the user sees them.
void saveScreenshot(const std::vector<std::unique_ptr<PlayerWindow>>& decks, const QString& file) {
  const QSize size = decks.front()->size();
  QImage picture(static_cast<int>(decks.size()) * (size.width() + 10), size.height(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  for (std::size_t i = 0; i < decks.size(); ++i)
    painter.drawPixmap(static_cast<int>(i) * (size.width() + 10), 0, decks[i]->grab());
  painter.end();
  picture.save(file);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  double seconds = 20;
  int turns = 3;
  QString screenshot;
  int width = 250, height = 300;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) return 2;
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--turns") == 0) turns = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = QString::fromLocal8Bit(argv[i + 1]);
  }

  QTemporaryDir dir;
  const QString song = dir.filePath(QStringLiteral("song.mp3"));
  const QString wav = dir.filePath(QStringLiteral("song.wav"));
  if (QProcess::execute(QStringLiteral("sox"), {"-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "240",
                                                "sine", "440", "gain", "-6"}) != 0 ||
      QProcess::execute(QStringLiteral("lame"), {"--quiet", "-b", "192", wav, song}) != 0) {
    std::fprintf(stderr, "bench_deck_waveform: sox and lame are needed to make the song\n");
    return 2;
  }

  MapAnalysisLookup lookup;
  SongAnalysis row = fakeAnalysis(song.toStdString(), 240.0, 124.0);
  row.firstBeatS = 0.35;
  lookup.rows[row.path] = row;

  auto sound = SoundSystem::create("null");
  auto device = sound->open("");
  // The English words where the pack is found (the build folder as working directory, as
  // ctest runs it); without it the decks show no words and cost the same.
  const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
  std::vector<std::unique_ptr<PlayerWindow>> decks;
  for (int i = 0; i < 2; ++i) {
    auto deck = std::make_unique<PlayerWindow>(pack);
    deck->create(nullptr, std::make_unique<EnginePlayback>(device.get(), nullptr), false, (width + 10) * i, 0, width, height,
                 QStringLiteral("Player 0%1").arg(i + 1), PlayerWindow::Start{});
    deck->loadDroppedFile(song);
    deck->onPlay();
    decks.push_back(std::move(deck));
  }
  // A deck whose song ended starts it again, so both play for the whole run.
  QTimer restart;
  QObject::connect(&restart, &QTimer::timeout, [&] {
    for (auto& deck : decks)
      if (deck->state() == DeckState::Ended) deck->onPlay();
  });
  restart.start(200);

  std::vector<double> plainProcess, waveProcess, plainUi, waveUi;
  for (int t = 0; t < turns; ++t) {
    const Turn plain = measure(decks, nullptr, seconds);
    const Turn wave = measure(decks, &lookup, seconds);
    std::printf("turn %d: bar alone %.2f %% (UI %.2f %%), with waveforms %.2f %% (UI %.2f %%)\n", t + 1,
                plain.processPercent, plain.uiPercent, wave.processPercent, wave.uiPercent);
    plainProcess.push_back(plain.processPercent);
    waveProcess.push_back(wave.processPercent);
    plainUi.push_back(plain.uiPercent);
    waveUi.push_back(wave.uiPercent);
  }
  const bool shown = std::all_of(decks.begin(), decks.end(), [](const auto& d) { return d->showsWaveform(); });
  if (!screenshot.isEmpty()) saveScreenshot(decks, screenshot);
  restart.stop();
  for (auto& deck : decks) deck->onCue();
  decks.clear();

  const double plain = median(plainProcess), wave = median(waveProcess);
  std::printf("run: 2 decks of %dx%d playing, %d turns of %.0f s each side, platform %s\n", width, height, turns,
              seconds, qgetenv("QT_QPA_PLATFORM").constData());
  std::printf("process, %% of one core (median): bar alone %.3f, with waveforms %.3f\n", plain, wave);
  std::printf("UI thread, %% of one core (median): bar alone %.3f, with waveforms %.3f\n", median(plainUi),
              median(waveUi));
  bench::Goals goals;
  if (!goals.holds("both decks showed their waveform", shown)) return goals.exitCode();
  goals.atMost("two decks with waveforms / two decks, process CPU", wave / std::max(plain, 1e-6), 1.5);
  return goals.exitCode();
}
