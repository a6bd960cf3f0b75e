// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/DeckState.h"

namespace {

// Describes a deck's behaviour as constant data and answers lookups in it; nothing here changes a
// deck or carries out an action. A state's number indexes this text list, while a state, event and
// condition together pick a transition row, whose action bits and next state are left to the
// caller. The texts must stand in the order of DeckState's values, because statusText and
// stateFromText convert between index and state by a plain cast.
constexpr std::array<std::string_view, 7> kTexts = {"Status", "loaded", "playing", "paused",
                                                     "seeking", "cued", "ended"};

constexpr DeckStateSet bits(std::initializer_list<DeckState> states) {
  DeckStateSet set = 0;
  for (DeckState s : states) set |= stateBit(s);
  return set;
}

using S = DeckState;
using E = DeckEvent;
using C = DeckCondition;
using L = ButtonLook;

constexpr DeckStateSet kPlayingOrSeeking = bits({S::Playing, S::Seeking});
// Playing is bit 2 and Seeking bit 4, so that pair is 0x14 and the rest is 0x7f & ~0x14 = 0x6b.
// The mask drops the bits above the seven states, which ~ would otherwise leave set.
constexpr DeckStateSet kNotPlayingOrSeeking = kAnyState & ~kPlayingOrSeeking;

// NoSong has no row for Play, Cue or PositionAction, so findTransition gives nullptr there. A new
// row also needs the array size raised, here and in both declarations of deckTransitions.
const std::array<DeckTransition, 20> kTransitions = {{
    {kNotPlayingOrSeeking, E::LoadSong, C::FileOpens, ActLoadSong, S::Loaded, L::Up, L::Down},
    {kNotPlayingOrSeeking, E::LoadSong, C::FileDoesNotOpen, ActWarning, std::nullopt, L::Same, L::Same},
    {kPlayingOrSeeking, E::LoadSong, C::Always, ActNone, std::nullopt, L::Same, L::Same},
    {kPlayingOrSeeking, E::DropMp3, C::Always, ActNone, std::nullopt, L::Same, L::Same},
    {kNotPlayingOrSeeking, E::DropMp3, C::Always, ActLoadDropped, S::Loaded, L::Up, L::Down},
    {bits({S::Loaded, S::Paused, S::Cued, S::Ended}), E::Play, C::TimerCreated, ActStartTimerPlay, S::Playing, L::Down, L::Up},
    {bits({S::Seeking}), E::Play, C::TimerCreated, ActStopCueLoop | ActStartTimerPlay, S::Playing, L::Down, L::Up},
    {bits({S::Seeking}), E::Play, C::TimerNotCreated, ActStopCueLoop, std::nullopt, L::Same, L::Same},
    {bits({S::Playing}), E::Play, C::Always, ActStopTimer | ActEngineStop, S::Paused, L::Up, L::Same},
    {bits({S::Cued}), E::Cue, C::Always, ActNone, std::nullopt, L::Same, L::Same},
    {bits({S::Playing}), E::Cue, C::Always, ActStopTimer | ActEngineStop | ActBarToCuePoint | ActSeekToBar, S::Cued, L::Up, L::Down},
    {bits({S::Seeking}), E::Cue, C::Always, ActStopCueLoop | ActTakeCueFromBar | ActSeekToBar, S::Cued, L::Up, L::Down},
    {bits({S::Loaded, S::Paused, S::Ended}), E::Cue, C::Always, ActBarToCuePoint | ActSeekToBar, S::Cued, L::Up, L::Down},
    {bits({S::Playing}), E::PositionAction, C::Always, ActStopTimer | ActEngineStop | ActPlayCueLoop | ActApplyPosition, S::Seeking, L::Up, L::Up},
    {bits({S::Loaded, S::Paused, S::Cued, S::Ended}), E::PositionAction, C::Always, ActPlayCueLoop | ActApplyPosition, S::Seeking, L::Up, L::Up},
    {bits({S::Seeking}), E::PositionAction, C::Always, ActApplyPosition, std::nullopt, L::Same, L::Same},
    {bits({S::Playing}), E::TimerPeriod, C::FewerThan3BlocksPastEnd, ActStep, std::nullopt, L::Same, L::Same},
    {bits({S::Playing}), E::TimerPeriod, C::AtLeast3BlocksPastEnd, ActStep | ActEndOfSong, S::Ended, L::Up, L::Down},
    {bits({S::Playing}), E::Close, C::Always, ActRefuse, std::nullopt, L::Same, L::Same},
    {kAnyState & ~stateBit(S::Playing), E::Close, C::Always, ActDestroy, std::nullopt, L::Same, L::Same},
}};

}  // namespace

std::string_view statusText(DeckState state) { return kTexts[static_cast<std::size_t>(state)]; }

// The whole text must match, case included: "cued" is found at index 5, which is DeckState::Cued.
std::optional<DeckState> stateFromText(std::string_view text) {
  for (std::size_t i = 0; i < kTexts.size(); ++i)
    if (kTexts[i] == text) return static_cast<DeckState>(i);
  return std::nullopt;
}

const std::array<DeckTransition, 20>& deckTransitions() { return kTransitions; }

const DeckTransition* findTransition(DeckState state, DeckEvent event, DeckCondition condition) {
  for (const DeckTransition& row : kTransitions) {
    // A row marked Always accepts whatever condition is passed, but passing Always does not match
    // a conditional row: Playing with TimerPeriod and Always gives nullptr.
    if ((row.from & stateBit(state)) && row.event == event &&
        (row.condition == condition || row.condition == DeckCondition::Always))
      return &row;
  }
  return nullptr;
}
