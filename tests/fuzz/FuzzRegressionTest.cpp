// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Replays every input kept from fuzzing mxl.ini, the library and the playlist files
// through the fuzz targets' bodies, one test per input (named after its file), each in a
// fresh temporary folder; a body aborts on a broken promise. The inputs of a fuzz target
// lie in tests/fuzz/<target>, which the fuzz build's fuzz.<target>.regressions replays too.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "IniFuzzBody.h"
#include "KeptInputs.h"
#include "LibraryFuzzBodies.h"
#include "PlaylistFuzzBody.h"
#include "TempFolder.h"
#include "library/SongDatabase.h"

namespace fs = std::filesystem;

namespace {

// The fuzz targets whose inputs are kept, by the fuzz build's names.
const char* const kTargets[] = {"ini", "library.load", "library.tag", "playlist"};

std::vector<fs::path> keptInputs(const std::string& kind) { return ::keptInputs(fs::path(MIXTREL_FUZZ_REGRESSIONS) / kind); }

std::string testName(const ::testing::TestParamInfo<fs::path>& info) { return keptInputName(info.param); }

class KeptInput : public ::testing::TestWithParam<fs::path> {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<TempFolder>("fuzz-regressions");
    folder_ = temp_->path();
    input_ = keptInputBytes(GetParam());
  }
  void TearDown() override { temp_.reset(); }

  std::unique_ptr<TempFolder> temp_;
  std::string folder_;
  std::vector<std::uint8_t> input_;
};

using KeptIniInput = KeptInput;
using KeptLibraryLoadInput = KeptInput;
using KeptLibraryTagInput = KeptInput;
using KeptPlaylistInput = KeptInput;

TEST_P(KeptIniInput, KeepsPromises) { fuzzIniFile(input_.data(), input_.size(), folder_); }

TEST_P(KeptLibraryLoadInput, KeepsPromises) { fuzzLoadLibrary(input_.data(), input_.size(), folder_); }

TEST_P(KeptLibraryTagInput, KeepsPromises) { fuzzReadTag(input_.data(), input_.size()); }

TEST_P(KeptPlaylistInput, KeepsPromises) {
  SongDatabase database(folder_ + "/Data");
  database.load();
  fillPlaylistFuzzLibrary(database);
  fuzzPlaylistFile(input_.data(), input_.size(), database, folder_);
}

INSTANTIATE_TEST_SUITE_P(Ini, KeptIniInput, ::testing::ValuesIn(keptInputs("ini")), testName);
INSTANTIATE_TEST_SUITE_P(LibraryLoad, KeptLibraryLoadInput, ::testing::ValuesIn(keptInputs("library.load")), testName);
INSTANTIATE_TEST_SUITE_P(LibraryTag, KeptLibraryTagInput, ::testing::ValuesIn(keptInputs("library.tag")), testName);
INSTANTIATE_TEST_SUITE_P(Playlist, KeptPlaylistInput, ::testing::ValuesIn(keptInputs("playlist")), testName);

// A missing or emptied folder would leave its target without a replay, not fail one.
TEST(KeptInputs, EveryTargetKeepsSome) {
  for (const char* target : kTargets) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(keptInputs(target).empty());
  }
}

}  // namespace
