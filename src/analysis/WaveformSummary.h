// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// WaveformSummary: a song's shape for a deck's overview. The song is cut into `columns`
// equal spans of its decoded frames; each column holds the largest absolute sample (peak)
// and the RMS of both channels over its span, each as 0..255 of full scale on a linear
// scale. Plain data; any thread may hold a copy.
//
// Stored as the `waveform` BLOB of the analysis store: the bytes "MXW1", the column count
// as a 32-bit little-endian number, then `columns` pairs of bytes (peak, rms).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WaveformSummary {
  static constexpr int kColumns = 4096;  // enough for any overview width on a screen

  struct Column {
    std::uint8_t peak = 0;
    std::uint8_t rms = 0;
  };
  std::vector<Column> columns;  // empty: no summary (not analysed, or not decodable)

  bool empty() const { return columns.empty(); }
  // The BLOB's bytes, and back; decode returns none for bytes that are not a summary.
  std::string encode() const;
  static std::optional<WaveformSummary> decode(const std::string& blob);
};
