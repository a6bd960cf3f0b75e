// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The deck window's layout: every control's place as factors of the window's outer width
// and height, and the six fonts as factors of the outer height. One table each; the
// standard layout is the one at 250 by 300. Pure data and arithmetic, any thread.
#include <array>
#include <cstddef>

// The 28 controls of a deck window in their order of creation (key lock, gain and tempo last).
enum class DeckControl : std::size_t {
  LoadButton, BendDown, BendUp, PitchBar, DisplayBackground, TimeButton, PitchLabel, PitchDisplay,
  TimeDisplay, PositionBar, ZeroButton, StatusField, CueButton, PlayButton, Separator, MainVolumeBar,
  LedButton, PrelistenBar, TitleFrame, CueLoadBox, AuxLabel, HeadLabel, TitleLine1, TitleLine2,
  KeyLockButton,
  GainText,   // the song's loudness gain ("+3.2 dB")
  SyncButton, TempoDisplay,
};
inline constexpr std::size_t kDeckControlCount = 28;

// The six fonts: the windows' one font (ui/UiFont.h) in these sizes and weights.
enum class DeckFont : std::size_t { Load, Bend, Time, ZeroStatus, Cue, Small, None };

struct PixelRect {
  int left, top, width, height;
  bool operator==(const PixelRect&) const = default;
};

struct ControlPlace {
  DeckControl control;
  double left, top, width, height;  // factors of W (left, width) and H (top, height)
  int fixedHeight;                  // > 0: a height in pixels instead of a factor
  DeckFont font;
};

struct FontSpec {
  DeckFont font;
  double heightFactor;  // character height in pixels = factor x H
  int weight;           // 700 bold, 400 normal
};

const std::array<ControlPlace, kDeckControlCount>& deckLayoutTable();
const std::array<FontSpec, 6>& deckFontTable();

// A control's rectangle for outer size W x H. Products are truncated to whole pixels;
// the factors are given to seven places, so a product within 1.5e-5 below a whole number
// counts as that number (0.0133333 x 300 is 4).
PixelRect deckControlRect(DeckControl control, int outerWidth, int outerHeight);
// A font's character height in pixels at outer height H.
int deckFontPixels(DeckFont font, int outerHeight);
// The width that keeps the proportion 5 to 6 for outer height H (H x 5 / 6, so 300 gives 250).
int proportionalWidth(int outerHeight);

inline constexpr int kStandardWidth = 250;
inline constexpr int kStandardHeight = 300;

// The parts the controls draw at a size of their own (the LED image, the check box's
// square, the scroll bars' arrows) grow and shrink with the deck: a part that measures
// `standardPixels` on the standard deck measures standardPixels x H / 300 (at least 1).
int deckScaledPixels(int standardPixels, int outerHeight);
