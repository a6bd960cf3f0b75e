// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Stress with a sound server restart: two decks play on two PulseAudio devices (main
// output and pre-listening) with their deck timers, a third thread makes and releases
// buffers on the main device, and the server is killed (by this program, pid in argv)
// and started again (by run_restart_stress.sh). Under ThreadSanitizer and with the
// real-time checks of debug builds, nothing may race, wait or allocate on the audio
// threads; afterwards both devices play again and the decks go on from where they stood.
// Exit status: 0 passed, 1 failed (a line on stderr says why), 77 no server.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/DeckEngine.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int fail(const char* why) {
  std::fprintf(stderr, "restart stress: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: restart_stress SERVER_PID MP3");
  auto system = SoundSystem::create("pulse");
  if (system->backendName() != "pulse") return 77;
  const auto list = system->devices();
  if (list.size() < 2) return fail("the server has fewer than two sinks");
  auto main = system->open(list[0].identity);
  auto prelisten = system->open(list[1].identity, "Mixtrel pre-listening");
  if (!main || !prelisten) return fail("the devices do not open");

  std::vector<std::unique_ptr<DeckEngine>> decks;
  for (int i = 0; i < 2; ++i) {
    decks.push_back(std::make_unique<DeckEngine>());
    decks.back()->attachDevices(main.get(), prelisten.get());
    if (!decks.back()->load(argv[2], 10)) return fail("the song does not load");
    decks.back()->play();
  }
  std::atomic<bool> running{true};
  std::atomic<int> position{0};   // the first deck's, from its timer
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < decks.size(); ++i)
    threads.emplace_back([&running, &position, deck = decks[i].get(), first = i == 0] {
      auto next = Clock::now();
      while (running.load()) {
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
        const int p = deck->step();
        if (first) position.store(p);
      }
    });
  threads.emplace_back([&running, &main] {
    const WaveFormat format{WaveFormat::kFormatPcm, 1, 22050, 44100, 2, 16, 0};
    while (running.load()) {
      auto buffer = main->createBuffer(format, 8820);
      if (buffer) {
        buffer->setVolume(-3000);
        buffer->play();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
  });

  bool ok = true;
  const char* why = "";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  kill(static_cast<pid_t>(std::atoi(argv[1])), SIGKILL);
  if (!waitUntil([&] { return main->link() != SoundLink::Up && prelisten->link() != SoundLink::Up; },
                 std::chrono::seconds(10))) {
    ok = false;
    why = "the loss of the server was not noticed";
  }
  const std::uint64_t standing = main->framesMixed();
  const int positionAtLoss = position.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (ok && main->framesMixed() != standing) {
    ok = false;
    why = "the device mixed without a server";
  }
  if (ok && !waitUntil([&] { return main->link() == SoundLink::Up && prelisten->link() == SoundLink::Up; },
                       std::chrono::seconds(20))) {
    ok = false;
    why = "the devices did not come back";
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (ok && main->framesMixed() <= standing) {
    ok = false;
    why = "nothing mixed after the return";
  }
  const int positionAfter = position.load();
  if (ok && (positionAfter <= positionAtLoss || positionAfter > positionAtLoss + 300)) {
    ok = false;
    why = "the deck did not go on from where it stood";
  }
  running.store(false);
  for (auto& t : threads) t.join();
  for (auto& deck : decks) deck->unload();
  std::fprintf(stderr, "restart stress: position at loss %d, 1 s after the return %d (centiseconds)\n", positionAtLoss,
               positionAfter);
  return ok ? 0 : fail(why);
}
