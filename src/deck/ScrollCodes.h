#pragma once
// The scroll codes of the deck's bars and what each does to a bar's position.
//
// Codes: 0 line up/left, 1 line down/right, 2 page up/left, 3 page down/right,
// 4 thumb position (released at k), 5 thumb track (dragged to k), 6 top/left end,
// 7 bottom/right end, 8 end of scrolling. Every bar of the deck uses the one table below
// with its own line and page sizes. Pure functions, any thread.
#include <optional>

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
  int value;        // the value the action asks for: barPosition, or k for thumb tracking
  bool tracking;    // code 5: the bar stays, only `value` moves
  bool thumb;       // code 4: the thumb was released at k
};

// The outcome of code `code` on a bar at position p with thumb position k; none for a
// code that does nothing (8 and unknown codes).
std::optional<ScrollOutcome> applyScrollCode(int code, int p, int k, const BarSteps& steps);

// Volume bar position to attenuation: -v up to 2900, silence (-10000) beyond.
int volumeForBar(int barPosition);
