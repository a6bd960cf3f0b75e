// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "deck/DeckController.h"

#include <algorithm>

#include "audio/sound/SoundBuffer.h"
#include "deck/PitchText.h"
#include "settings/MixerSettings.h"

struct DeckController::Pending {
  std::optional<DeckSong> song;  // load: the song to load
  std::optional<OpenedSong> opened;  // load: its file, opened once by the check
  std::string droppedPath;
  ScrollCode scrollCode = ScrollCode::EndScroll;
  int thumb = 0;
  bool stepped = false;          // the period already stepped (that decided its row)
  bool timeShown = false;        // thumb tracking showed its own time text
  bool loadFailed = false;
  bool fromFirstSound = false;   // load: start at the song's first sound
};

namespace {

std::string fileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash);
}

bool isMp3Name(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext == ".MP3";
}

bool apply(ButtonLook look, bool current) {
  return look == ButtonLook::Same ? current : look == ButtonLook::Down;
}

}  // namespace

DeckController::DeckController(std::unique_ptr<DeckPlayback> playback, DeckSongSource* songs,
                               std::unique_ptr<DeckTimer> timer)
    : playback_(std::move(playback)), songs_(songs), timer_(timer ? std::move(timer) : std::make_unique<DeckTimer>()) {}

DeckController::~DeckController() { shutdown(); }

void DeckController::setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

void DeckController::setPlayStartSource(std::function<int()> seconds) { playStart_ = std::move(seconds); }

void DeckController::setLevelSource(std::function<SongLevels(const std::string& path)> levels) {
  levels_ = std::move(levels);
}

SongLevels DeckController::songLevels() const { return playback_->songLevels(); }

int DeckController::leadSeconds() const {
  return playStart_ ? playStart_() : MixerSettings::kDefaultPlayStartSeconds;
}

// --- transitions -----------------------------------------------------------------------

DeckController::LoadOutcome DeckController::loadSong(bool fromFirstSound) {
  return loadTaking([this] { return songs_ ? songs_->currentSong() : std::nullopt; }, fromFirstSound);
}

DeckController::LoadOutcome DeckController::load(const DeckSong& song, bool fromFirstSound) {
  return loadTaking([&song] { return std::optional<DeckSong>(song); }, fromFirstSound);
}

// The song is taken under the lock, and only by a deck that is neither playing nor
// seeking. The check that its file plays is the load's own open: the opened file goes on
// to ActLoadSong. A file that does not open leaves the deck as it was (the warning row).
DeckController::LoadOutcome DeckController::loadTaking(const std::function<std::optional<DeckSong>()>& take,
                                                       bool fromFirstSound) {
  std::unique_lock<std::mutex> lock(engineMutex_);
  Pending pending;
  pending.fromFirstSound = fromFirstSound;
  DeckCondition condition = DeckCondition::Always;
  const DeckState now = state();
  if (now != DeckState::Playing && now != DeckState::Seeking) {
    pending.song = take();
    if (!pending.song) return LoadOutcome::Ignored;
    pending.opened = playback_->open(pending.song->path);
    condition = pending.opened ? DeckCondition::FileOpens : DeckCondition::FileDoesNotOpen;
  }
  const DeckTransition* row = findTransition(now, DeckEvent::LoadSong, condition);
  if (!row || row->actions == ActNone) return LoadOutcome::Ignored;
  run(*row, pending);
  if (row->actions & ActWarning || pending.loadFailed) {
    if (pending.song) refusedPath_ = pending.song->path;
    return LoadOutcome::Warning;
  }
  return LoadOutcome::Loaded;
}

DeckController::LoadOutcome DeckController::loadDroppedFile(const std::string& path) {
  if (!isMp3Name(path)) return LoadOutcome::Ignored;
  std::unique_lock<std::mutex> lock(engineMutex_);
  const DeckTransition* row = findTransition(state(), DeckEvent::DropMp3, DeckCondition::Always);
  if (!row || row->actions == ActNone) return LoadOutcome::Ignored;
  // A dropped file that the decoder cannot read would otherwise leave the deck without
  // its old song; it is refused with the same warning as a song from the library.
  Pending pending;
  pending.opened = playback_->open(path);
  if (pending.opened) {
    pending.droppedPath = path;
    run(*row, pending);
    if (!pending.loadFailed) return LoadOutcome::Loaded;
  }
  refusedPath_ = path;
  return LoadOutcome::Warning;
}

