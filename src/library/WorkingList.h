// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The library scan's working list: the library as the next commit will write it, in list
// order. Instead of a copy of every record it holds the committed records by reference
// (their number and a mark: kept or removed) and copies only the songs added after them,
// so a rescan of a million songs costs a byte per song, not 360.
//
// List order: the committed records still kept, in record-number order, then the added
// records in the order they were added. erase() and removeAt() take entries out; the
// others keep their order and positions shift down, as in a list.
//
// The committed records are those of the array given to keepAll(); the array must
// outlive the list, and neither its size nor its place may change while the list refers
// to it (the database keeps its records array while a scan runs; clear() forgets it).
// Owned by SongDatabase; one thread at a time (SongDatabase.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "library/FileArray.h"
#include "library/NoInitAllocator.h"
#include "library/SongRecord.h"

class WorkingList {
 public:
  // Walks the entries in list order; stays valid across erase() of other entries.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = SongRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = const SongRecord*;
    using reference = const SongRecord&;

    iterator() = default;
    reference operator*() const { return list_->at(slot_); }
    pointer operator->() const { return &list_->at(slot_); }
    iterator& operator++() {
      slot_ = list_->nextKept(slot_ + 1);
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return slot_ == other.slot_; }

   private:
    friend WorkingList;
    iterator(const WorkingList* list, std::size_t slot) : list_(list), slot_(slot) {}
    const WorkingList* list_ = nullptr;
    std::size_t slot_ = 0;  // committed records first, then the added ones
  };

  // Empties the list and forgets the committed records.
  void clear() {
    committed_ = nullptr;
    committedCount_ = 0;
    added_.clear();
    removed_.clear();
    removedCount_ = 0;
  }
  // Empties the list, then holds the first `count` records of `committed`, in order, by
  // reference.
  void keepAll(const FileArray<SongRecord>& committed, std::size_t count) {
    clear();
    committed_ = &committed;
    committedCount_ = std::min(count, committed.size());
    removed_.assign(committedCount_, 0);
  }
  // Appends a copy of r, its texts ended inside their fields.
  void add(const SongRecord& r) {
    added_.push_back(r);
    added_.back().terminateTexts();
    removed_.push_back(0);
  }
  // Appends the records, taking them over when nothing was added before.
  void add(std::vector<SongRecord>&& records) {
    if (!added_.empty()) {
      for (const SongRecord& r : records) add(r);
      return;
    }
    added_ = std::move(records);
    for (SongRecord& r : added_) r.terminateTexts();
    removed_.resize(committedCount_ + added_.size(), 0);
  }

  std::size_t size() const { return committedCount_ + added_.size() - removedCount_; }
  iterator begin() const { return iterator(this, nextKept(0)); }
  iterator end() const { return iterator(this, slotCount()); }
  // Takes the entry out; returns the entry after it.
  iterator erase(iterator entry) {
    take(entry.slot_);
    return iterator(this, nextKept(entry.slot_ + 1));
  }
  // Takes out the entries at the given list positions (ascending; positions past the end
  // are ignored), in one pass.
  void removeAt(const std::vector<std::size_t>& positions) {
    std::size_t slot = nextKept(0);
    std::size_t position = 0;
    for (const std::size_t target : positions) {
      while (slot < slotCount() && position < target) {
        slot = nextKept(slot + 1);
        ++position;
      }
      if (slot >= slotCount()) break;
      if (position == target) {
        take(slot);
        slot = nextKept(slot + 1);
        ++position;
      }
    }
  }

  // Every entry in list order, where it lies (the records stay where they are). The
  // pointers stay valid while the records do: moving the committed array keeps them.
  std::vector<const SongRecord*> entries() const {
    std::vector<const SongRecord*> result;
    result.reserve(size());
    for (std::size_t slot = nextKept(0); slot < slotCount(); slot = nextKept(slot + 1)) result.push_back(&at(slot));
    return result;
  }

 private:
  std::size_t slotCount() const { return committedCount_ + added_.size(); }
  const SongRecord& at(std::size_t slot) const {
    static const SongRecord blank{};
    if (slot >= committedCount_) return slot < slotCount() ? added_[slot - committedCount_] : blank;
    return slot < committed_->size() ? (*committed_)[slot] : blank;
  }
  std::size_t nextKept(std::size_t slot) const {
    while (slot < slotCount() && removed_[slot] != 0) ++slot;
    return slot;
  }
  void take(std::size_t slot) {
    if (slot >= slotCount() || removed_[slot] != 0) return;
    removed_[slot] = 1;
    ++removedCount_;
  }

  const FileArray<SongRecord>* committed_ = nullptr;
  std::size_t committedCount_ = 0;
  std::vector<SongRecord> added_;
  std::vector<std::uint8_t> removed_;  // per slot: 1 when taken out
  std::size_t removedCount_ = 0;
};
