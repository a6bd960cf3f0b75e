// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The scroll codes of the deck's bars and what each does to a bar's position. Every bar
// of the deck uses the one table in ScrollCodes.cpp with its own line and page sizes.
// Pure functions, any thread.
#include <optional>

// What a bar is asked to do. The numbers stay as they are: the deck window maps its
// sliders' actions onto them.
enum class ScrollCode : int {
  LineUp = 0,         // one line up or left
  LineDown = 1,       // one line down or right
  PageUp = 2,         // one page up or left
  PageDown = 3,       // one page down or right
  ThumbPosition = 4,  // the thumb was released at the thumb position
  ThumbTrack = 5,     // the thumb is being dragged, now at the thumb position
  Top = 6,            // to the top or left end
  Bottom = 7,         // to the bottom or right end
  EndScroll = 8,      // the end of scrolling: nothing changes
};

struct BarSteps {
  int line;     // the bar's line size
  int page;     // the bar's page size
  int minimum;
  int maximum;
};

// Line and page sizes of each bar.
inline constexpr BarSteps kPositionSteps{1, 10, 0, 0};    // maximum set at load
inline constexpr BarSteps kPitchSteps{1, 10, 0, 400};
inline constexpr BarSteps kVolumeSteps{10, 100, 0, 3000};

struct ScrollOutcome {
  int barPosition;  // the bar's position after the action (kept within the range)
  int value;        // the value the action asks for: barPosition, or the thumb position while tracking
  bool tracking;    // ThumbTrack: the bar stays, only `value` moves
  bool thumb;       // ThumbPosition: the thumb was released at the thumb position
};

// The outcome of `code` on a bar at `barPosition` with the thumb at `thumbPosition`; none
// for a code that does nothing (EndScroll, and any number outside the enumeration).
std::optional<ScrollOutcome> applyScrollCode(ScrollCode code, int barPosition, int thumbPosition,
                                             const BarSteps& steps);

// Volume bar position to attenuation: -v up to 2900, silence (SoundBuffer::kSilentVolume)
// beyond.
int volumeForBar(int barPosition);
