// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A deck on the real engine over a hand-driven device (the "manual" sound system), its
// library one song (`path`), its timer of `period`: the test renders the device's blocks
// itself while the timer's thread plays. `device` is null when no device opened.
#include <chrono>
#include <memory>

#include "FakeSongs.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "deck/DeckController.h"
#include "deck/EnginePlayback.h"

struct EngineDeck {
  EngineDeck(const char* path, std::chrono::milliseconds period)
      : sound(SoundSystem::create("manual")), device(sound->open("")) {
    songs.records = {{path, 0}};
    if (device)
      deck = std::make_unique<DeckController>(std::make_unique<EnginePlayback>(device.get(), nullptr), &songs,
                                              std::make_unique<DeckTimer>(period));
  }

  std::unique_ptr<SoundSystem> sound;
  std::unique_ptr<SoundDevice> device;
  FakeSongs songs;
  std::unique_ptr<DeckController> deck;  // null without a device
};
