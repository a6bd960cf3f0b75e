// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// libFuzzer target: .mxp and .m3u playlists of any bytes, read against a small library
// and saved again.

#include <cstdint>
#include <memory>
#include <string>

#include "../common/FuzzSupport.h"
#include "PlaylistFuzzBody.h"
#include "library/SongDatabase.h"

namespace {

// The fuzzing process's folder, with the library in its Data folder (declared after the
// folder, so it closes before the folder goes).
struct Workspace {
  fuzz::Workspace folder{"playlist"};
  std::unique_ptr<SongDatabase> database;

  Workspace() : database(std::make_unique<SongDatabase>(folder.path() + "/Data")) {
    database->load();
    fillPlaylistFuzzLibrary(*database);
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workspace& w = workspace();
  fuzzPlaylistFile(data, size, *w.database, w.folder.path());
  return 0;
}
