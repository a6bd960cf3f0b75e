// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/EnginePlayback.h"

#include "audio/DecoderStream.h"

EnginePlayback::EnginePlayback(SoundDevice* mainDevice, SoundDevice* prelistenDevice) {
  engine_.attachDevices(mainDevice, prelistenDevice);
}

std::optional<OpenedSong> EnginePlayback::open(const std::string& path) const {
  if (path.empty()) return std::nullopt;
  // A stream of its own: the loaded song is not touched. It opens only regular files,
  // checked without blocking (a FIFO in the song's place gets the warning).
  std::unique_ptr<DecoderStream> decoder = DeckEngine::openSong(path);
  if (decoder == nullptr) return std::nullopt;
  return OpenedSong{path, std::move(decoder)};
}
