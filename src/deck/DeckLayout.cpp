// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/DeckLayout.h"

#include <algorithm>

namespace {

using C = DeckControl;
using F = DeckFont;

const std::array<ControlPlace, kDeckControlCount> kPlaces = {{
    {C::LoadButton, 0.016, 0.0133333, 0.2600003, 0.0833333, 0, F::Load},
    {C::BendDown, 0.5760369, 0.0133333, 0.1200048, 0.1, 0, F::Bend},
    {C::BendUp, 0.7042254, 0.0133333, 0.1200048, 0.1, 0, F::Bend},
    {C::PitchBar, 0.8561644, 0.0133333, 0.1, 0.5, 0, F::None},
    {C::DisplayBackground, 0.016, 0.12, 0.6439979, 0.2, 0, F::None},
    {C::TimeButton, 0.032, 0.1333333, 0.1799986, 0.0666667, 0, F::Small},
    // The pitch label reaches left into the empty part of the display's top row, right of
    // the Time button, so that "Tempo:" and longer words keep the label's font.
    {C::PitchLabel, 0.228, 0.1333333, 0.268, 0.0466666, 0, F::Small},
    {C::PitchDisplay, 0.5, 0.1333333, 0.1479991, 0.0466666, 0, F::Small},
    {C::TimeDisplay, 0.032, 0.2133333, 0.6200012, 0.1, 0, F::Time},
    {C::PositionBar, 0.016, 0.32, 0.6439979, 0.0566665, 0, F::None},
    {C::ZeroButton, 0.6798097, 0.2399808, 0.16, 0.0666667, 0, F::ZeroStatus},
    {C::StatusField, 0.016, 0.4533092, 0.2, 0.0666667, 0, F::ZeroStatus},
    {C::CueButton, 0.4800768, 0.3832886, 0.16, 0.1333333, 0, F::Cue},
    {C::PlayButton, 0.6720430, 0.3832886, 0.16, 0.1333333, 0, F::None},
    {C::Separator, 0, 0.5333333, 1, 0, 2, F::None},
    {C::MainVolumeBar, 0.016, 0.5602241, 0.1, 0.2966479, 0, F::None},
    {C::LedButton, 0.1440092, 0.5602241, 0.1, 0.0833333, 0, F::None},
    {C::PrelistenBar, 0.1440092, 0.6433350, 0.1, 0.2099958, 0, F::None},
    {C::TitleFrame, 0.2639916, 0.5602241, 0.6958942, 0.1233350, 0, F::None},
    {C::CueLoadBox, 0.2720348, 0.7067138, 0.6640018, 0.0566669, 0, F::Small},
    // The two fader labels side by side under their bars: the main output's from the left
    // edge to the pre-listening bar, the pre-listening one from its bar into the free room
    // under the Cue-Load box ("Haupt" "Hörer", "Sortie" "Casque").
    {C::AuxLabel, 0.008, 0.8667013, 0.136, 0.0466666, 0, F::Small},
    {C::HeadLabel, 0.1440092, 0.8667013, 0.24, 0.0466666, 0, F::Small},
    {C::TitleLine1, 0.2800022, 0.5733287, 0.6640018, 0.0466666, 0, F::Small},
    {C::TitleLine2, 0.2800022, 0.6266842, 0.6640018, 0.0466666, 0, F::Small},
    // Key lock: beside the status field, left of CUE.
    {C::KeyLockButton, 0.24, 0.4533092, 0.2, 0.0666667, 0, F::ZeroStatus},
    // The free row between the position bar and the status field, left of CUE: the song's
    // loudness gain right of its tempo.
    {C::GainText, 0.28, 0.3866667, 0.18, 0.0466666, 0, F::Small},
    // Tempo: Sync under the bend buttons, the song's tempo at the pitch under the position bar.
    {C::SyncButton, 0.6798097, 0.1466667, 0.16, 0.0666667, 0, F::ZeroStatus},
    {C::TempoDisplay, 0.016, 0.3866667, 0.26, 0.0466666, 0, F::Small},
}};

const std::array<FontSpec, 6> kFonts = {{
    {F::Load, 0.04, 700},
    {F::Bend, 0.0533333, 700},
    {F::Time, 0.0833333, 700},
    {F::ZeroStatus, 0.0366667, 700},
    {F::Cue, 0.0433334, 700},
    {F::Small, 0.0366667, 400},
}};

// The small addend lifts products that seven-place factors leave just short: 0.2133333 x 300 is
// 63.99999 and becomes 64, not 63.
int pixels(double factor, int size) { return static_cast<int>(factor * size + 1.5e-5); }

}  // namespace

const std::array<ControlPlace, kDeckControlCount>& deckLayoutTable() { return kPlaces; }

const std::array<FontSpec, 6>& deckFontTable() { return kFonts; }

// At 250 by 300 LoadButton gives left 4, top 4, width 65, height 25. Separator has a height factor
// of 0, so its fixed 2 pixels apply at every window size.
PixelRect deckControlRect(DeckControl control, int outerWidth, int outerHeight) {
  const ControlPlace& p = kPlaces[static_cast<std::size_t>(control)];
  return {pixels(p.left, outerWidth), pixels(p.top, outerHeight), pixels(p.width, outerWidth),
          p.fixedHeight > 0 ? p.fixedHeight : pixels(p.height, outerHeight)};
}

int deckFontPixels(DeckFont font, int outerHeight) {
  for (const FontSpec& f : kFonts)
    if (f.font == font) return pixels(f.heightFactor, outerHeight);
  // DeckFont::None has no row in the table, so it ends here with 0.
  return 0;
}

// Multiplying first matters, since 5 / 6 alone is 0 in integers.
int proportionalWidth(int outerHeight) { return outerHeight * 5 / 6; }

int deckScaledPixels(int standardPixels, int outerHeight) {
  // Division drops the fraction: 13 at height 150 gives 6, while 1 would give 0 and is raised to
  // 1.
  return std::max(1, standardPixels * outerHeight / kStandardHeight);
}
