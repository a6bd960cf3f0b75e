// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// MixTap: a listener that receives every finished block of a device's mix (what the
// device plays, 44100 Hz interleaved stereo, after every buffer's gain and saturation).
// A recorder implements it; SoundDevice::setMixTap attaches it.
//
// Threads: deliver() runs on the device's audio thread (or the caller of render on a
// manual device), right after each mix and before the block goes to the backend. It must
// never wait, allocate, lock or touch a file; it only copies.
#pragma once

#include <cstddef>
#include <cstdint>

class MixTap {
 public:
  virtual ~MixTap() = default;
  // `samples` holds 2 * frames interleaved samples, valid only during the call.
  virtual void deliver(const std::int16_t* samples, std::size_t frames) noexcept = 0;
};
