// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/DeskLayout.h"

#include <algorithm>

namespace {

// A deck is 250 by 300 at most screens' smallest; taller screens get taller decks, up to
// twice the standard, leaving at least kMainMinHeight for the main window below.
constexpr int kDeckMinHeight = 300;
constexpr int kDeckMaxHeight = 600;
constexpr double kDeckShareOfHeight = 0.42;
// Decks the row holds side by side at most; more decks are stepped down over them.
constexpr int kDecksInRow = 2;

int deckWidthFor(int height) { return height * 5 / 6; }

bool overlap(const WindowPlace& a, const WindowPlace& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// The deck height: a share of the screen, within the bounds, and low enough that the
// decks in the row and the mixer fit across the screen when they can at all.
int deckHeight(const DeskArea& area, int decksInRow, int mixerWidth) {
  int height = std::clamp(static_cast<int>(area.height * kDeckShareOfHeight), kDeckMinHeight, kDeckMaxHeight);
  height = std::min(height, std::max(kDeckMinHeight, area.height - kMainMinHeight));
  if (decksInRow > 0) {
    const int widthForDecks = area.width - mixerWidth;
    const int fitting = widthForDecks / decksInRow * 6 / 5;
    height = std::max(kDeckMinHeight, std::min(height, fitting));
  }
  return height;
}

}  // namespace

DeskPlan deskLayout(const DeskArea& area, int deckCount, int mixerWidth, int mixerHeight) {
  DeskPlan plan;
  const int inRow = std::clamp(deckCount, 0, kDecksInRow);
  const int deckH = deckHeight(area, inRow, mixerWidth);
  const int rowHeight = std::max(deckH, mixerHeight);
  const int deckW = deckWidthFor(deckH);
  for (int k = 0; k < deckCount; ++k) {
    if (k < inRow)
      plan.decks.push_back({area.left + k * deckW, area.top, deckW, deckH});
    else
      plan.decks.push_back({area.left + 10 * k, area.top + 10 * k, deckW, deckH});
  }
  int x = area.left + inRow * deckW;
  const int right = area.left + area.width;
  int mainTop = area.top + rowHeight;
  int mainWidth = area.width;

  // The mixer beside the decks, and the playlist beside the mixer, else under it, else
  // below the row at the right of the main window.
  if (right - x >= mixerWidth) {
    plan.mixer = {x, area.top, mixerWidth, mixerHeight};
    x += mixerWidth;
    if (right - x >= kPlaylistMinWidth) {
      plan.playlist = {x, area.top, right - x, rowHeight};  // beside the mixer
    } else if (rowHeight - mixerHeight >= kPlaylistMinHeight) {
      plan.playlist = {plan.mixer.left, area.top + mixerHeight, right - plan.mixer.left, rowHeight - mixerHeight};
    } else {
      mainWidth = area.width * 3 / 5;  // below the row, right of the main window
      plan.playlist = {area.left + mainWidth, mainTop, area.width - mainWidth, area.top + area.height - mainTop};
    }
  } else {
    // Too narrow for the mixer in the row: mixer and playlist share a column right of the
    // main window, under the decks.
    const int column = std::max(mixerWidth, kPlaylistMinWidth);
    mainTop = area.top + deckH;
    mainWidth = std::max(0, area.width - column);
    plan.mixer = {area.left + mainWidth, mainTop, mixerWidth, mixerHeight};
    plan.playlist = {area.left + mainWidth, mainTop + mixerHeight, column,
                     std::max(0, area.top + area.height - mainTop - mixerHeight)};
  }
  plan.main = {area.left, mainTop, mainWidth, std::max(0, area.top + area.height - mainTop)};
  return plan;
}

bool placesOverlap(const std::vector<WindowPlace>& places) {
  for (std::size_t i = 0; i < places.size(); ++i)
    for (std::size_t j = i + 1; j < places.size(); ++j)
      if (overlap(places[i], places[j])) return true;
  return false;
}
