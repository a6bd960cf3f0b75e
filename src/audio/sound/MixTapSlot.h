// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// MixTapSlot: the one place where a device's mix hands its finished blocks to an attached
// MixTap. Internal to the sound layer (held by VoiceMixer).
//
// Threads and crossing: attach() and detach() on owner threads (one at a time);
// deliver() on the audio thread. The tap pointer is an atomic; the audio thread loads it
// inside an odd count (uses_), so detach() stores null and then returns only once no
// delivery that could have loaded the old tap is still running (it yields meanwhile;
// a delivery is a copy of a few kilobytes). After detach() returns, the old tap may be
// destroyed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "audio/sound/MixTap.h"

class MixTapSlot {
 public:
  // Replaces the attached tap (null: none). Returns once the previous one is unused.
  void attach(MixTap* tap);
  void detach() { attach(nullptr); }
  // Audio thread: gives the block to the attached tap, if any.
  void deliver(const std::int16_t* samples, std::size_t frames) noexcept;

 private:
  std::atomic<MixTap*> tap_{nullptr};
  std::atomic<std::uint64_t> uses_{0};   // odd while a delivery runs
};
