// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// libFuzzer target: mxl.ini files of any bytes, read and written key by key.

#include <cstdint>
#include <string>

#include "../common/FuzzSupport.h"
#include "IniFuzzBody.h"

namespace {

const std::string& folder() {
  static const fuzz::Workspace workspace("ini");
  return workspace.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzIniFile(data, size, folder());
  return 0;
}
