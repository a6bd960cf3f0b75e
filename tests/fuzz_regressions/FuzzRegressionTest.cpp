// Replays every input kept from fuzzing mxl.ini and the playlist files through the fuzz
// targets' bodies, one test per input (named after its file), each in a fresh temporary
// folder; a body aborts on a broken promise.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IniFuzzBody.h"
#include "PlaylistFuzzBody.h"
#include "library/SongDatabase.h"

namespace fs = std::filesystem;

namespace {

// A missing folder makes directory_iterator throw, while an empty one gives an empty list and so
// no tests.
std::vector<fs::path> keptInputs(const std::string& kind) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(fs::path(MIXTREL_FUZZ_REGRESSIONS) / kind))
    found.push_back(entry.path());
  // The iterator's order is unspecified, so sorting keeps the order of the tests the same from run
  // to run.
  std::sort(found.begin(), found.end());
  return found;
}

// An empty file, or one that can't be opened, gives an empty vector.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "crash-key-with-trailing-blank" -> "crash_key_with_trailing_blank"
std::string testName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.filename().string();
  // gtest takes only letters, digits and underscores here, and names must be unique: "a-b" and
  // "a.b" would both become "a_b" and clash.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class KeptInput : public ::testing::TestWithParam<fs::path> {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable string, and folder_ is set
    // only once that has succeeded.
    std::string pattern = (fs::temp_directory_path() / "mixtrel-fuzz-regressions-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    input_ = bytesOf(GetParam());
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string folder_;
  std::vector<std::uint8_t> input_;
};

using KeptIniInput = KeptInput;
using KeptPlaylistInput = KeptInput;

TEST_P(KeptIniInput, KeepsPromises) { fuzzIniFile(input_.data(), input_.size(), folder_); }

TEST_P(KeptPlaylistInput, KeepsPromises) {
  // The library is built in the test's own folder and filled before the playlist body gets it, so
  // no input sees songs left by another.
  SongDatabase database(folder_ + "/Data");
  database.load();
  fillPlaylistFuzzLibrary(database);
  fuzzPlaylistFile(input_.data(), input_.size(), database, folder_);
}

INSTANTIATE_TEST_SUITE_P(Ini, KeptIniInput, ::testing::ValuesIn(keptInputs("ini")), testName);
INSTANTIATE_TEST_SUITE_P(Playlist, KeptPlaylistInput, ::testing::ValuesIn(keptInputs("playlist")), testName);

}  // namespace
