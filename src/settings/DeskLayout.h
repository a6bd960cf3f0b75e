// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Where the windows go when mxl.ini holds no place for them (a first start): one plan for
// the whole screen, so that no window covers another and each is sized for the screen.
//
//   +---------+---------+--------+-----------+
//   | deck 0  | deck 1  | mixer  | playlist  |   the deck row: decks side by side,
//   |         |         |        |           |   the mixer and the playlist beside them
//   +---------+---------+--------+-----------+   (or stacked, or below: see deskLayout)
//   | main window: the rest of the screen       |
//   +-------------------------------------------+
//
// Invariants of the plan deskLayout returns:
// 1. Every rectangle lies inside the screen's work area.
// 2. No two rectangles overlap (the decks past those that fit in the row excepted: they
//    are stepped down over the others, as before).
// 3. A deck keeps the proportion 5 to 6 of its standard 250 by 300 and is never smaller.
// 4. The main window is never lower than kMainMinHeight, so it shows a page of songs.
// All rectangles are outer rectangles (frame and title bar included), as mxl.ini holds them.
//
// Pure arithmetic, no Qt, any thread.
#include <vector>

#include "settings/WindowSettings.h"

struct DeskArea {
  int left = 0, top = 0, width = 0, height = 0;  // the screen's work area (panels left out)
};

struct DeskPlan {
  std::vector<WindowPlace> decks;  // one per deck asked for, in the order of their numbers
  WindowPlace mixer;               // its width and height are the mixer's own
  WindowPlace playlist;
  WindowPlace main;
};

inline constexpr int kMainMinHeight = 240;
inline constexpr int kPlaylistMinWidth = 300;
inline constexpr int kPlaylistMinHeight = 150;

// The plan for `deckCount` decks (0 or more) and a mixer window of `mixerWidth` by
// `mixerHeight` on `area`.
DeskPlan deskLayout(const DeskArea& area, int deckCount, int mixerWidth, int mixerHeight);

// True when two of the rectangles overlap (a shared edge is no overlap).
bool placesOverlap(const std::vector<WindowPlace>& places);
