// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/FadeEnd.h"

#include <cstddef>

std::optional<double> findFadeEnd(const SongAnalysis& row, double dropLu) {
  const std::vector<float>& tail = row.tailShortTermLufs;
  if (!row.analysable || tail.empty()) return std::nullopt;
  const double below = row.integratedLufs - dropLu;
  std::size_t first = tail.size();   // the start of the run below `below` that reaches the end
  while (first > 0 && tail[first - 1] < below) --first;
  if (first == tail.size()) return std::nullopt;   // the song ends loud: a hard ending
  constexpr double kStep = 0.1;
  return row.tailStartS + static_cast<double>(first + 1) * kStep;
}
