// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SongMeasures: the one list of the measures every analysis pass runs, and the analyser's
// version that the store keeps with each row. A measure added here (the tempo's, say)
// reaches the background pool and the analysis at load alike; raising kAnalyserVersion
// makes the pool redo every older row.
//
// Threads: any; each call gives a new, independent set for the calling thread.
#include <memory>
#include <vector>

#include "analysis/SongMeasure.h"

inline constexpr int kAnalyserVersion = 1;

std::vector<std::unique_ptr<SongMeasure>> makeSongMeasures();
