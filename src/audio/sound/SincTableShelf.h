// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SincTableShelf: the downsampling tables that the converters (SincResampler) of one
// audio thread share. Converters at one pitch need the same table (about 280 KB); each of
// them keeping its own, eight decks at +20 % read eight tables at random rows for every
// frame, more than a core's cache holds. On the shelf, converters whose cutoffs lie within
// the table tolerance of one another read one table, filled exactly as a converter's own.
//
// A table in use is stamped with the block that used it; one not used in this block or
// the one before may be filled again for another cutoff (its generation counts up, so a
// converter that paused meanwhile sees that its table changed and chooses again). A
// converter that finds no table here uses its own, as without a shelf.
//
// Threads and ownership: made (every table allocated) and destroyed on an owner thread;
// everything else on the one audio thread whose converters use it (VoiceMixer::mix),
// never allocating, locking or waiting. Owned by the VoiceMixer; it outlives its voices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class SincTableShelf {
 public:
  static constexpr int kTables = 4;
  static constexpr int kNone = -1;

  SincTableShelf();
  SincTableShelf(const SincTableShelf&) = delete;
  SincTableShelf& operator=(const SincTableShelf&) = delete;

  // Audio thread, once per mixed block.
  void nextBlock() { ++now_; }

  // The table for `cutoff` (the caller's table tolerance): one filled for a close cutoff,
  // else a table unused for a block, filled by `fill(table, cutoff)`; kNone when every
  // table is in use for other cutoffs.
  template <typename Fill>
  int take(double cutoff, double tolerance, Fill&& fill) {
    int spare = kNone;
    for (int i = 0; i < kTables; ++i) {
      Slot& s = slots_[static_cast<std::size_t>(i)];
      if (s.cutoff > 0.0 && closeTo(s.cutoff, cutoff, tolerance)) return touch(i);
      if (spare == kNone && !inUse(s)) spare = i;
    }
    if (spare == kNone) return kNone;
    Slot& s = slots_[static_cast<std::size_t>(spare)];
    fill(s.table.get(), cutoff);
    s.cutoff = cutoff;
    ++s.generation;
    return touch(spare);
  }
  int touch(int slot) {
    slots_[static_cast<std::size_t>(slot)].lastUsed = now_;
    return slot;
  }
  const float* table(int slot) const { return slots_[static_cast<std::size_t>(slot)].table.get(); }
  double cutoff(int slot) const { return slots_[static_cast<std::size_t>(slot)].cutoff; }
  std::uint64_t generation(int slot) const { return slots_[static_cast<std::size_t>(slot)].generation; }

 private:
  struct Slot {
    std::unique_ptr<float[]> table;
    double cutoff = 0.0;   // 0: never filled
    std::uint64_t generation = 0;
    std::uint64_t lastUsed = 0;
  };
  static bool closeTo(double a, double b, double tolerance) {
    const double r = a / b - 1.0;
    return r <= tolerance && r >= -tolerance;
  }
  // Used in this block or the one before: a converter may still read it.
  bool inUse(const Slot& s) const { return s.cutoff > 0.0 && s.lastUsed + 1 >= now_; }

  std::array<Slot, kTables> slots_;
  std::uint64_t now_ = 2;
};
