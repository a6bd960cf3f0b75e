// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// SyncLink: keeps one deck (the follower) at another's (the leader's) tempo and in phase
// with its beat grid. Sync on a deck makes one; the unattended transition makes one for the
// incoming song.
//
// How:
//   1. start: the follower's rate is set so that its tempo equals the leader's tempo now
//      (the leader's grid tempo at its play rate), and it jumps to the frame in phase
//      with the leader nearest to it; out of the range, nothing changes.
//   2. step, every kStepMs while linked: both decks' play clocks are read at one device
//      instant (the later of the two stamps; the earlier one is carried forward at its
//      rate, never by more than kStaleS: an invalid or stale reading only waits), and the
//      follower's distance from the leader's grid is taken in beats, wrapped to half a beat.
//   3. Off by more than kJumpBeyondS while the follower plays (it was started or moved):
//      it jumps to the in-phase frame nearest to it, and the next kSettleSteps steps
//      only watch (the jump's sound reaches the clock a block later). How late the sound
//      came after the jump is learnt from the first reading after it and added to the
//      next jump's target.
//   4. Otherwise the follower's rate is trimmed: the matched rate less the error over
//      kTrimS, at most kTrimLimit off it, in whole hertz. The error then stays under a few
//      microseconds: positions are sample frames of both songs, never centiseconds, so
//      nothing drifts over any length of play.
//   5. The link ends when the user changes the follower's pitch, when either deck loses its
//      song or grid, or on stop(); the follower keeps the rate it had.
//
// Threads: UI thread only. Ownership: the decks are not owned and must outlive the link
// (the owner stops it before either goes).
#include <cstdint>
#include <optional>

#include "deck/SyncDeck.h"

namespace beat_sync {
constexpr int kStepMs = 100;
constexpr double kDeviceRate = 44100.0;
constexpr double kJumpBeyondS = 0.050;
constexpr double kMostJumpLagS = 0.1;
constexpr double kTrimS = 0.5;
constexpr double kTrimLimit = 0.01;
constexpr int kSettleSteps = 3;
constexpr double kJumpWithinS = 0.0005;   // start: closer than this needs no jump
constexpr double kStaleS = 0.5;           // clocks further apart than this are not compared

// The song frame `clock` stands at at device frame `deviceFrames`.
double songFrameAt(const DeckEngine::PlayClock& clock, std::uint64_t deviceFrames);
// Beats since the grid's first beat at song frame `frame` of a song at `rate` frames a second.
double beatsAt(const SongGrid& grid, int rate, double frame);
// The tempo heard at play rate `hz` of a song at `rate`.
double tempoAt(const SongGrid& grid, int rate, double hz);
// The play rate that gives `grid` the tempo `bpm`.
double rateForTempo(const SongGrid& grid, int rate, double bpm);
// `beats` wrapped into [-0.5, 0.5).
double wrapBeats(double beats);
// The pitch bar's value (tenths of a percent) nearest to play rate `hz` of a song at `rate`.
int pitchTenthsFor(double hz, int rate);
}  // namespace beat_sync

class SyncLink {
 public:
  enum class Start { Linked, NoGrid, OutOfRange };

  SyncLink(SyncDeck& leader, SyncDeck& follower) : leader_(leader), follower_(follower) {}

  // Step 1. `rangeTenths`: the largest pitch (tenths of a percent either way) the follower
  // may take. Linked: the rate is set and step() takes over.
  Start start(int rangeTenths);
  // Steps 2-5. False once the link has ended (and after stop()).
  bool step();
  void stop() { linked_ = false; }
  bool linked() const { return linked_; }
  SyncDeck& leader() const { return leader_; }
  SyncDeck& follower() const { return follower_; }
  // The follower's distance from the leader's grid at the last step, seconds at the
  // leader's tempo (positive: late); none before the first measured step.
  std::optional<double> lastErrorS() const { return lastError_; }
  // The rate the follower is matched to now (before the trim), Hz.
  double matchedHz() const { return matchedHz_; }

 private:
  struct Measure {
    bool followerMoving = false;
    double followerFrame = 0;   // at the later clock's device instant
    double errorBeats = 0;
    double errorS = 0;
  };
  std::optional<Measure> measure() const;
  bool matchRate();
  void jump(double followerFrame, double errorBeats, const SongGrid& grid, int rate);

  SyncDeck& leader_;
  SyncDeck& follower_;
  bool linked_ = false;
  int rangeTenths_ = 0;
  unsigned pitchChanges_ = 0;
  int settle_ = 0;
  bool measureLag_ = false;
  double jumpLagS_ = 0;   // how late the last jump's sound came (learnt, see jump())
  int pitchTenths_ = 0;
  double matchedHz_ = 0;
  std::optional<double> lastError_;
};
