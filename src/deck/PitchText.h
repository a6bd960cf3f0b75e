// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The pitch display's text for a pitch in tenths of a percent: the percent with at most
// three significant digits, "-" when negative, the decimal point always written and a
// trailing zero after it dropped: 0 -> "0.", 15 -> "1.5", -3 -> "-0.3", 200 -> "20.".
// Pure function, any thread.
#include <string>

std::string pitchText(int tenthsOfPercent);
