// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What the mixer needs of a playlist: the entries in order, the mark of the entry to take
// next, and a way to grey out an entry it passed over. The playlist window implements it;
// tests use a small fake list.
//
// Threads: every method is called on the UI thread only.
// Ownership: the mixer never owns the queue; its owner detaches it from the mixer
// (AutoMixer::setQueue(nullptr)) before it is destroyed.
#pragma once

#include <string>

class PlaylistQueue {
 public:
  // Why automatic playback passed an entry over; the entry shows it until a load of it
  // succeeds (markPlayable).
  enum class Unplayable { NotInLibrary, FileFails };

  virtual ~PlaylistQueue() = default;

  // Whether the list is open at all; a closed list holds no entries for the mixer.
  virtual bool isOpen() const = 0;
  virtual int count() const = 0;
  // The path of entry `index`; empty when out of range.
  virtual std::string path(int index) const = 0;
  // The entry to take next; a mark past the last entry goes back to 0 first.
  virtual int nextIndex() = 0;
  // Marks entry `index` as the one to take next.
  virtual void setNextEntry(int index) = 0;
  virtual void markUnplayable(int index, Unplayable reason) = 0;
  virtual void markPlayable(int index) = 0;
};