void DeckController::onPlay() {
  std::unique_lock<std::mutex> lock(engineMutex_);
  if (!playback_->loaded()) return;
  const DeckState now = state();
  Pending pending;
  DeckCondition condition = DeckCondition::Always;
  if (now != DeckState::Playing && now != DeckState::NoSong) {
    // Starting the timer is the condition of the row. A period that comes before this
    // transition ends finds the lock held and does nothing.
    condition = timer_->start([this] { onTimerPeriod(); }) ? DeckCondition::TimerCreated
                                                            : DeckCondition::TimerNotCreated;
  }
  if (const DeckTransition* row = findTransition(now, DeckEvent::Play, condition)) run(*row, pending);
}

void DeckController::onCue() {
  std::unique_lock<std::mutex> lock(engineMutex_);
  if (!playback_->loaded()) return;
  Pending pending;
  if (const DeckTransition* row = findTransition(state(), DeckEvent::Cue, DeckCondition::Always)) run(*row, pending);
}

void DeckController::onPosition(ScrollCode code, int thumbPosition) {
  std::unique_lock<std::mutex> lock(engineMutex_);
  if (!playback_->loaded()) return;
  Pending pending;
  pending.scrollCode = code;
  pending.thumb = thumbPosition;
  if (const DeckTransition* row = findTransition(state(), DeckEvent::PositionAction, DeckCondition::Always))
    run(*row, pending);
}

