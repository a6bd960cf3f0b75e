// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Runs pieces of work at the same time, each on a thread of its own, and returns when all
// are done: the threads start here and are joined here, so no thread outlives the call.
// A piece whose thread cannot be started runs on the calling thread instead. The pieces
// must not share anything they write; what they read must not change meanwhile.
// Any thread may call it.

#include <functional>
#include <system_error>
#include <thread>
#include <vector>

inline void runTogether(const std::vector<std::function<void()>>& pieces) {
  std::vector<std::thread> threads;
  threads.reserve(pieces.size());
  for (const std::function<void()>& piece : pieces) {
    try {
      threads.emplace_back(piece);
    } catch (const std::system_error&) {
      piece();  // no thread to spare: the work is done all the same, only later
    }
  }
  for (std::thread& thread : threads) thread.join();
}
