// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// libFuzzer target: a Data.sdb with its four index files, loaded and walked.

#include <cstdint>
#include <string>

#include "../common/FuzzSupport.h"
#include "LibraryFuzzBodies.h"

namespace {

const std::string& folder() {
  static const fuzz::Workspace workspace("load");
  return workspace.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzLoadLibrary(data, size, folder());
  return 0;
}
