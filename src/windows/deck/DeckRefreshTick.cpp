// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/deck/DeckRefreshTick.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace {

// After a wake-up from idle the next tick comes half a period after the posting deck's
// next period is due, so that its periods fall in the middle of the ticks' intervals.
constexpr int kFirstFrameMs = DeckRefreshTick::kTickMs + DeckRefreshTick::kTickMs / 2;

}  // namespace

DeckRefreshTick::DeckRefreshTick() {
  frame_ = new QTimer(this);
  frame_->setTimerType(Qt::PreciseTimer);
  frame_->setSingleShot(true);
  connect(frame_, &QTimer::timeout, this, &DeckRefreshTick::onFrame);
  if (wake_.fd() >= 0) {
    notifier_ = new QSocketNotifier(wake_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &DeckRefreshTick::onWake);
  } else {
    frame_->start(kTickMs);  // no descriptor: the frame timer polls the flag for good
  }
}

// The notifier goes before its descriptor closes with wake_.
DeckRefreshTick::~DeckRefreshTick() { delete notifier_; }

std::shared_ptr<DeckRefreshTick> DeckRefreshTick::shared() {
  static std::weak_ptr<DeckRefreshTick> current;  // UI thread only
  std::shared_ptr<DeckRefreshTick> tick = current.lock();
  if (!tick) {
    tick = std::make_shared<DeckRefreshTick>();
    current = tick;
  }
  return tick;
}

void DeckRefreshTick::add(Client& client) { clients_.push_back(&client); }

void DeckRefreshTick::remove(Client& client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), &client), clients_.end());
}

// Thread crossing: the flag is set before the wake is raised, so the tick woken by this
// raise (or the frame tick that takes it) finds the flag set.
void DeckRefreshTick::post(Client& client) {
  client.news.store(true, std::memory_order_release);
  wake_.raise();
}

void DeckRefreshTick::onWake() {
  tick();
  notifier_->setEnabled(false);  // the frame timer takes the next posts
  frame_->start(kFirstFrameMs);
}

void DeckRefreshTick::onFrame() {
  if (tick() || !notifier_) {
    frame_->start(kTickMs);
    return;
  }
  goIdle();
}

// The wake is taken (its counter emptied) before the clients' flags are read: a post
// after this leaves its flag and raises the wake again.
bool DeckRefreshTick::tick() {
  wake_.take();
  bool any = false;
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    Client* client = clients_[i];
    if (!client->news.exchange(false, std::memory_order_acq_rel)) continue;
    any = true;
    if (client->refresh) client->refresh();
  }
  if (any) ++ticks_;
  return any;
}

// A post between the last take and here left the counter set: the notifier fires at once.
void DeckRefreshTick::goIdle() { notifier_->setEnabled(true); }
