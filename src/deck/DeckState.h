// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The states of a deck, their status texts, and the deck's transition table.
//
// The table is the one place that says, for each state and event (and the event's
// condition), what the deck does, which state follows and how the play and CUE buttons
// look afterwards. DeckController runs it; tests read it row by row. Pure data, no threads.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// NoSong: the deck holds no song (its status text is "Status").
enum class DeckState : std::uint8_t { NoSong, Loaded, Playing, Paused, Seeking, Cued, Ended };

// A state's name ("Status", "loaded", "playing", ...), as the English pack words it; the
// window shows the language pack's status word for the state instead.
std::string_view statusText(DeckState state);
// The state whose status text is `text`; none for any other text.
std::optional<DeckState> stateFromText(std::string_view text);

// LoadSong: a song handed to the deck (the load button's, the mixer's); DropMp3: a dropped file.
enum class DeckEvent : std::uint8_t { LoadSong, DropMp3, Play, Cue, PositionAction, TimerPeriod, Close };

enum class DeckCondition : std::uint8_t {
  Always,
  FileOpens,
  FileDoesNotOpen,
  TimerCreated,
  TimerNotCreated,
  FewerThan3BlocksPastEnd,
  AtLeast3BlocksPastEnd,
};

enum class ButtonLook : std::uint8_t { Same, Up, Down };

// What a row asks of the deck, in the order the deck does it.
enum DeckAction : std::uint32_t {
  ActNone = 0,
  ActWarning = 1u << 0,       // message box 3700/902 (the file and why); nothing else changes
  ActStopTimer = 1u << 1,
  ActEngineStop = 1u << 2,
  ActStopCueLoop = 1u << 3,
  ActPlayCueLoop = 1u << 4,
  ActLoadSong = 1u << 5,      // unload, load, bar range, seek to 0 or the cue point
  ActLoadDropped = 1u << 6,   // unload, load, bar range, seek to 0
  ActStartTimerPlay = 1u << 7,  // start the timer (the condition), then play
  ActTakeCueFromBar = 1u << 8,  // cue point = bar, stored into the song's record
  ActBarToCuePoint = 1u << 9,
  ActSeekToBar = 1u << 10,
  ActApplyPosition = 1u << 11,  // the position bar's scroll code
  ActStep = 1u << 12,           // step, bar, time display
  ActEndOfSong = 1u << 13,      // stop, bar to 0 or cue point, seek, stop the timer
  ActRefuse = 1u << 14,         // close refused
  ActDestroy = 1u << 15,        // close accepted
};

using DeckStateSet = std::uint8_t;  // bit (1 << state)
constexpr DeckStateSet stateBit(DeckState s) { return static_cast<DeckStateSet>(1u << static_cast<unsigned>(s)); }
constexpr DeckStateSet kAnyState = 0x7f;

struct DeckTransition {
  DeckStateSet from;
  DeckEvent event;
  DeckCondition condition;
  std::uint32_t actions;
  std::optional<DeckState> to;  // none: the state stays what it was
  ButtonLook play;
  ButtonLook cue;
};

// Every transition of a deck. Rows are tried in order; the first whose start states,
// event and condition match is taken.
const std::array<DeckTransition, 20>& deckTransitions();

// The row for (state, event, condition), or nullptr when the event does nothing there.
const DeckTransition* findTransition(DeckState state, DeckEvent event, DeckCondition condition);
