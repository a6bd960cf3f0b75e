// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/WaveformSummary.h"

namespace {
// Turns a summary's columns into a byte string and back. encode writes the header and the columns,
// and decode accepts only a string whose tag and exact length fit that layout; a summary without
// columns becomes 8 bytes and reads back as empty.
constexpr char kMagic[4] = {'M', 'X', 'W', '1'};
constexpr std::size_t kHeader = 8;
}  // namespace

std::string WaveformSummary::encode() const {
  std::string blob(kMagic, 4);
  const auto n = static_cast<std::uint32_t>(columns.size());
  // Shifting fixes the byte order whatever the machine's own: 4096 is written as 0, 16, 0, 0.
  for (int i = 0; i < 4; ++i) blob.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  blob.reserve(kHeader + 2 * columns.size());
  for (const Column& c : columns) {
    blob.push_back(static_cast<char>(c.peak));
    blob.push_back(static_cast<char>(c.rms));
  }
  return blob;
}

std::optional<WaveformSummary> WaveformSummary::decode(const std::string& blob) {
  if (blob.size() < kHeader || blob.compare(0, 4, kMagic, 4) != 0) return std::nullopt;
  std::uint32_t n = 0;
  // Where char is signed, a byte from 128 up would widen to a negative number and set the higher
  // bits too, hence the cast.
  for (int i = 0; i < 4; ++i) n |= std::uint32_t(static_cast<unsigned char>(blob[4 + i])) << (8 * i);
  if (blob.size() != kHeader + 2 * std::size_t(n)) return std::nullopt;
  WaveformSummary summary;
  summary.columns.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    summary.columns[i].peak = static_cast<std::uint8_t>(blob[kHeader + 2 * i]);
    summary.columns[i].rms = static_cast<std::uint8_t>(blob[kHeader + 2 * i + 1]);
  }
  return summary;
}
