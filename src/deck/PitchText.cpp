// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/PitchText.h"

#include <cstdlib>

// Works on the magnitude and writes the sign separately, because -7 / 10 is 0 and would lose the
// minus.
std::string pitchText(int tenthsOfPercent) {
  const int magnitude = std::abs(tenthsOfPercent);
  std::string text = tenthsOfPercent < 0 ? "-" : "";
  text += std::to_string(magnitude / 10);
  text += '.';
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}
