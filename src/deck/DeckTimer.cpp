#include "deck/DeckTimer.h"

#include <system_error>

DeckTimer::DeckTimer(std::chrono::milliseconds period) : period_(period) {}

DeckTimer::~DeckTimer() { stop(); }

bool DeckTimer::start(Period onPeriod) {
  if (running()) return true;
  if (thread_.joinable()) thread_.join();  // ended by requestStop(); at most finishing a period
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&DeckTimer::run, this, std::move(onPeriod));
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void DeckTimer::stop() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    running_.store(false, std::memory_order_release);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DeckTimer::requestStop() { running_.store(false, std::memory_order_release); }

void DeckTimer::run(Period onPeriod) {
  auto next = Clock::now() + period_;
  while (true) {
    {
      std::unique_lock<std::mutex> lock(wakeMutex_);
      // The mutex is held only around the wait itself: stop() takes it for one store.
      wake_.wait_until(lock, next, [this] { return !running(); });
    }
    if (!running()) return;
    onPeriod();
    next += period_;
    const auto now = Clock::now();
    if (next <= now) next = now + period_;  // a whole period behind: no burst to catch up
  }
}
