// libFuzzer target: a Data.sdb with its four index files, loaded and walked.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "LibraryFuzzBodies.h"

namespace {

// One folder per fuzzing process, in memory when /dev/shm exists (the library flushes
// its writes to disk), removed when the process ends normally.
struct Workspace {
  std::string path;

  Workspace() {
    path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/mixtrel-fuzz-XXXXXX");
    if (mkdtemp(path.data()) == nullptr) abort();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& folder() {
  static const Workspace w;
  return w.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzLoadLibrary(data, size, folder());
  return 0;
}
