// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/LibraryView.h"

#include <algorithm>
#include <cstring>

#include "library/SongDatabase.h"
#include "library/TextOrder.h"

namespace {

// Maps positions in a sorted list to record numbers of the store and back, and holds the selected
// record. The sort key chooses the source: one of the store's four indexes, the path order of the
// records themselves, or an order handed in from outside. Changes of key, order or selection run
// the listeners once the new state is in place. A renumbering by the store is followed without
// calling them. A sort key longer than this many characters is cut, so keys must differ within
// that length.
constexpr std::size_t kSortKeyCapacity = 11;

}  // namespace

// The store keeps a pointer to this view until the destructor takes it back, so the store must
// outlive the view.
LibraryView::LibraryView(const SongDatabase& store) : store_(store) { store_.addObserver(this); }

LibraryView::~LibraryView() { store_.removeObserver(this); }

void LibraryView::setSortKey(std::string_view key) {
  key = key.substr(0, std::min(key.size(), kSortKeyCapacity));
  // Compared after cutting, so a long key that cuts to the present one changes nothing and calls
  // no listener.
  if (key == sortKey_) return;
  sortKey_.assign(key);
  // Another key drops the given order. Returning to it later needs a new setGivenOrder; the key
  // alone then finds no order.
  if (key != givenKey_) {
    givenKey_.clear();
    given_.clear();
    givenPositions_.clear();
  }
  notifyChange();
}

void LibraryView::setGivenOrder(std::string_view key, std::vector<int> recordNumbers) {
  assignGivenOrder(key, std::move(recordNumbers));
  notifyChange();
}

// Stores the order and its inverse without telling listeners, so that recordsRenumbered can use it
// too. The order 2, 0, 1 gives the positions 1, 2, 0 for records 0, 1, 2.
void LibraryView::assignGivenOrder(std::string_view key, std::vector<int> recordNumbers) {
  key = key.substr(0, std::min(key.size(), kSortKeyCapacity));
  given_ = std::move(recordNumbers);
  givenPositions_.assign(given_.size(), -1);
  for (std::size_t p = 0; p < given_.size(); ++p) {
    const int r = given_[p];
    // The inverse has as many places as the order has entries; a record number beyond it gets no
    // position. Of a number listed twice, the last position counts.
    if (r >= 0 && static_cast<std::size_t>(r) < givenPositions_.size()) givenPositions_[static_cast<std::size_t>(r)] = static_cast<int>(p);
  }
  givenKey_.assign(key);
  sortKey_.assign(key);
}

int LibraryView::givenPosition(int recordNumber) const {
  // The inverse has meaning only while the given order is the one shown.
  if (givenKey_.empty() || sortKey_ != givenKey_ || recordNumber < 0) return -1;
  const auto r = static_cast<std::size_t>(recordNumber);
  return r < givenPositions_.size() ? givenPositions_[r] : -1;
}

// Record 0 is the fallback for a negative position, an unknown key, or a given entry whose record
// the store does not have.
int LibraryView::recordNumberAt(int position) const {
  if (position < 0) return 0;
  if (sortKey_ == "Artist") return store_.artistIndex().recordNumberAt(position);
  if (sortKey_ == "Songname") return store_.songnameIndex().recordNumberAt(position);
  if (sortKey_ == "Genre") return store_.genreIndex().recordNumberAt(position);
  if (sortKey_ == "Year") return store_.yearIndex().recordNumberAt(position);
  // Records lie in path order, so position and record number are the same.
  if (sortKey_ == "Path") return store_.hasRecord(position) ? position : 0;
  if (!givenKey_.empty() && sortKey_ == givenKey_) {
    const auto p = static_cast<std::size_t>(position);
    return p < given_.size() && store_.hasRecord(given_[p]) ? given_[p] : 0;
  }
  return 0;
}

void LibraryView::setCurrent(int recordNumber) {
  // Ends the chain when a listener selects the same record again.
  if (recordNumber == current_) return;
  current_ = recordNumber;
  notifyChange();
}

SongRecord LibraryView::copyCurrent() const {
  // Without a selection (a negative number) this copies record 0. The repair touches only the
  // copy, not the store.
  SongRecord r = store_.record(current_ < 0 ? 0 : current_);
  r.repair();  // the record may not be checked yet; a checked one is sound already
  return r;
}

void LibraryView::selectByPath(std::string_view path) {
  // Takes the first record at or after the path, so an exact match is not required; a negative
  // result keeps the selection.
  const int n = store_.firstPathNotBefore(path);
  if (n >= 0) setCurrent(n);
}

