// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// TempoMeasure: the song's tempo and beat grid, a measure of the analysis's one decode pass
// (SongMeasure). It fills SongAnalysis::bpm, firstBeatS and beats.
//
// How (docs/TEMPO.md has the measurements behind each choice):
//   1. add: the mono mix goes into OnsetBands (kick, snare and full-band energy every 128
//      frames), which also decimates it to 5.5-6 kHz; the decimated mix goes through the
//      Queen Mary onset detection function (complex spectral difference, qm-dsp) in windows
//      of kWindowFrames song frames every kStepFrames (128 and 64 decimated frames at
//      44.1 or 48 kHz): 11.6 ms steps, at an eighth of the full rate's cost.
//   2. finish: qm-dsp's beat tracker (TempoTrackV2) places beats on the detection function;
//      beats where nothing starts to sound (the full band rises by less than kOnsetRise
//      of its mean within 30 ms) are dropped.
//   3. A line is fitted through the beats (fitBeatGrid), and again through those from
//      the first beat of their longest stretch on: the tempo is its slope.
//   4. The octave is chosen from the song's drums within 70-180 BPM (chooseOctave).
//   5. The grid is moved to where the beats sound: the median distance of the grid's beats
//      from the full band's steepest rise near each, less kAttackBiasS (the rise's hop
//      lies a little after the attack's start).
//   6. firstBeatS: the grid's first beat where the drums play (the kick's or the snare's
//      rise reaches kFirstBeatShare of that band's on the grid's strong beats, the 90th
//      percentile, there and on one of the three beats after it).
//   7. bpm and firstBeatS are set when a grid was found; beats (the detected beats, moved
//      as the grid was) only when the second line's beats are not steady (BeatGrid::steady).
// No beats (silence, a beatless song, under 4 beats): bpm stays none.
//
// Threads: the analysis thread that made it (SongMeasure's contract). add never
// allocates: begin reserves the detection function for OnsetBands::kMaxSeconds of sound.
#include <memory>

#include "analysis/SongMeasure.h"

namespace tempo_measure {
constexpr int kStepFrames = 512;
constexpr int kWindowFrames = 1024;
constexpr double kAttackBiasS = 0.0;
constexpr double kOnsetRise = 0.1;
constexpr double kFirstBeatShare = 0.5;
}  // namespace tempo_measure

std::unique_ptr<SongMeasure> makeTempoMeasure();
