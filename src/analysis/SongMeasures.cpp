// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "analysis/SongMeasures.h"

#include "analysis/LoudnessMeasure.h"
#include "analysis/SoundSpanMeasure.h"
#include "analysis/TempoMeasure.h"
#include "analysis/TruePeakMeter.h"
#include "analysis/WaveformMeasure.h"

// Builds a new set of measures in the order the analyser begins and finishes them. The tail part
// follows the programme part so that its finish runs once the programme's fields are in the row;
// with helper threads, list position also picks the thread.
std::vector<std::unique_ptr<SongMeasure>> makeSongMeasures() {
  std::vector<std::unique_ptr<SongMeasure>> measures;
  measures.push_back(std::make_unique<LoudnessMeasure>(LoudnessMeasure::Part::Programme));
  measures.push_back(std::make_unique<LoudnessMeasure>(LoudnessMeasure::Part::Tail));   // after the programme's
  measures.push_back(std::make_unique<TruePeakMeasure>());
  measures.push_back(std::make_unique<SoundSpanMeasure>());
  measures.push_back(std::make_unique<WaveformMeasure>());
  measures.push_back(makeTempoMeasure());
  return measures;
}
