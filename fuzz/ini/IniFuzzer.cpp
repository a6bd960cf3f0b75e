// libFuzzer target: mxl.ini files of any bytes, read and written key by key.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "IniFuzzBody.h"

namespace {

// One folder per fuzzing process, in memory when /dev/shm exists (every write is
// flushed), removed when the process ends normally.
struct Workspace {
  std::string folder;

  Workspace() {
    folder = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/mixtrel-fuzz-ini-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr) abort();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const std::string& folder() {
  static const Workspace w;
  return w.folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzIniFile(data, size, folder());
  return 0;
}
