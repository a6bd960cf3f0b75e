// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/AnalysisPool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "analysis/SongMeasures.h"

namespace {

// The calling thread at idle priority: SCHED_IDLE runs it only when nothing else wants the
// core; nice 19 (per thread on Linux) keeps it last where SCHED_IDLE is refused.
void becomeIdle() {
  sched_param param{};
  param.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  // Linux takes at most 15 characters for a thread name, and this one has exactly 15; a longer one
  // would be refused.
  pthread_setname_np(pthread_self(), "mixtrel-analyse");
}

}  // namespace

int AnalysisPool::defaultThreadCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may give 0 when the count is unknown: 0 - 1 is -1, raised to 1. With 8
  // cores the result is 7.
  return std::max(1, static_cast<int>(cores) - 1);
}

AnalysisPool::AnalysisPool(int threads, std::function<void()> ready)
    : threadCount_(std::max(threads, 1)), ready_(std::move(ready)) {}

AnalysisPool::~AnalysisPool() { stop(); }

void AnalysisPool::add(std::vector<Job> jobs) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    if (jobs_.empty() && running_ == 0) {   // idle: a new run of the progress
      done_.store(0);
      total_.store(0);
    }
    int toAnalyse = 0;
    for (Job& job : jobs) {
      // insert() fails for a path still waiting. A song already taken by a thread has left
      // queued_, so it can be queued again.
      if (!queued_.insert(job.path).second) continue;
      if (!job.hasRow) ++toAnalyse;
      jobs_.push_back(std::move(job));
    }
    total_.fetch_add(toAnalyse);
  }
  while (static_cast<int>(threads_.size()) < threadCount_) threads_.emplace_back([this] { run(); });
  wake_.notify_all();
}

bool AnalysisPool::nextJob(Job& job) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
  if (stopped_) return false;
  job = std::move(jobs_.front());
  jobs_.pop_front();
  queued_.erase(job.path);
  // Counted under the same lock as the pop; otherwise add() could see an empty queue with nothing
  // running and reset the progress in mid-run.
  ++running_;
  return true;
}

void AnalysisPool::finished(SongAnalysis row) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(mutex_);
    wasEmpty = results_.empty();
    results_.push_back(std::move(row));
  }
  done_.fetch_add(1);
  if (wasEmpty && ready_) ready_();
}

void AnalysisPool::run() {
  becomeIdle();
  SongAnalyser analyser;
  Job job;
  while (nextJob(job)) {
    bool analyse = true;
    if (job.hasRow) {
      analyse = job.analyser != kAnalyserVersion || stampOf(job.path) != job.stamp;
      // A song with a row joins the total only now: of 100 checked songs with 3 changed files,
      // total_ grows by 3.
      if (analyse) total_.fetch_add(1);
    }
    std::optional<SongAnalysis> row;
    if (analyse) row = analyser.analyse(job.path, &cancel_);
    if (row) finished(std::move(*row));
    // running_ falls after finished(), so a new run cannot reset done_ before this row is counted.
    std::lock_guard lock(mutex_);
    --running_;
  }
}

std::vector<SongAnalysis> AnalysisPool::takeResults() {
  std::lock_guard lock(mutex_);
  std::vector<SongAnalysis> rows;
  rows.swap(results_);
  return rows;
}

AnalysisPool::Progress AnalysisPool::progress() const {
  const int total = total_.load();
  // The two counters are read separately, so done is capped at total.
  return Progress{std::min(done_.load(), total), total};
}

void AnalysisPool::stop() {
  cancel_.store(true);
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    jobs_.clear();
    queued_.clear();
  }
  wake_.notify_all();
  // Joined without holding the mutex, which a thread still needs to end its job.
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}
