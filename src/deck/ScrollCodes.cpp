// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/ScrollCodes.h"

#include <algorithm>
#include <array>

#include "audio/sound/SoundBuffer.h"

namespace {

// Turns a scroll code into a new bar position by table: applyScrollCode finds the code's row,
// moved() computes the raw target from the row's kind and sign, and the result is then clamped to
// the bar's range. volumeForBar stands apart and maps a volume bar position to an attenuation.
enum class Kind { Lines, Pages, Thumb, Track, ToMinimum, ToMaximum };

struct CodeRow {
  ScrollCode code;
  Kind kind;
  int sign;  // direction of line and page moves
};

constexpr std::array<CodeRow, 8> kCodes = {{
    {ScrollCode::LineUp, Kind::Lines, -1},
    {ScrollCode::LineDown, Kind::Lines, +1},
    {ScrollCode::PageUp, Kind::Pages, -1},
    {ScrollCode::PageDown, Kind::Pages, +1},
    {ScrollCode::ThumbPosition, Kind::Thumb, 0},
    {ScrollCode::ThumbTrack, Kind::Track, 0},
    {ScrollCode::Top, Kind::ToMinimum, 0},
    {ScrollCode::Bottom, Kind::ToMaximum, 0},
}};

int moved(const CodeRow& row, int barPosition, int thumbPosition, const BarSteps& s) {
  switch (row.kind) {
    case Kind::Lines: return barPosition + row.sign * s.line;
    case Kind::Pages: return barPosition + row.sign * s.page;
    case Kind::Thumb: return thumbPosition;
    case Kind::Track: return barPosition;
    case Kind::ToMinimum: return s.minimum;
    case Kind::ToMaximum: return s.maximum;
  }
  return barPosition;
}

}  // namespace

std::optional<ScrollOutcome> applyScrollCode(ScrollCode code, int barPosition, int thumbPosition,
                                             const BarSteps& steps) {
  for (const CodeRow& row : kCodes) {
    if (row.code != code) continue;
    // A volume bar at 2950 paged down reaches 3050 and is cut to 3000. The inner max keeps the
    // bounds in order, as std::clamp requires, even if maximum is below minimum.
    const int bar = std::clamp(moved(row, barPosition, thumbPosition, steps), steps.minimum,
                               std::max(steps.minimum, steps.maximum));
    const bool tracking = row.kind == Kind::Track;
    // While tracking, value is the thumb position as given, not clamped.
    return ScrollOutcome{bar, tracking ? thumbPosition : bar, tracking, row.kind == Kind::Thumb};
  }
  return std::nullopt;
}

// 2900 gives -2900; 2901 is already silent.
int volumeForBar(int barPosition) { return barPosition <= 2900 ? -barPosition : SoundBuffer::kSilentVolume; }
