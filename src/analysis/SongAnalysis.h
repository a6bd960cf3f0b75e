// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SongAnalysis: what the background analysis knows of one song file, as a value. One row
// of the analysis store (Data/Analysis.db, table `analysis`, docs/ANALYSIS.md) holds one.
// Plain data: any thread may hold a copy; nobody shares one between threads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/WaveformSummary.h"

struct SongAnalysis {
  // The file this row describes, and the file's state when it was analysed: a row whose
  // size or mtime differ from the file's now is stale and is analysed again.
  std::string path;        // as the song's record holds it (bytes as stored)
  std::int64_t size = 0;   // bytes
  std::int64_t mtimeNs = 0;  // nanoseconds since the epoch
  int analyser = 0;        // the analyser's version; an older one is redone
  // False when the file could not be decoded: the row says so and the song plays at
  // unity gain, with no waveform.
  bool analysable = false;

  double durationS = 0;    // decoded length
  // EBU R128 over the whole song (libebur128, histogram mode).
  double integratedLufs = 0;
  double loudnessRangeLu = 0;
  double truePeakDbtp = 0;
  // The span between the first and the last block above -60 dBFS after an 80 Hz high-pass
  // (the same span unattended playback starts and ends at).
  double soundStartS = 0;
  double soundEndS = 0;
  // Where a fade-out has fallen for good 15 LU (the setting's default) below the integrated
  // loudness in the last 30 s; none for a hard ending.
  std::optional<double> fadeEndS;
  // The short-term loudness (LUFS, 3 s windows) of the song's last 30 s, every 100 ms; the
  // first value's window ends at tailStartS + 0.1 s. A fade end for another drop than the
  // default is found from it (FadeEnd.h).
  double tailStartS = 0;
  std::vector<float> tailShortTermLufs;

  WaveformSummary waveform;

  // Tempo: a constant-tempo grid (bpm, first beat where it sounds in the decoded song's
  // time) when one was found; `beats` holds the detected beats only where the tempo is not
  // constant.
  std::optional<double> bpm;
  double firstBeatS = 0;
  std::vector<double> beats;
};
