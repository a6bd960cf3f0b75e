// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The pitch display's text for a pitch in tenths of a percent: the percent with one
// decimal, "-" when negative: 0 -> "0.0", 15 -> "1.5", -3 -> "-0.3", 200 -> "20.0". The
// decimal is always written, so a whole percent never reads as a cut number ("0.").
// Pure function, any thread.
#include <string>

std::string pitchText(int tenthsOfPercent);
