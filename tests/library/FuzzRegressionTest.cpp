// Replays every input kept from fuzzing (tests/library/data/fuzz-*) through the fuzz
// targets' bodies, so each normal and sanitizer build checks them again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KeptInputs.h"
#include "LibraryFixture.h"
#include "LibraryFuzzBodies.h"

namespace libtest {
namespace {

std::vector<std::filesystem::path> inputs(const std::string& kind) {
  return keptInputs(std::filesystem::path(MIXTREL_LIBRARY_TEST_DATA) / kind);
}

using FuzzRegressionTest = LibraryTest;

TEST_F(FuzzRegressionTest, KeptLibraryInputsLoad) {
  const auto found = inputs("fuzz-load");
  ASSERT_FALSE(found.empty());
  for (const auto& path : found) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> input = keptInputBytes(path);
    fuzzLoadLibrary(input.data(), input.size(), data_.string());
  }
}

TEST_F(FuzzRegressionTest, KeptTagInputsRead) {
  const auto found = inputs("fuzz-tag");
  ASSERT_FALSE(found.empty());
  for (const auto& path : found) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> input = keptInputBytes(path);
    fuzzReadTag(input.data(), input.size());
  }
}

}  // namespace
}  // namespace libtest
