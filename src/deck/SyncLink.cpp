// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "deck/SyncLink.h"

#include <algorithm>
#include <cmath>

namespace beat_sync {

double songFrameAt(const DeckEngine::PlayClock& clock, std::uint64_t deviceFrames) {
  if (!clock.moving) return clock.songFrame;
  const double elapsed = static_cast<double>(deviceFrames) - static_cast<double>(clock.deviceFrames);
  return clock.songFrame + elapsed * clock.hz / kDeviceRate;
}

double beatsAt(const SongGrid& grid, int rate, double frame) {
  return (frame / rate - grid.firstBeatS) * grid.bpm / 60.0;
}

double tempoAt(const SongGrid& grid, int rate, double hz) { return grid.bpm * hz / rate; }

double rateForTempo(const SongGrid& grid, int rate, double bpm) { return rate * bpm / grid.bpm; }

double wrapBeats(double beats) { return beats - std::floor(beats + 0.5); }

int pitchTenthsFor(double hz, int rate) { return static_cast<int>(std::lround((hz / rate - 1.0) * 1000.0)); }

}  // namespace beat_sync

using namespace beat_sync;

SyncLink::Start SyncLink::start(int rangeTenths) {
  linked_ = false;
  lastError_.reset();
  if (!leader_.grid() || !follower_.grid() || leader_.sampleRate() <= 0 || follower_.sampleRate() <= 0)
    return Start::NoGrid;
  rangeTenths_ = rangeTenths;
  if (!matchRate()) return Start::OutOfRange;
  pitchChanges_ = follower_.pitchChanges();
  settle_ = 0;
  linked_ = true;
  // To the nearest beat in phase now, playing or standing.
  if (const std::optional<Measure> m = measure(); m && std::abs(m->errorS) > kJumpWithinS)
    jump(m->followerFrame, m->errorBeats, *follower_.grid(), follower_.sampleRate());
  return Start::Linked;
}

// The follower's matched rate from the leader's tempo now; false beyond the range.
bool SyncLink::matchRate() {
  const SongGrid lead = *leader_.grid();
  const SongGrid follow = *follower_.grid();
  const double bpm = tempoAt(lead, leader_.sampleRate(), leader_.playClock().hz);
  const double hz = rateForTempo(follow, follower_.sampleRate(), bpm);
  const int tenths = pitchTenthsFor(hz, follower_.sampleRate());
  if (std::abs(hz / follower_.sampleRate() - 1.0) * 1000.0 > rangeTenths_ + 1e-9) return false;
  if (std::abs(hz - matchedHz_) >= 0.5 || tenths != pitchTenths_) {
    matchedHz_ = hz;
    pitchTenths_ = tenths;
    follower_.setSyncRate(static_cast<std::uint32_t>(std::lround(hz)), tenths);
  }
  matchedHz_ = hz;
  return true;
}

// The jump lands the follower where it should be once its sound restarts: the lag of the
// last jump (stop, seek, play: the leader moved on meanwhile) is added, at the follower's rate.
void SyncLink::jump(double followerFrame, double errorBeats, const SongGrid& grid, int rate) {
  const double frames = errorBeats * 60.0 / grid.bpm * rate;
  const double lagFrames = jumpLagS_ * follower_.playClock().hz;
  follower_.jumpToFrame(static_cast<std::int64_t>(std::llround(followerFrame - frames + lagFrames)));
  settle_ = kSettleSteps;
  measureLag_ = true;
}

std::optional<SyncLink::Measure> SyncLink::measure() const {
  const DeckEngine::PlayClock l = leader_.playClock();
  const DeckEngine::PlayClock f = follower_.playClock();
  if (!l.valid || !f.valid) return std::nullopt;
  const SongGrid lead = *leader_.grid();
  const SongGrid follow = *follower_.grid();
  const std::uint64_t now = std::max(l.deviceFrames, f.deviceFrames);
  // A clock more than kStaleS behind the other (its device stood, or a reading from long
  // ago) is not carried forward that far: this step only waits.
  const double apart = static_cast<double>(now) - static_cast<double>(std::min(l.deviceFrames, f.deviceFrames));
  if (apart > kStaleS * kDeviceRate) return std::nullopt;
  Measure m;
  m.followerMoving = f.moving;
  m.followerFrame = songFrameAt(f, now);
  const double leaderBeats = beatsAt(lead, leader_.sampleRate(), songFrameAt(l, now));
  m.errorBeats = wrapBeats(beatsAt(follow, follower_.sampleRate(), m.followerFrame) - leaderBeats);
  m.errorS = m.errorBeats * 60.0 / tempoAt(lead, leader_.sampleRate(), l.hz);
  return m;
}

bool SyncLink::step() {
  if (!linked_) return false;
  if (!leader_.grid() || !follower_.grid() || follower_.pitchChanges() != pitchChanges_) {
    linked_ = false;
    return false;
  }
  // The leader's pitch may have moved: the follower follows it (beyond the range it keeps
  // the last rate in range).
  matchRate();
  const std::optional<Measure> m = measure();
  if (!m) return true;
  if (settle_ > 0) {
    --settle_;
    return true;
  }
  lastError_ = m->errorS;
  if (!m->followerMoving) return true;   // a standing deck is put in phase when it plays
  if (measureLag_) {
    // The first reading after a jump: how late the jump's sound came, for the next one.
    jumpLagS_ = std::clamp(jumpLagS_ - m->errorS, 0.0, kMostJumpLagS);
    measureLag_ = false;
  }
  if (std::abs(m->errorS) > kJumpBeyondS) {
    jump(m->followerFrame, m->errorBeats, *follower_.grid(), follower_.sampleRate());
    return true;
  }
  const double trim = std::clamp(m->errorS / kTrimS, -kTrimLimit, kTrimLimit);
  follower_.setSyncRate(static_cast<std::uint32_t>(std::lround(matchedHz_ * (1.0 - trim))), pitchTenths_);
  return true;
}
