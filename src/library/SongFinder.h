// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The find box's core: which rows of a song list hold every typed word (FindText.h) in
// their artist, song name, genre or year, in the order of the list's view.
//
// Use:  SongFinder finder([] { post "prepared" to the UI thread });
//       finder.libraryChanged(store);           // at start and after every change
//       on "prepared": if (finder.takePrepared()) filter again;
//       rows = finder.positions(view, typed);   // per keystroke, once isReady()
//
// Invariants.
//  1. What the filter needs (FindIndex) is prepared once per change of the library, on a
//     thread of its own at idle priority, from a copy of the texts the UI thread takes.
//  2. isReady() is true from takePrepared() until the next libraryChanged(); only then
//     does positions() answer from the library as it was copied.
//  3. A change while a preparation runs cancels it; only the newest one is adopted.
//
// Threads: every method on the UI thread (the thread that owns the store). The
// preparation runs on one worker; `prepared` is called there, once per preparation that
// ended without being cancelled, and must only hand over to the UI thread. The crossing:
// the worker owns its copy of the texts and writes only pending_; it sets done_ last
// (release); the UI thread reads done_ (acquire), joins the worker and only then takes
// pending_. The destructor cancels and joins a running worker.
// Ownership: the object owns its copy, its index and its worker; it holds no reference
// to the store or the view beyond a call.

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "library/FindIndex.h"

class LibraryView;
class SongDatabase;

class SongFinder {
 public:
  explicit SongFinder(std::function<void()> prepared = {});
  ~SongFinder();
  SongFinder(const SongFinder&) = delete;
  SongFinder& operator=(const SongFinder&) = delete;

  // Copies the store's texts (copyFindTexts) and starts preparing them; the index in use
  // is dropped (isReady() false) and a preparation still running is cancelled first.
  void libraryChanged(const SongDatabase& store);
  // Adopts a finished preparation: true when it did (the rows are to be filtered again).
  bool takePrepared();
  // Waits for the running preparation and adopts it; for tests and tools.
  void waitForPreparation();
  bool isReady() const { return ready_; }
  // Songs in the index in use (0 while not ready).
  std::size_t size() const { return ready_ ? index_.size() : 0; }

  // The list positions under view's sort key, ascending, whose song holds every word of
  // typed (UTF-8); every position when typed has no word. Empty while not ready.
  std::vector<int> positions(const LibraryView& view, std::string_view typed);

 private:
  void cancelAndJoin();

  std::function<void()> prepared_;
  FindIndex index_;
  bool ready_ = false;
  std::vector<unsigned char> marks_;  // scratch of positions(), kept between keystrokes
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  FindIndex pending_;  // written by the worker, read after the join
};
