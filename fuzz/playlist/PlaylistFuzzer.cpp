// libFuzzer target: .mxp and .m3u playlists of any bytes, read against a small library
// and saved again.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "PlaylistFuzzBody.h"
#include "library/SongDatabase.h"

namespace {

// One folder per fuzzing process, in memory when /dev/shm exists (every write is
// flushed), removed when the process ends normally; the library lives in its Data folder.
struct Workspace {
  std::string folder;
  std::unique_ptr<SongDatabase> database;

  Workspace() {
    folder = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/mixtrel-fuzz-playlist-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr) abort();
    database = std::make_unique<SongDatabase>(folder + "/Data");
    database->load();
    fillPlaylistFuzzLibrary(*database);
  }
  ~Workspace() {
    database.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Workspace& w = workspace();
  fuzzPlaylistFile(data, size, *w.database, w.folder);
  return 0;
}
