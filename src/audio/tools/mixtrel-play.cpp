// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// mixtrel-play: plays one MP3 file through a DeckEngine on the sound devices given on the
// command line, as a deck does: load, seek, pitch and volumes, play, a step every 100 ms
// until the song has played out or the given time is over. A test tool (end-to-end
// listening tests, quick checks of the sound layer); not installed.
//
//   mixtrel-play --list
//   mixtrel-play FILE [--main DEV] [--prelisten DEV] [--pitch Q] [--main-volume V]
//                     [--prelisten-volume V] [--seconds S] [--start CS] [--verbose]
//
// DEV is a device identity ({...}, 38 characters), an index of --list, "default" or
// "none". Defaults: main on the default output, no pre-listening, pitch 0, volumes 0
// (full level), play to the end. The backend follows MXL_SOUND (pulse, null, wav:FOLDER).
// Exit status: 0 played, 1 bad arguments, 2 the file does not decode, 3 no device opened.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/DeckEngine.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

struct Options {
  std::string file;
  std::string mainDevice = "default";
  std::string prelistenDevice = "none";
  int pitch = 0;
  int mainVolume = 0;
  int prelistenVolume = 0;
  double seconds = -1;   // to the end
  int startCs = 0;
  bool list = false;
  bool verbose = false;
};

int usage() {
  std::fprintf(stderr,
               "usage: mixtrel-play --list\n"
               "       mixtrel-play FILE [--main DEV] [--prelisten DEV] [--pitch Q] [--main-volume V]\n"
               "                         [--prelisten-volume V] [--seconds S] [--start CS] [--verbose]\n"
               "DEV: identity {...}, index from --list, \"default\" or \"none\"\n");
  return 1;
}

bool parseInt(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--list") {
      o.list = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--main" && hasValue) {
      o.mainDevice = argv[++i];
    } else if (a == "--prelisten" && hasValue) {
      o.prelistenDevice = argv[++i];
    } else if (a == "--pitch" && hasValue) {
      if (!parseInt(argv[++i], o.pitch)) return false;
    } else if (a == "--main-volume" && hasValue) {
      if (!parseInt(argv[++i], o.mainVolume)) return false;
    } else if (a == "--prelisten-volume" && hasValue) {
      if (!parseInt(argv[++i], o.prelistenVolume)) return false;
    } else if (a == "--start" && hasValue) {
      if (!parseInt(argv[++i], o.startCs)) return false;
    } else if (a == "--seconds" && hasValue) {
      char* end = nullptr;
      o.seconds = std::strtod(argv[++i], &end);
      if (*end != '\0') return false;
    } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
      o.file = a;
    } else {
      return false;
    }
  }
  return o.list || !o.file.empty();
}

// "none": no device; "default": the default output; an index of the list; an identity.
std::unique_ptr<SoundDevice> openDevice(SoundSystem& system, const std::string& choice, std::string_view stream) {
  if (choice == "none") return nullptr;
  if (choice == "default") return system.open("", stream);
  int index = 0;
  if (parseInt(choice.c_str(), index)) {
    const auto devices = system.devices();
    if (index < 0 || static_cast<std::size_t>(index) >= devices.size()) {
      std::fprintf(stderr, "mixtrel-play: no device %d\n", index);
      return nullptr;
    }
    return system.open(devices[static_cast<std::size_t>(index)].identity, stream);
  }
  if (!isGuidText(choice)) std::fprintf(stderr, "mixtrel-play: \"%s\" is no identity; using the default\n", choice.c_str());
  return system.open(choice, stream);
}

void listDevices(SoundSystem& system) {
  const auto devices = system.devices();
  for (std::size_t i = 0; i < devices.size(); ++i)
    std::printf("%zu %s %s (%s)\n", i, devices[i].identity.c_str(), devices[i].description.c_str(),
                devices[i].name.c_str());
}

// The deck timer: a step every 100 ms on this thread until the end or the time is over.
void playOut(DeckEngine& engine, const Options& o) {
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  auto next = begin;
  for (int period = 0;; ++period) {
    next += std::chrono::milliseconds(100);
    std::this_thread::sleep_until(next);
    const int position = engine.step();
    const std::string text = engine.timeText(position, 1);
    if (o.verbose && period % 10 == 9) {
      std::printf("%s %s\n", text.c_str(), engine.timeText(position, 0).c_str());
      std::fflush(stdout);   // a reader follows the time as it goes
    }
    if (engine.blocksPastEnd() >= DeckEngine::kEndBlocks) break;
    if (o.seconds >= 0 && std::chrono::duration<double>(Clock::now() - begin).count() >= o.seconds) break;
  }
  engine.stop();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  auto system = SoundSystem::fromEnvironment();
  if (o.list) {
    listDevices(*system);
    return 0;
  }
  const auto mainDevice = openDevice(*system, o.mainDevice, "Mixtrel main output");
  const auto prelistenDevice = openDevice(*system, o.prelistenDevice, "Mixtrel pre-listening");
  if (!mainDevice && !prelistenDevice) {
    std::fprintf(stderr, "mixtrel-play: no device opened\n");
    return 3;
  }
  DeckEngine engine;
  engine.attachDevices(mainDevice.get(), prelistenDevice.get());
  if (!engine.load(o.file, 10)) {
    std::fprintf(stderr, "mixtrel-play: %s does not decode\n", o.file.c_str());
    return 2;
  }
  engine.seek(o.startCs);
  engine.setPitch(o.pitch);
  engine.setMainVolume(o.mainVolume);
  engine.setPrelistenVolume(o.prelistenVolume);
  if (o.verbose)
    std::printf("%s: %u s, %u Hz, %u channel(s); main %s, pre-listening %s\n", o.file.c_str(),
                engine.durationSeconds(), engine.format().samplesPerSec, engine.format().channels,
                mainDevice ? mainDevice->description().c_str() : "none",
                prelistenDevice ? prelistenDevice->description().c_str() : "none");
  engine.play();
  playOut(engine, o);
  engine.unload();
  return 0;
}
