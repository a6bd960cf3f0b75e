// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/MixTapSlot.h"

#include <thread>

void MixTapSlot::attach(MixTap* tap) {
  // Stored before the count is read; an even count then means later deliveries load the new
  // pointer.
  tap_.store(tap, std::memory_order_seq_cst);
  const std::uint64_t seen = uses_.load(std::memory_order_seq_cst);
  if ((seen & 1u) == 0) return;
  while (uses_.load(std::memory_order_seq_cst) == seen) std::this_thread::yield();
}

void MixTapSlot::deliver(const std::int16_t* samples, std::size_t frames) noexcept {
  uses_.fetch_add(1, std::memory_order_seq_cst);   // odd: a tap loaded now may be in use
  if (MixTap* tap = tap_.load(std::memory_order_seq_cst)) tap->deliver(samples, frames);
  uses_.fetch_add(1, std::memory_order_seq_cst);
}