void DeckController::onTimerPeriod() {
  std::unique_lock<std::mutex> lock(engineMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;  // the UI thread is in a transition: skip this period
  if (state() != DeckState::Playing || !playback_->loaded()) return;
  timerThread_ = true;
  Pending pending;
  position_ = clampPosition(playback_->step());
  pending.stepped = true;
  const DeckCondition condition = playback_->blocksPastEnd() >= 3 ? DeckCondition::AtLeast3BlocksPastEnd
                                                                  : DeckCondition::FewerThan3BlocksPastEnd;
  if (const DeckTransition* row = findTransition(DeckState::Playing, DeckEvent::TimerPeriod, condition))
    run(*row, pending);
  timerThread_ = false;
}

void DeckController::toggleTimeMode() {
  if (!loaded()) return;
  showElapsed_.store(!showElapsed_.load());
  if (state() == DeckState::Playing) return;  // the next period shows it: no wait for the timer
  std::unique_lock<std::mutex> lock(engineMutex_);
  if (state() == DeckState::Playing) return;
  showTime();
  publish();
}

bool DeckController::requestClose() {
  std::unique_lock<std::mutex> lock(engineMutex_);
  const DeckTransition* row = findTransition(state(), DeckEvent::Close, DeckCondition::Always);
  if (row && (row->actions & ActRefuse)) return false;
  lock.unlock();
  shutdown();
  return true;
}

void DeckController::shutdown() {
  timer_->stop();
  std::unique_lock<std::mutex> lock(engineMutex_);
  if (!playback_->loaded()) return;
  playback_->stopCueLoop();
  playback_->stop();
  playback_->unload();
}

// --- the table's actions ------------------------------------------------------------------

void DeckController::run(const DeckTransition& row, Pending& pending) {
  for (std::uint32_t bit = 1; bit <= ActDestroy; bit <<= 1)
    if (row.actions & bit) runAction(bit, pending);
  if (pending.loadFailed) {
    // The playback refused the song it had opened a moment ago: the deck has no song.
    title1_.clear();
    title2_.clear();
    time_ = kNoSongTime;
    setState(DeckState::NoSong, ButtonLook::Up, ButtonLook::Up);
  } else {
    setState(row.to.value_or(state()), row.play, row.cue);
    if (playback_->loaded() && !pending.timeShown) showTime();
  }
  publish();
}

void DeckController::runAction(std::uint32_t action, Pending& pending) {
  switch (action) {
    case ActStopTimer: timer_->stop(); break;
    case ActEngineStop: playback_->stop(); break;
    case ActStopCueLoop: playback_->stopCueLoop(); break;
    case ActPlayCueLoop: playback_->playCueLoop(); break;
    case ActLoadSong: loadInto(*pending.song, cueLoad(), pending); break;
    case ActLoadDropped: {
      DeckSong dropped;
      dropped.path = pending.droppedPath;
      loadInto(dropped, false, pending);
      title1_ = fileNameOf(dropped.path);
      title2_.clear();
      break;
    }
    case ActStartTimerPlay: playback_->play(); break;
    case ActTakeCueFromBar:
      song_.cuePosition = position_;
      if (song_.fromLibrary && songs_) songs_->storeCuePoint(song_, position_);
      break;
    case ActBarToCuePoint: position_ = clampPosition(song_.cuePosition); break;
    case ActSeekToBar: playback_->seek(position_); break;
    case ActApplyPosition: applyPosition(pending); break;
    case ActStep:
      if (!pending.stepped) position_ = clampPosition(playback_->step());
      break;
    case ActEndOfSong: endOfSong(); break;
    default: break;  // warning, refuse and destroy are the caller's to show
  }
}

void DeckController::loadInto(const DeckSong& song, bool useCuePoint, Pending& pending) {
  if (playback_->loaded()) playback_->unload();
  if (!pending.opened || !playback_->load(std::move(*pending.opened), leadSeconds())) {
    pending.loadFailed = true;
    song_ = DeckSong{};
    position_ = rangeMax_ = 0;
    return;
  }
  song_ = song;
  if (levels_) playback_->setSongLevels(levels_(song.path));
  rangeMax_ = playback_->durationCs();
  const int start = pending.fromFirstSound ? playback_->firstSoundCs() : 0;
  position_ = clampPosition(useCuePoint ? song.cuePosition : start);
  playback_->seek(position_);
  applyLevels();
  title1_ = song.artist;
  title2_ = song.songname;
  playback_->clearNearEnd();
}

void DeckController::applyPosition(Pending& pending) {
  const BarSteps steps{kPositionSteps.line, kPositionSteps.page, 0, rangeMax_};
  const auto outcome = applyScrollCode(pending.scrollCode, position_, pending.thumb, steps);
  if (!outcome) {
    pending.timeShown = true;  // "end of scrolling": nothing changes
    return;
  }
  if (outcome->tracking) {
    time_ = timeTextUpdatingNearEnd(outcome->value);
    pending.timeShown = true;
    return;
  }
  position_ = outcome->barPosition;
  playback_->seek(position_);
}

void DeckController::endOfSong() {
  playback_->stop();
  position_ = clampPosition(cueLoad() ? song_.cuePosition : 0);
  playback_->resetBlocksPastEnd();
  playback_->seek(position_);
  // The period cannot join its own thread: it only asks for no further period.
  if (timerThread_) timer_->requestStop(); else timer_->stop();
}

void DeckController::showTime() { time_ = timeTextUpdatingNearEnd(position_); }

// The time text at `position`, and the near-end flag for it that unattended playback reads.
std::string DeckController::timeTextUpdatingNearEnd(int position) {
  playback_->updateNearEnd(position);
  return playback_->timeText(position, showElapsed());
}

void DeckController::applyLevels() {
  playback_->setMainVolume(volumeForBar(mainBar_));
  playback_->setPitch(pitchBar_ - kPitchCentre);
  playback_->setPrelistenVolume(prelistenOn_ ? volumeForBar(prelistenBar_) : SoundBuffer::kSilentVolume);
}

int DeckController::clampPosition(int position) const { return std::clamp(position, 0, rangeMax_); }

void DeckController::setState(DeckState next, ButtonLook play, ButtonLook cue) {
  playDown_ = apply(play, playDown_);
  cueDown_ = apply(cue, cueDown_);
  state_.store(next, std::memory_order_release);
}

// Inside a transition (engineMutex_ held). A period does not wait for the view's lock,
// which the UI thread holds while it copies the view: when it is taken, the period leaves
// the copy to the next reader (viewStale_) and only tells the listener. A period that
// left the view as it was (the engine's cursor did not move) tells nobody. Copying into
// the view allocates nothing in a period: the time text is short, and the titles change
// only on the UI thread, whose publish() has already made room for them.
void DeckController::publish() {
  bool tell = true;
  {
    std::unique_lock<std::mutex> lock(viewMutex_, std::defer_lock);
    if (timerThread_) {
      if (!lock.try_lock()) viewStale_.store(true, std::memory_order_release);
    } else {
      lock.lock();
    }
    if (lock.owns_lock()) {
      if (timerThread_ && viewMatchesFields()) tell = false;
      else copyIntoView();
    }
  }
  if (tell && changed_) changed_();
}

// engineMutex_ and viewMutex_ held. Compares without allocating.
bool DeckController::viewMatchesFields() const {
  return view_.state == state() && view_.playDown == playDown_ && view_.cueDown == cueDown_ &&
         view_.position == position_ && view_.rangeMax == rangeMax_ && view_.time == time_ &&
         view_.title1 == title1_ && view_.title2 == title2_;
}

void DeckController::copyIntoView() const {
  view_.state = state();
  view_.playDown = playDown_;
  view_.cueDown = cueDown_;
  view_.position = position_;
  view_.rangeMax = rangeMax_;
  view_.time = time_;
  view_.title1 = title1_;
  view_.title2 = title2_;
  viewStale_.store(false, std::memory_order_release);
}

// Thread crossing: a view that a period could not copy is copied here from the fields,
// under the engine's lock (the reader waits at most for one running period).
DeckController::View DeckController::view() const {
  if (viewStale_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> engine(engineMutex_);
    std::lock_guard<std::mutex> lock(viewMutex_);
    if (viewStale_.load(std::memory_order_acquire)) copyIntoView();
  }
  std::lock_guard<std::mutex> lock(viewMutex_);
  return view_;
}

// Both change only on the UI thread (inside the lock), so the UI thread reads them
// without it and never waits for a running period.
bool DeckController::loaded() const { return playback_->loaded(); }

DeckSong DeckController::song() const { return song_; }

bool DeckController::nearEnd() const { return playback_->nearEnd(); }

void DeckController::setNearEndLead(int seconds) { playback_->setNearEndLead(seconds); }

// Thread crossing: an atomic of the engine, which the timer's next time text reads.
void DeckController::setLeadFromSoundEnd(bool on) { playback_->setLeadFromSoundEnd(on); }

// --- pitch, bend, volumes ------------------------------------------------------------------

void DeckController::onPitch(ScrollCode code, int thumbPosition) {
  if (!loaded()) return;
  const auto outcome = applyScrollCode(code, pitchBar_, thumbPosition, kPitchSteps);
  if (!outcome) return;
  pitchBar_ = outcome->barPosition;
  ++pitchChanges_;
  if (outcome->thumb) return;  // the pitch was set while tracking
  playback_->setPitch(outcome->value - kPitchCentre);
  pitchDisplay_ = pitchText(outcome->value - kPitchCentre);
}

void DeckController::resetPitch() {
  if (!loaded()) return;
  pitchBar_ = kPitchCentre;
  ++pitchChanges_;
  playback_->setPitch(0);
  pitchDisplay_ = pitchText(0);
}

void DeckController::startBend(int direction) {
  if (!loaded()) return;
  bendCount_ = 0;
  ++pitchChanges_;
  bendDirection_ = direction > 0 ? 1 : -1;
}

void DeckController::bendTick() {
  if (bendDirection_ == 0) return;
  ++bendCount_;
  if (bendCount_ <= kBendLimit) playback_->setPitch(pitchBar_ - kPitchCentre + bendDirection_ * 10 * bendCount_);
}

void DeckController::stopBend() {
  if (bendDirection_ == 0) return;
  bendDirection_ = 0;
  playback_->setPitch(pitchBar_ - kPitchCentre);
}

void DeckController::setSyncRate(std::uint32_t hz, int pitchTenths) {
  if (!loaded()) return;
  const int tenths = std::clamp(pitchTenths, -kPitchCentre, kPitchCentre);
  pitchBar_ = kPitchCentre + tenths;
  pitchDisplay_ = pitchText(tenths);
  playback_->setPlayFrequency(hz);
}

// Under the engine's lock, like every transition: a period that comes meanwhile skips.
// The state does not change; a playing deck's timer runs on.
void DeckController::jumpToFrame(std::int64_t frame) {
  std::unique_lock<std::mutex> lock(engineMutex_);
  const int rate = playback_->sampleRate();
  if (!playback_->loaded() || rate <= 0 || state() == DeckState::Seeking) return;
  const std::int64_t last = static_cast<std::int64_t>(rangeMax_) * rate / 100;
  frame = std::clamp<std::int64_t>(frame, 0, last);
  const bool playing = state() == DeckState::Playing;
  if (playing) playback_->stop();
  playback_->seekFrame(frame);
  if (playing) playback_->play();
  position_ = clampPosition(static_cast<int>(frame * 100 / rate));
  showTime();
  publish();
}

void DeckController::onMainVolume(ScrollCode code, int thumbPosition) {
  if (!loaded()) return;
  const auto outcome = applyScrollCode(code, mainBar_, thumbPosition, kVolumeSteps);
  if (!outcome) return;
  mainBar_ = outcome->barPosition;
  playback_->setMainVolume(volumeForBar(outcome->value));
}

void DeckController::onPrelistenVolume(ScrollCode code, int thumbPosition) {
  if (!loaded() || !prelistenOn_) return;
  const auto outcome = applyScrollCode(code, prelistenBar_, thumbPosition, kVolumeSteps);
  if (!outcome) return;
  prelistenBar_ = outcome->barPosition;
  playback_->setPrelistenVolume(volumeForBar(outcome->value));
}

// Thread crossing: like the pitch, without the engine's lock (DeckPlayback::setKeyLock).
void DeckController::setKeyLock(bool on) {
  keyLock_ = on;
  playback_->setKeyLock(on);
}

void DeckController::togglePrelisten() {
  if (!loaded() || !hasPrelisten_) return;
  prelistenOn_ = !prelistenOn_;
  playback_->setPrelistenVolume(prelistenOn_ ? volumeForBar(prelistenBar_) : SoundBuffer::kSilentVolume);
}
