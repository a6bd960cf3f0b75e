// libFuzzer target: a Data.sdb with its four index files, loaded and walked.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "LibraryFuzzBodies.h"

namespace {

// One folder per fuzzing process, in memory when /dev/shm exists (the library flushes
// its writes to disk).
const std::string& folder() {
  static const std::string path = [] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/mixtrel-fuzz-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzLoadLibrary(data, size, folder());
  return 0;
}