// Selects the first entry not before the key, even when it does not begin with the key;
// lastFindMatched_ tells the two cases apart. When every entry lies before the key, the selection
// stays and the box's last position is returned.
template <class Index>
int LibraryView::findIn(const Index& index, Box box, std::string_view key) {
  const std::size_t p = index.lowerBound(key);
  lastFindMatched_ = false;
  if (p >= index.size()) return lastFound_[box];
  const auto& entry = index.entries()[p];
  // strnlen bounds the text by its field, in case no NUL is there.
  const std::string_view text(entry.text, strnlen(entry.text, sizeof entry.text));
  const std::string_view cut = key.substr(0, cutLength(key, Index::capacity));
  // Only as much of the entry as the key is long gets compared: "Bea" matches "Beatles".
  lastFindMatched_ = textCompare(text.substr(0, std::min(text.size(), cut.size())), cut) == 0;
  // Set before setCurrent, whose listeners may already ask for the result.
  lastFound_[box] = static_cast<int>(p);
  setCurrent(index.recordNumberAt(static_cast<long long>(p)));
  return lastFound_[box];
}

int LibraryView::findArtist(std::string_view key) { return findIn(store_.artistIndex(), kArtistBox, key); }
int LibraryView::findSongname(std::string_view key) { return findIn(store_.songnameIndex(), kSongnameBox, key); }
int LibraryView::findGenre(std::string_view key) { return findIn(store_.genreIndex(), kGenreBox, key); }
int LibraryView::findYear(std::string_view key) { return findIn(store_.yearIndex(), kYearBox, key); }

template <class Index>
void LibraryView::addMarked(const Index& index, const std::vector<unsigned char>& marks, std::vector<int>& positions) {
  const auto& entries = index.entries();
  const std::size_t n = entries.size();
  for (std::size_t p = 0; p < n; ++p) {
    const auto r = static_cast<std::size_t>(entries[p].recordNumber);
    // A negative record number turns into a huge one in the cast above and fails these tests.
    // Positions come out in ascending order.
    if (r < marks.size() && r < n && marks[r]) positions.push_back(static_cast<int>(p));
  }
}

// Follows the same choice of order as recordNumberAt, so the two must be changed together.
std::vector<int> LibraryView::positionsOfMarked(const std::vector<unsigned char>& marks) const {
  std::vector<int> positions;
  if (sortKey_ == "Artist") addMarked(store_.artistIndex(), marks, positions);
  else if (sortKey_ == "Songname") addMarked(store_.songnameIndex(), marks, positions);
  else if (sortKey_ == "Genre") addMarked(store_.genreIndex(), marks, positions);
  else if (sortKey_ == "Year") addMarked(store_.yearIndex(), marks, positions);
  else if (sortKey_ == "Path") {
    const int n = std::min(store_.count(), static_cast<int>(marks.size()));
    for (int r = 0; r < n; ++r)
      if (marks[static_cast<std::size_t>(r)]) positions.push_back(r);
  } else if (!givenKey_.empty() && sortKey_ == givenKey_) {
    for (std::size_t p = 0; p < given_.size(); ++p) {
      const auto r = static_cast<std::size_t>(given_[p]);
      if (r < marks.size() && marks[r]) positions.push_back(static_cast<int>(p));
    }
  } else if (!marks.empty() && marks[0]) {
    for (int p = 0; p < store_.count(); ++p) positions.push_back(p);
  }
  return positions;
}

void LibraryView::addChangeListener(const void* owner, std::function<void()> listener) {
  // One listener per owner: a second one replaces the first. The owner is compared only by
  // address.
  removeChangeListener(owner);
  listeners_.emplace_back(owner, std::move(listener));
}

void LibraryView::removeChangeListener(const void* owner) {
  std::erase_if(listeners_, [owner](const auto& entry) { return entry.first == owner; });
}

void LibraryView::recordsRenumbered(const std::vector<std::uint32_t>& formerNumbers) {
  const auto it = std::find(formerNumbers.begin(), formerNumbers.end(), static_cast<std::uint32_t>(current_));
  // With former numbers 2, 0, 1 a selected record 0 becomes 1, because its song now stands at
  // index 1.
  if (current_ >= 0 && it != formerNumbers.end()) current_ = static_cast<int>(it - formerNumbers.begin());
  if (given_.empty()) return;
  // formerNumbers[new] = old: each position keeps its song under the song's new number.
  std::vector<int> renumbered(givenPositions_.size(), -1);
  // Inverts the list to old number to new: 2, 0, 1 becomes 1, 2, 0, and a given order 0, 2, 1
  // turns into 1, 0, 2.
  for (std::size_t n = 0; n < formerNumbers.size(); ++n)
    if (formerNumbers[n] < renumbered.size()) renumbered[formerNumbers[n]] = static_cast<int>(n);
  std::vector<int> order;
  order.reserve(given_.size());
  for (int old : given_)
    order.push_back(old >= 0 && static_cast<std::size_t>(old) < renumbered.size() && renumbered[static_cast<std::size_t>(old)] >= 0
                        ? renumbered[static_cast<std::size_t>(old)]
                        : old);
  // A copy, since assignGivenOrder writes to givenKey_ while it still uses the key passed in.
  const std::string key = givenKey_;
  assignGivenOrder(key, std::move(order));  // a renumbering calls no listener (invariant 6)
}

// Runs the listeners at once, in the order they were added. The loop goes over the list itself, so
// a listener must not add or remove listeners.
void LibraryView::notifyChange() const {
  for (const auto& entry : listeners_)
    if (entry.second) entry.second();
}
