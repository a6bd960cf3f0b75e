// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "mixer/AutoMixer.h"

#include <algorithm>
#include <cmath>

namespace {

int clampSeconds(int seconds) { return std::clamp(seconds, 0, AutoMixer::kSecondsMax); }

// Sets a flag for the life of a scope and puts the old value back at its end.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

AutoMixer::AutoMixer(MixerLibrary& library, int playStartSeconds, int fadeTimeSeconds, bool skipSilence)
    : library_(library),
      playStart_(clampSeconds(playStartSeconds)),
      fadeTime_(clampSeconds(fadeTimeSeconds)),
      skipSilence_(skipSilence) {}

void AutoMixer::setQueue(PlaylistQueue* queue) { queue_ = queue; }

void AutoMixer::setListener(std::function<void(Change)> listener) { listener_ = std::move(listener); }

void AutoMixer::changed(Change change) const {
  if (listener_) listener_(change);
}

// --- decks ----------------------------------------------------------------------------

void AutoMixer::registerDeck(const std::string& name, MixerDeck* deck) {
  if (deck == nullptr || indexOf(deck) >= 0) return;
  decks_.push_back({name, deck});
  deck->setLeadFromSoundEnd(skipSilence_);
  if (left_ == nullptr) left_ = deck;
  if (right_ == nullptr && leftName() != name) right_ = deck;
  changed(Change::Decks);
}

void AutoMixer::unregisterDeck(MixerDeck* deck) {
  const int index = indexOf(deck);
  if (index < 0) return;
  decks_.erase(decks_.begin() + index);
  dropLinksOf(deck);
  if (left_ == deck) left_ = nullptr;
  if (right_ == deck) right_ = nullptr;
  changed(Change::Decks);
}

int AutoMixer::deckCount() const { return static_cast<int>(decks_.size()); }

MixerDeck* AutoMixer::deckAt(int index) const {
  if (index < 0 || index >= deckCount()) return nullptr;
  return decks_[static_cast<std::size_t>(index)].deck;
}

std::string AutoMixer::deckName(int index) const {
  if (index < 0 || index >= deckCount()) return {};
  return decks_[static_cast<std::size_t>(index)].name;
}

int AutoMixer::indexOf(const MixerDeck* deck) const {
  if (deck == nullptr) return -1;
  for (std::size_t i = 0; i < decks_.size(); ++i) {
    if (decks_[i].deck == deck) return static_cast<int>(i);
  }
  return -1;
}

std::string AutoMixer::leftName() const { return deckName(indexOf(left_)); }
std::string AutoMixer::rightName() const { return deckName(indexOf(right_)); }

void AutoMixer::selectLeft(int index) {
  if (MixerDeck* deck = deckAt(index)) left_ = deck;
  changed(Change::Decks);
}

void AutoMixer::selectRight(int index) {
  if (MixerDeck* deck = deckAt(index)) right_ = deck;
  changed(Change::Decks);
}

// --- settings -------------------------------------------------------------------------

// Decks already loaded learn a new lead time at once; the others take it at their next load.
void AutoMixer::setPlayStartSeconds(int seconds) {
  seconds = clampSeconds(seconds);
  const bool differs = seconds != playStart_;
  playStart_ = seconds;
  changed(Change::State);
  if (!differs) return;
  for (const Entry& e : decks_) {
    if (e.deck->isLoaded()) e.deck->setNearEndLead(playStart_);
  }
}

void AutoMixer::setFadeTimeSeconds(int seconds) {
  fadeTime_ = clampSeconds(seconds);
  changed(Change::State);
}

void AutoMixer::setAutomaticPlayback(bool on) {
  autoPlay_ = on;
  changed(Change::State);
}

void AutoMixer::setFadingOn(bool on) {
  fadingOn_ = on;
  changed(Change::State);
}

void AutoMixer::setSkipSilence(bool on) {
  skipSilence_ = on;
  for (const Entry& e : decks_) e.deck->setLeadFromSoundEnd(on);
  changed(Change::State);
}

void AutoMixer::setMatchBeats(bool on) {
  matchBeats_ = on;
  changed(Change::State);
}

void AutoMixer::setTempoChangePercent(int percent) {
  tempoChange_ = std::clamp(percent, 0, MixerSettings::kTempoChangeMax);
  changed(Change::State);
}

// --- beat sync ------------------------------------------------------------------------

bool AutoMixer::isLinked(const MixerDeck* deck) const {
  return std::any_of(links_.begin(), links_.end(), [deck](const Link& l) { return l.follower == deck; });
}

// Every link and glide that involves `deck` ends (it goes, or it is linked anew).
void AutoMixer::dropLinksOf(const MixerDeck* deck) {
  std::erase_if(links_, [deck](const Link& l) { return l.leader == deck || l.follower == deck; });
  std::erase_if(glides_, [deck](const Glide& g) { return g.deck == deck; });
}

AutoMixer::SyncOutcome AutoMixer::sync(MixerDeck* deck) {
  if (!pairReady() || (deck != left_ && deck != right_)) return SyncOutcome::NoPair;
  MixerDeck* leader = deck == left_ ? right_ : left_;
  SyncDeck* follow = deck->syncDeck();
  SyncDeck* lead = leader->syncDeck();
  if (follow == nullptr || lead == nullptr) return SyncOutcome::NoGrid;
  auto link = std::make_unique<SyncLink>(*lead, *follow);
  const DeckEngine::PlayClock before = follow->playClock();
  switch (link->start(MixerSettings::kTempoChangeMax * 10)) {
    case SyncLink::Start::NoGrid: return SyncOutcome::NoGrid;
    case SyncLink::Start::OutOfRange: return SyncOutcome::OutOfRange;
    case SyncLink::Start::Linked: break;
  }
  dropLinksOf(deck);
  links_.push_back(Link{leader, deck, std::move(link), false, before.hz, 0});
  changed(Change::State);
  return SyncOutcome::Linked;
}

void AutoMixer::syncStep() {
  const std::size_t before = links_.size() + glides_.size();
  for (Link& l : links_) l.link->step();
  std::erase_if(links_, [](const Link& l) { return !l.link->linked(); });
  for (Glide& g : glides_) g.glide->step(kSyncStepMs / 1000.0);
  std::erase_if(glides_, [](const Glide& g) { return !g.glide->running(); });
  if (links_.size() + glides_.size() != before) changed(Change::State);
}

// An unattended transition on the beat: the incoming song at the playing song's tempo, in
// phase with it (it stands: the link puts it on the nearest beat in phase, and again when
// it plays), and a fade of whole beats. False (a fade by time) when either song lacks a
// grid or the tempos lie further apart than the largest tempo change.
bool AutoMixer::matchIncoming(MixerDeck* incoming, MixerDeck* playing) {
  beatFadeSteps_ = 0;
  if (!matchBeats_ || incoming->syncDeck() == nullptr || playing->syncDeck() == nullptr) return false;
  SyncDeck& follow = *incoming->syncDeck();
  auto link = std::make_unique<SyncLink>(*playing->syncDeck(), follow);
  const DeckEngine::PlayClock before = follow.playClock();
  const int homePitch = beat_sync::pitchTenthsFor(before.hz, std::max(follow.sampleRate(), 1));
  if (link->start(tempoChange_ * 10) != SyncLink::Start::Linked) return false;
  // The fade: the whole number of the playing song's beats closest to the fade time.
  const std::optional<SongGrid> grid = playing->syncDeck()->grid();
  const DeckEngine::PlayClock lead = playing->syncDeck()->playClock();
  const double beatS = 60.0 / beat_sync::tempoAt(*grid, std::max(playing->syncDeck()->sampleRate(), 1), lead.hz);
  const double beats = std::max(1.0, std::round(fadeTime_ / beatS));
  beatFadeSteps_ = fadeTime_ > 0 ? std::max(1, static_cast<int>(std::lround(beats * beatS * 1000.0 / kFadeStepMs))) : 0;
  dropLinksOf(incoming);
  links_.push_back(Link{playing, incoming, std::move(link), true, before.hz, homePitch});
  changed(Change::State);
  return true;
}

int AutoMixer::fadeSteps() const {
  if (beatFadeSteps_ > 0) return beatFadeSteps_;
  return fadeTime_ > 0 ? 10 * fadeTime_ : 1;
}

// --- fader ----------------------------------------------------------------------------

void AutoMixer::setFader(int position) {
  fader_ = std::clamp(position, kFaderMin, kFaderMax);
  changed(Change::State);
  applyFader();
}

// The fader attenuates one side by its distance from the centre, in hundredths of a dB,
// through that deck's own main volume bar; the other side plays at full level.
void AutoMixer::applyFader() {
  const int leftBar = fader_ > 0 ? fader_ : 0;
  const int rightBar = fader_ < 0 ? -fader_ : 0;
  if (left_ != nullptr) left_->setMainVolumePosition(leftBar);
  if (right_ != nullptr) right_->setMainVolumePosition(rightBar);
}

void AutoMixer::moveFaderByHand(int position) {
  if (fadeRunning_) stopFade();
  setFader(position);
}

void AutoMixer::centre() { moveFaderByHand(0); }
void AutoMixer::cutLeft() { moveFaderByHand(kFaderMin); }
void AutoMixer::cutRight() { moveFaderByHand(kFaderMax); }

void AutoMixer::cutButtonDown(Side side, Mouse button) {
  if (button == Mouse::Other) return;
  side == Side::Left ? cutLeft() : cutRight();
}

void AutoMixer::cutButtonUp(Mouse button) {
  if (button == Mouse::Right) centre();
}

// --- picks ----------------------------------------------------------------------------

bool AutoMixer::queueHasEntries() const { return queue_ != nullptr && queue_->isOpen() && queue_->count() > 0; }

bool AutoMixer::pickNextSong() {
  if (!queueHasEntries()) return true;  // the selected song as it is
  int tries = queue_->count();
  return takeEntry(tries).has_value();
}

// The song list's selection, or a song without a file (no deck opens it, so a deck's load
// fails as the load button's does on an empty library).
DeckSong AutoMixer::selectedSong() const { return library_.selectedSong().value_or(DeckSong{}); }

// Takes entries from the mark on, moving the mark past each, until one's song is in the
// library; the others are marked. Each taken entry counts against `tries`. Returns the
// entry taken and its song, none when the tries ran out.
std::optional<AutoMixer::Pick> AutoMixer::takeEntry(int& tries) {
  PlaylistQueue& list = *queue_;
  std::optional<Pick> taken;
  std::string lastTried;
  while (tries > 0 && !taken) {
    --tries;
    const int i = list.nextIndex();
    lastTried = list.path(i);
    list.setNextEntry(i + 1 < list.count() ? i + 1 : 0);
    if (std::optional<DeckSong> song = library_.songAt(lastTried)) {
      taken = Pick{i, std::move(*song)};
    } else {
      list.markUnplayable(i, PlaylistQueue::Unplayable::NotInLibrary);
    }
  }
  library_.picksEnded(lastTried);
  return taken;
}

// Loads the next song on `deck` without any box: entries that are not in the library or
// whose file fails are marked and passed over, one round of the list at most. True when
// the deck took a song, or refused the load (it then plays on what it has, as its play
// button would); false when nothing could be loaded: the deck is as it was.
bool AutoMixer::loadNextSong(MixerDeck* deck) {
  if (!queueHasEntries()) return deck->loadQuietly(selectedSong(), skipSilence_) != MixerDeck::Load::Failed;
  int tries = queue_->count();
  while (tries > 0) {
    const std::optional<Pick> pick = takeEntry(tries);
    if (!pick) return false;
    const MixerDeck::Load load = deck->loadQuietly(pick->song, skipSilence_);
    if (load == MixerDeck::Load::Failed) {
      queue_->markUnplayable(pick->entry, PlaylistQueue::Unplayable::FileFails);
      continue;
    }
    if (load == MixerDeck::Load::Loaded) queue_->markPlayable(pick->entry);
    return true;
  }
  return false;
}

// --- starts and fades -------------------------------------------------------------------

// The next song on `deck`, with the fader at `fader` once it is loaded (a deck that had no
// song ignored the fader until now); false, and nothing changed, when no song loads.
bool AutoMixer::startNextSong(MixerDeck* deck, int fader) {
  if (!loadNextSong(deck)) return false;
  setFader(fader);
  deck->onPlay();
  return true;
}

// A deck that had no song ignored the fader until now; the fader is applied again after
// the load, so a song that is to come in from silence does not start at full level.
void AutoMixer::startDeck(MixerDeck* deck) {
  if (deck == nullptr) return;
  deck->load(selectedSong());
  applyFader();
  deck->onPlay();
}

void AutoMixer::startLeft() { startDeck(left_); }
void AutoMixer::startRight() { startDeck(right_); }

// Fades need two different decks (one deck on both sides would be cued at the end of
// the fade that started it) and no start under way.
bool AutoMixer::pairReady() const { return left_ != nullptr && right_ != nullptr && left_ != right_ && !starting_; }

void AutoMixer::beginFade(bool toRight) {
  fadingToRight_ = toRight;
  fadingToLeft_ = !toRight;
  fadeRunning_ = true;
  changed(Change::State);
}

// The mixer's loads open no box; starting_ still keeps a start from beginning inside
// another one, should a deck's load ever run the event loop.
void AutoMixer::fadeButton() {
  if (!pairReady()) return;
  const FlagScope guard(starting_);
  if (!right_->isPlaying()) {
    if (!startNextSong(right_, kFaderMin)) return;
    fadeButtonEnabled_ = false;
    beginFade(true);
  } else if (!left_->isPlaying()) {
    if (!startNextSong(left_, kFaderMax)) return;
    beginFade(false);
  }
}

// nearEnd() reads a flag the deck's timer thread writes (an atomic in the deck); a value
// one timer period old only delays the start by that period.
void AutoMixer::autoCheck() {
  if (!pairReady()) return;
  const FlagScope guard(starting_);
  if (right_->nearEnd() && !left_->isPlaying()) {
    beginAutomaticStart(left_, kFaderMax);
  } else if (left_->nearEnd() && !right_->isPlaying()) {
    beginAutomaticStart(right_, kFaderMin);
  }
}

// Starts the next song on the idle deck `incoming`; with fading on, from the fader end
// `silentEnd` that silences it. With fading off the fader stays, unless it would keep the
// new song silent: it then goes to the centre, and the old song plays on to its end.
void AutoMixer::beginAutomaticStart(MixerDeck* incoming, int silentEnd) {
  const bool keepsSilent = (silentEnd > 0 && fader_ > kSilentBar) || (silentEnd < 0 && fader_ < -kSilentBar);
  const int fader = fadingOn_ ? silentEnd : keepsSilent ? 0 : fader_;
  MixerDeck* playing = incoming == left_ ? right_ : left_;
  if (!loadNextSong(incoming)) return;
  setFader(fader);
  if (fadingOn_) matchIncoming(incoming, playing);
  incoming->onPlay();
  if (fadingOn_) beginFade(incoming != left_);
}

void AutoMixer::fadeStep() {
  const int a = fader_;
  const int n = fadeSteps();
  const int step = (kFaderMax - kFaderMin) / n;
  const bool cut = !fadingOn_ || n == 1;
  if (fadingToRight_) {
    setFader(cut ? kFaderMax : a + step);
    if (cut || a == kFaderMax) endFade(left_);
  } else if (fadingToLeft_) {
    setFader(cut ? kFaderMin : a - step);
    if (cut || a == kFaderMin) endFade(right_);
  } else {
    fadeRunning_ = false;
    changed(Change::State);
  }
}

// The faded-out deck goes back to its cue point, ready for the next load.
// A beat-matched transition's link ends with the fade: the incoming song glides back to its
// own tempo (unless the user changed its pitch meanwhile, which ended the link already).
void AutoMixer::endFade(MixerDeck* outgoing) {
  stopFade();
  for (auto it = links_.begin(); it != links_.end(); ++it) {
    if (!it->transition || it->leader != outgoing) continue;
    MixerDeck* incoming = it->follower;
    const double homeHz = it->homeHz;
    const int homePitch = it->homePitch;
    links_.erase(it);
    if (SyncDeck* deck = incoming->syncDeck(); deck && homeHz > 0)
      glides_.push_back(Glide{incoming, std::make_unique<TempoGlide>(*deck, homeHz, homePitch)});
    changed(Change::State);
    break;
  }
  beatFadeSteps_ = 0;
  if (outgoing != nullptr) outgoing->onCue();
}

void AutoMixer::stopFade() {
  fadeRunning_ = false;
  fadingToRight_ = false;
  fadingToLeft_ = false;
  fadeButtonEnabled_ = true;
  changed(Change::State);
}
