// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SoundLink: the state of an opened device's connection to its sound server.
#pragma once

enum class SoundLink {
  Up,            // the stream plays
  ServerLost,    // the sound server went away; the device reconnects in the background
  DeviceLost,    // the server stays but the device is gone; the device waits for it
};
