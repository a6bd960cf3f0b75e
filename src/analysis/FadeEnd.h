// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// FadeEnd: where a song's fade-out has fallen for good, from its analysis: the first
// moment of its last 30 s after which its short-term loudness (3 s windows, every
// 100 ms: SongAnalysis::tailShortTermLufs) stays more than `dropLu` below its integrated
// loudness to the end. A song whose last short-term value is not below that (a hard
// ending) has none: unattended playback then counts to its last sound, as before.
//
// A value's moment is the end of its 3 s window, so the fade end is never before the
// sound has fallen. Plain function of a value; any thread.
#include <optional>

#include "analysis/SongAnalysis.h"

inline constexpr double kDefaultFadeDropLu = 15.0;
inline constexpr double kMinFadeDropLu = 6.0;
inline constexpr double kMaxFadeDropLu = 30.0;

std::optional<double> findFadeEnd(const SongAnalysis& row, double dropLu);
