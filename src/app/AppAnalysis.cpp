// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The song analyses: Data/Analysis.db and its background pool, the levels each deck takes
// at a load, and the main window's progress line. UI thread only, but for the one crossing
// written down in openAnalysis.
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include "analysis/AnalysisLibrary.h"
#include "analysis/LoudnessGain.h"
#include "app/App.h"
#include "app/DeckSet.h"
#include "library/SongDatabase.h"
#include "settings/MixerSettings.h"
#include "ui/TextIds.h"
#include "windows/main/MainWindow.h"

namespace {

constexpr int kProgressPeriodMs = 500;
constexpr int kProgressCapacity = 100;

LevelChoice choiceOf(const MixerSettings& settings) {
  LevelChoice choice;
  choice.evenLoudness = settings.evenLoudness;
  choice.targetLufs = settings.targetLufs;
  choice.fadeEnd = settings.fadeEnd;
  choice.fadeDropLu = settings.fadeDropLu;
  return choice;
}

}  // namespace

void App::openAnalysis() {
  // Thread crossing: `ready` runs on a pool thread when finished rows wait; it only posts
  // analysisReady() to the UI thread's event loop through analysisPosts_, a QObject of the
  // UI thread. ~App stops the pool (joining its threads) before analysisPosts_ goes, and
  // its going drops a call still queued.
  analysisPosts_ = std::make_unique<QObject>();
  QObject* context = analysisPosts_.get();
  const auto ready = [this, context] {
    QMetaObject::invokeMethod(context, [this] { analysisReady(); }, Qt::QueuedConnection);
  };
  analysis_ = std::make_unique<AnalysisLibrary>("Data", database_->isReadOnly(), ready);
  analysis_->open();
  analysisProgress_ = new QTimer(analysisPosts_.get());
  analysisProgress_->setInterval(kProgressPeriodMs);
  QObject::connect(analysisProgress_, &QTimer::timeout, analysisPosts_.get(), [this] { showAnalysisProgress(); });
  decks_->setAnalysisLookup(analysis_.get());
  decks_->setLevelSource([this](const std::string& path) { return songLevels(path); });
}

// Every song of the library: those without a current row are analysed, the others
// checked against their files (after the start-up's checks, and after a scan's commit).
void App::analyseLibrary() {
  if (!analysis_ || !database_) return;
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(std::max(database_->count(), 0)));
  for (int i = 0; i < database_->count(); ++i) {
    const std::string_view path = database_->record(i).pathText();
    if (!path.empty()) paths.emplace_back(path);
  }
  analysis_->analyseSongs(paths);
  showAnalysisProgress();
  analysisProgress_->start();
}

void App::analysisReady() {
  if (analysis_) analysis_->takeResults();
}

void App::showAnalysisProgress() {
  const AnalysisPool::Progress progress = analysis_ ? analysis_->progress() : AnalysisPool::Progress{};
  auto* window = qobject_cast<MainWindow*>(mainWindow());
  if (!progress.busy()) analysisProgress_->stop();
  if (!window) return;
  if (!progress.busy()) {
    window->setProgressText(QString());
    return;
  }
  const QLocale locale;   // the pack's language (PackLocale): "1,234" in English, "1.234" in German
  window->setProgressText(pack_.text(text::loudness::kAnalysing, kProgressCapacity)
                              .arg(locale.toString(progress.done), locale.toString(progress.total)));
}

// A deck's load, inside its transition: the song's row, analysed now when it has none
// (or its file changed), and the levels the mixer's settings give it. With even loudness
// and the fade end both off, a song without a row is not analysed for the load.
SongLevels App::songLevels(const std::string& path) {
  if (!analysis_) return SongLevels{};
  const MixerSettings settings = MixerSettings::read(ini_);
  const LevelChoice choice = choiceOf(settings);
  if (!choice.evenLoudness && !choice.fadeEnd) {
    const std::optional<SongAnalysis> row = analysis_->find(path);
    return row ? levelsFor(*row, choice) : SongLevels{};
  }
  return levelsFor(analysis_->analyseForLoad(path), choice);
}

// Quitting: the pool stops at once; every row finished before is stored.
void App::stopAnalysis() {
  if (analysis_) analysis_->stop();
  if (analysisProgress_) analysisProgress_->stop();
}
