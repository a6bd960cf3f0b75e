// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// DeckRefreshTick: the one tick of the UI thread that shows what the decks' timers
// changed. Every deck window of the UI thread is a client of the same tick (shared()).
//
// A timer period that changed what its deck shows calls post(): the client's news flag is
// set and the tick's one WakeSignal raised (an atomic exchange, and a write(2) to the
// eventfd only for the first raise since the UI thread last took it). On the UI thread:
//  - idle: the eventfd is watched; the first post wakes the UI thread, which ticks at once
//    and then hands over to the frame timer;
//  - running: the eventfd is not watched; the frame timer ticks once every kTickMs (the
//    deck timer's period) and refreshes every client whose flag is set, all in one
//    wake-up; a tick that finds no news goes back to idle.
// So the UI thread wakes about once a period for any number of playing decks, never for a
// period that changed nothing shown (the controller posts only what changed), and not at
// all while no deck plays. A client's news waits at most one and a half periods.
//
// Threads: shared(), add(), remove(), ticks() on the UI thread only; post() from any
// thread, also the real-time deck timer (it never allocates nor waits).
// Ownership: shared() hands out shares of the UI thread's one tick; it is made by the
// first deck window and goes with the last share. Clients are not owned: a client is
// removed before it goes, and every thread that posts to it has ended by then (the deck
// window stops its timer first). The tick must outlive every post().
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "deck/WakeSignal.h"

class QSocketNotifier;
class QTimer;

class DeckRefreshTick : public QObject {
  Q_OBJECT

 public:
  // The deck timer's period: one tick per period while decks have news.
  static constexpr int kTickMs = 100;

  // One deck window's place in the tick.
  struct Client {
    std::atomic<bool> news{false};  // set by post(), taken by the tick
    std::function<void()> refresh;  // UI thread: show the deck's latest view
  };

  DeckRefreshTick();
  ~DeckRefreshTick() override;

  // UI thread: the tick of this program's decks, made when there is none.
  static std::shared_ptr<DeckRefreshTick> shared();

  void add(Client& client);
  void remove(Client& client);
  // Any thread, never allocates nor waits: `client` has news for the next tick.
  void post(Client& client);
  // UI thread: the ticks that refreshed at least one client so far (for tests).
  int ticks() const { return ticks_; }

 private:
  void onWake();       // the eventfd is readable: tick now, then run the frame timer
  void onFrame();      // the frame timer: tick; back to idle when nothing came
  bool tick();         // refreshes every client with news; false when none had any
  void goIdle();

  WakeSignal wake_;
  QSocketNotifier* notifier_ = nullptr;  // null where no eventfd could be made
  QTimer* frame_ = nullptr;
  std::vector<Client*> clients_;
  int ticks_ = 0;
};
