// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SongMeasure: one measurement taken in the analysis's single decode pass over a song
// (loudness, waveform, tempo). The analyser decodes the song once and hands every block to
// each of its measures in turn; at the end each measure writes its fields into the row.
//
// Threads: a measure lives on the one analysis thread that made it, for one song at a time.
// Contract: begin, then add zero or more times, then finish; begin may follow finish again
// for the next song. add never allocates (take what is needed in begin).
#include <cstddef>
#include <cstdint>

#include "analysis/SongAnalysis.h"

class SongMeasure {
 public:
  virtual ~SongMeasure() = default;
  // A new song: `rate` frames a second, `channels` 1 or 2.
  virtual void begin(int rate, int channels) = 0;
  // Optional, right after begin: how many frames the song will have (the decoder's exact
  // length), so a measure may spend work only where it matters. Not called when unknown;
  // more or fewer frames may still come.
  virtual void expectFrames(std::int64_t frames) { (void)frames; }
  // The next `frames` frames, interleaved floats in -1..1.
  virtual void add(const float* samples, std::size_t frames) = 0;
  // The song's end: writes this measure's fields into `row`.
  virtual void finish(SongAnalysis& row) = 0;
};
