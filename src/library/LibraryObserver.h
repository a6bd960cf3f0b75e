// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// What a view of the library (LibraryView) hears from the store (SongDatabase) it reads.
// The store calls it on the UI thread, inside the call that applied the change. An
// observer may read the store there but must not change it or its observers.
//
// Only a renumbering that keeps each record's song is told: the start-up checks put a
// Data.sdb that is out of path order into path order. A commit and an in-place write are
// not told: a view keeps its numbers and reads the new records under them.

#include <cstdint>
#include <vector>

class LibraryObserver {
 public:
  // The records were sorted into path order: record n now is the record that was number
  // formerNumbers[n] before (formerNumbers holds every former number once).
  virtual void recordsRenumbered(const std::vector<std::uint32_t>& formerNumbers) = 0;

 protected:
  LibraryObserver() = default;
  ~LibraryObserver() = default;
  LibraryObserver(const LibraryObserver&) = default;
  LibraryObserver& operator=(const LibraryObserver&) = default;
};
