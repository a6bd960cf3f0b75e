// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Decks at start-up, adding a deck, the save command and the deck commands of the main
// window. UI thread only.
//
// The decks are App's DeckSet (DeckSet.h), which counts, names, saves and destroys them
// and registers each with the mixer; here App chooses each new deck's devices. The deck
// commands reach the mixer's pair through MixerDeck.
#include "app/App.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <string>
#include <string_view>

#include "app/DeckSet.h"

#include "settings/MixerSettings.h"
#include "ui/WindowPlacement.h"
#include "ui/lang/WriteMessages.h"
#include "windows/devices/DeviceSetup.h"
#include "audio/devices/OutputDevice.h"
#include "audio/sound/SoundSystem.h"
#include "settings/DeckSettings.h"
#include "settings/DeviceSettings.h"
#include "settings/WindowSettings.h"
#include "windows/mixer/MixRecordPanel.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"

namespace {

// The most decks the program runs, whatever mxl.ini asks for.
constexpr int kMaxDecks = DeckSettings::kMostDecks;

// Each stream has a name of its own in the desktop's mixer, which also keeps its volume
// apart: the main output, the pre-listening, or deck n's own device.
void openCard(IniFile& ini, OutputDevice& device, int n, const std::string& streamName) {
  device.open(DeviceSettings(ini).cardIdentity(n), streamName);
}

SoundDevice* openedSound(const std::vector<std::unique_ptr<OutputDevice>>& list, std::size_t index) {
  return index < list.size() && list[index] ? list[index]->sound() : nullptr;
}

// The writes of one save: after the first that fails (a full or read-only disk) the rest
// are skipped, and `ok` tells the caller to say so.
struct SaveWrites {
  IniFile& ini;
  bool ok = true;
  void number(std::string_view section, std::string_view key, int value) {
    if (ok) ok = ini.writeInt(section, key, value);
  }
  void text(std::string_view section, std::string_view key, std::string_view value) {
    if (ok) ok = ini.writeText(section, key, value);
  }
  // The writes of a section's writer, which stops at its own first failure.
  template <typename Write>
  void section(const Write& write) {
    if (ok) ok = write();
  }
};

}  // namespace

void App::loadConfiguration() {
  const DeviceSettings deviceSettings(ini());
  const int mode = deviceSettings.mode();
  const auto append = [this](int n, const std::string& streamName) {
    devices().push_back(std::make_unique<OutputDevice>());
    openCard(ini(), *devices().back(), n, streamName);
  };
  if (mode == static_cast<int>(DeviceMode::SingleDevice)) {
    append(0, "Mixtrel main output");
  } else if (mode == static_cast<int>(DeviceMode::MainAndPrelisten)) {
    append(0, "Mixtrel main output");
    openCard(ini(), prelistenDevice(), 1, "Mixtrel pre-listening");
  } else if (mode == static_cast<int>(DeviceMode::DevicePerDeck)) {
    // Never more devices than the system has, nor than decks can use.
    const int present = static_cast<int>(std::min<std::size_t>(SoundSystem::shared().devices().size(), kMaxDecks));
    const int count = deviceSettings.countUpTo(present);
    for (int n = 0; n < count && startupGoesOn(); ++n) append(n, "Mixtrel deck " + std::to_string(n));
  }
  watchSoundDevices();
  // The main output, as recorded: the first device (in the per-deck mode, the first deck's).
  mixer().recording().setMainDevice(openedSound(devices(), 0));
  const int decks = DeckSettings(ini()).count();
  for (int i = 0; i < decks && startupGoesOn(); ++i) addDeck();
  if (!startupGoesOn()) return;
  if (MixerSettings::read(ini()).visible) {
    mixer().show();
    if (QAction* entry = menuAction(command::kMixer)) entry->setChecked(true);
  }
}

// Between two devices or decks of the start-up: a signal or a close of the main window
// is handled (no user input, so no command runs in the middle of the start), and ends
// the start-up when it asked the program to end.
bool App::startupGoesOn() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const QWidget* window = mainWindow();
  return !quitRequested() && window && window->isVisible();
}

void App::addDeck() {
  const DeviceSettings deviceSettings(ini());
  const int deviceCount = deviceSettings.count();
  if (deviceCount <= 0 || decks().count() >= kMaxDecks) return;
  const int k = decks().count();
  const int number = decks().nextNumber();

  SoundDevice* mainSound = nullptr;
  SoundDevice* prelistenSound = nullptr;
  switch (deviceSettings.mode()) {
    case static_cast<int>(DeviceMode::SingleDevice): mainSound = openedSound(devices(), 0); break;
    case static_cast<int>(DeviceMode::MainAndPrelisten):
      mainSound = openedSound(devices(), 0);
      prelistenSound = prelistenDevice().sound();
      break;
    case static_cast<int>(DeviceMode::DevicePerDeck):
      if (k < deviceCount) mainSound = openedSound(devices(), static_cast<std::size_t>(number));
      break;
    default: break;
  }
  if (!mainSound) return;  // a deck plays only on an open main device
  decks().add(mainWindow(), mainSound, prelistenSound);
}

void App::saveConfiguration() {
  SaveWrites save{ini()};
  if (QWidget* window = mainWindow())
    save.section([&] { return MainWindowSettings(ini()).writePlace(toPlace(outerRect(window))); });

  MixerSettings mixerSettings;
  const QPoint mixerPlace = mixer().place();
  mixerSettings.left = mixerPlace.x();
  mixerSettings.top = mixerPlace.y();
  const QAction* entry = menuAction(command::kMixer);
  mixerSettings.visible = entry ? entry->isChecked() : mixer().isShown();
  mixerSettings.fadeTimeSeconds = mixer().fadeTimeSeconds();
  mixerSettings.playStartSeconds = mixer().playStartSeconds();
  mixerSettings.skipSilence = mixer().skipSilence();
  mixerSettings.matchBeats = mixer().matchBeats();
  mixerSettings.tempoChangePercent = mixer().tempoChangePercent();
  if (save.ok) save.ok = mixerSettings.write(ini());

  if (playlist().isOpen())
    if (QWidget* window = playlist().window())
      save.section([&] { return PlaylistSettings(ini()).writePlace(toPlace(outerRect(window))); });

  save.section([this] { return saveSongColumns(); });
  save.section([this] { return decks().save(); });
  if (!save.ok) showNotWritable(mainWindow(), pack(), QStringLiteral("mxl.ini"));
}

void App::deckCommand(int id) {
  using namespace command;
  const bool left = id <= kCueLeftDeck || id == kKeyLockLeftDeck || id == kSyncLeftDeck;
  MixerDeck* deck = left ? mixer().leftDeck() : mixer().rightDeck();
  if (!deck) return;  // nothing while that side has no deck
  switch (id) {
    case kLoadLeftDeck:
    case kLoadRightDeck: deck->loadSong(); break;
    case kPlayLeftDeck:
    case kPlayRightDeck: deck->onPlay(); break;
    case kCueLeftDeck:
    case kCueRightDeck: deck->onCue(); break;
    case kKeyLockLeftDeck:
    case kKeyLockRightDeck: deck->toggleKeyLock(); break;
    case kSyncLeftDeck:
    case kSyncRightDeck: decks().sync(deck, mainWindow()); break;
    default: break;
  }
}
