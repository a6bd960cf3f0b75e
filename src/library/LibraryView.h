// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// One song list's view of the library store (SongDatabase): the order it shows (the sort
// key), its current record, the finds of its search boxes and its change listeners. The
// main window's song list, the tag editor, the printer, the decks' load and the mixer's
// picks share App's main view. No Qt.
//
// Invariants.
//  1. The view only reads the store (const). It holds no record: each row is read from
//     the store when asked for, so a reader sees a commit or an edit at once.
//  2. The sort key is "Artist", "Songname", "Genre", "Year", "Path", or any other text
//     ("None" at construction), cut to 11 bytes. Any other text shows record 0 everywhere.
//  3. The current record is any number, as set: it is not kept inside the library.
//     copyCurrent() reads record 0 for a negative number and a blank record out of range.
//  4. The current record keeps its song when the store's checks sort its records
//     (LibraryObserver). A commit keeps the number, which may then name another song.
//  5. Each search box remembers the position of its last successful find (0 at first).
//  6. A listener is called right after the sort key or the current record took a new
//     value, by whichever caller. A renumbering (4) calls none.
//  7. A given order (setGivenOrder) names its own sort key; list position p then shows its
//     record number p. It holds until another key is set, and a renumbering (4) keeps
//     each of its songs in its place. A number the store no longer holds shows record 0.
//
// Threads: UI thread only. Ownership: the store is not owned and must outlive the view;
// the view observes it from construction to destruction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/LibraryObserver.h"
#include "library/SongRecord.h"

class SongDatabase;

class LibraryView : private LibraryObserver {
 public:
  explicit LibraryView(const SongDatabase& store);
  ~LibraryView();
  LibraryView(const LibraryView&) = delete;
  LibraryView& operator=(const LibraryView&) = delete;

  const SongDatabase& store() const { return store_; }

  // --- the order shown ----------------------------------------------------------------
  void setSortKey(std::string_view key);
  const std::string& sortKey() const { return sortKey_; }
  // The record number shown at list position p: the sort key's index entry at p ("Path":
  // p itself while the store holds record p). 0 when p < 0, when p is not a position of
  // that order, or under any other key.
  int recordNumberAt(int position) const;
  // An order worked out outside the store's indexes (the song list's columns of the
  // analysis store): `key` becomes the sort key and position p shows recordNumbers[p]
  // (invariant 7). The listeners are called even when the key was the same.
  void setGivenOrder(std::string_view key, std::vector<int> recordNumbers);
  // The position of `recordNumber` in the given order; -1 when no given order is the sort
  // key or it does not hold the number.
  int givenPosition(int recordNumber) const;

  // --- the current record -------------------------------------------------------------
  void setCurrent(int recordNumber);
  int current() const { return current_; }
  // A copy of the current record (record 0 when the number is negative), repaired
  // (SongRecord::repair); a blank record when the store holds no such record.
  SongRecord copyCurrent() const;
  // Makes current the first record whose path is not before path in the text order;
  // unchanged when every path comes before it or the library is empty. Pre: the store's
  // checks are applied (SongDatabase::waitForChecks), as for every lookup by path.
  void selectByPath(std::string_view path);

  // --- the finds of the search boxes --------------------------------------------------
  // The key is cut to the field's capacity (30, 30, 10, 4 bytes). The first index entry
  // whose text is not before it becomes current; its position is returned and remembered.
  // When none is, the current record is unchanged and the box's remembered position is
  // returned.
  int findArtist(std::string_view key);
  int findSongname(std::string_view key);
  int findGenre(std::string_view key);
  int findYear(std::string_view key);
  // Whether the last find of any box landed on a text that starts with its key in the
  // text order (false: nothing starts so, and the box shows a miss). True at first.
  bool lastFindMatched() const { return lastFindMatched_; }

  // --- the find box's rows --------------------------------------------------------------
  // The list positions under the sort key, ascending, whose record r is marked
  // (r < marks.size() and marks[r] != 0); under a given order, its positions. Under a key
  // without an index or order every position shows record 0: all positions or none.
  std::vector<int> positionsOfMarked(const std::vector<unsigned char>& marks) const;

  // --- change listeners ---------------------------------------------------------------
  // Each listener is called as invariant 6 says, so that a window follows what others
  // did. A listener may read the view and the store but must not change the listeners.
  // `owner` names the listener (one per owner; adding again replaces it); an owner
  // removes its listener before it goes.
  void addChangeListener(const void* owner, std::function<void()> listener);
  void removeChangeListener(const void* owner);

 private:
  enum Box : std::size_t { kArtistBox, kSongnameBox, kGenreBox, kYearBox, kBoxes };

  void recordsRenumbered(const std::vector<std::uint32_t>& formerNumbers) override;
  template <class Index>
  static void addMarked(const Index& index, const std::vector<unsigned char>& marks, std::vector<int>& positions);
  template <class Index>
  int findIn(const Index& index, Box box, std::string_view key);
  void notifyChange() const;
  void assignGivenOrder(std::string_view key, std::vector<int> recordNumbers);

  const SongDatabase& store_;
  std::string sortKey_ = "None";
  std::string givenKey_;               // the sort key of the given order (empty: none)
  std::vector<int> given_;             // position -> record number
  std::vector<int> givenPositions_;    // record number -> position, -1 where none
  int current_ = 0;
  std::array<int, kBoxes> lastFound_{};
  bool lastFindMatched_ = true;
  std::vector<std::pair<const void*, std::function<void()>>> listeners_;
};
