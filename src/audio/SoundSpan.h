// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SoundSpan: where a song's sound begins and ends, so unattended playback can pass over
// the silence many songs have at their start and end. Sound is a block of 10 ms whose
// loudest sample is above -60 dBFS (33 of 32768).
//
// findSoundSpan decodes only the head of the song (up to its first sound, at most
// kHeadLimitCs) and its tail (windows of kTailWindowCs back from the end, at most
// kTailLimitCs), so a song with sound at both ends costs about one tail window of
// decoding, a few milliseconds.
//
// Threads: whichever thread owns the decoder at the time (the deck engine calls it on the
// UI thread at load, with the deck timer stopped). Allocates one block buffer; never on
// the audio thread or the deck-timer thread.
#pragma once

class DecoderStream;

struct SoundSpan {
  static constexpr int kUnknown = -1;
  int firstSoundCs = 0;          // start of the first block with sound; 0 when none was found
  int soundEndCs = kUnknown;     // end of the last block with sound; kUnknown when not found
};

inline constexpr int kSilenceThreshold = 33;    // peak sample magnitude of 16-bit sound
inline constexpr int kHeadLimitCs = 30 * 100;   // leading silence searched at most
inline constexpr int kTailWindowCs = 4 * 100;   // one step back from the end
inline constexpr int kTailLimitCs = 30 * 100;   // trailing silence searched at most

// Pre: the decoder is open. Post: the decoder stands at an unspecified position (the
// caller seeks before it plays).
SoundSpan findSoundSpan(DecoderStream& decoder);
