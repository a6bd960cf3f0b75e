// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// libFuzzer target: ID3v1 tags and file names read into records, texts shown and stored;
// the same bytes read as a song file (its ID3v2 tag, when it has no ID3v1 tag).

#include <cstdint>

#include "LibraryFuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzReadTag(data, size);
  return 0;
}
