#include "deck/ScrollCodes.h"

#include <algorithm>
#include <array>

namespace {

enum class Kind { Lines, Pages, Thumb, Track, ToMinimum, ToMaximum };

struct CodeRow {
  int code;
  Kind kind;
  int sign;  // direction of line and page moves
};

constexpr std::array<CodeRow, 8> kCodes = {{
    {0, Kind::Lines, -1},
    {1, Kind::Lines, +1},
    {2, Kind::Pages, -1},
    {3, Kind::Pages, +1},
    {4, Kind::Thumb, 0},
    {5, Kind::Track, 0},
    {6, Kind::ToMinimum, 0},
    {7, Kind::ToMaximum, 0},
}};

int moved(const CodeRow& row, int p, int k, const BarSteps& s) {
  switch (row.kind) {
    case Kind::Lines: return p + row.sign * s.line;
    case Kind::Pages: return p + row.sign * s.page;
    case Kind::Thumb: return k;
    case Kind::Track: return p;
    case Kind::ToMinimum: return s.minimum;
    case Kind::ToMaximum: return s.maximum;
  }
  return p;
}

}  // namespace

std::optional<ScrollOutcome> applyScrollCode(int code, int p, int k, const BarSteps& steps) {
  for (const CodeRow& row : kCodes) {
    if (row.code != code) continue;
    const int bar = std::clamp(moved(row, p, k, steps), steps.minimum, std::max(steps.minimum, steps.maximum));
    const bool tracking = row.kind == Kind::Track;
    return ScrollOutcome{bar, tracking ? k : bar, tracking, row.kind == Kind::Thumb};
  }
  return std::nullopt;
}

int volumeForBar(int barPosition) { return barPosition <= 2900 ? -barPosition : -10000; }
