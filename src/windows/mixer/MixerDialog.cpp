#include "windows/mixer/MixerDialog.h"
#include "windows/mixer/MixRecordPanel.h"

#include "ui/ControlIds.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSlider>
#include <QTimer>

#include <algorithm>

#include "settings/IniFile.h"
#include "ui/help/Help.h"
#include "ui/lang/LanguagePack.h"
#include "library/SongDatabase.h"
#include "library/SongRecord.h"
#include "library/TextOrder.h"
#include "windows/mixer/ReversedSpinBox.h"
#include "windows/playlist/PlaylistWindow.h"

namespace {

// The controls of "MIXERDLG" by identifier.
using namespace control::mixer;

constexpr int kAutoCheckMs = 500;
constexpr int kFadeStepMs = 100;
constexpr int kHelpContext = 70;
constexpr int kSecondsMax = 100;
constexpr int kWidth = 280;
constexpr int kHeight = 170;

int clampSeconds(int seconds) { return std::clamp(seconds, 0, kSecondsMax); }


// The edit beside an up-down control shows its number; typing a number from 0 to 100
// there sets it, and leaving the edit shows the value that holds.
void joinBuddy(QLineEdit* edit, QSpinBox* box, const std::function<void(int)>& set,
               const std::function<int()>& get) {
  if (edit == nullptr) return;
  QObject::connect(edit, &QLineEdit::textEdited, edit, [set](const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= 0 && value <= kSecondsMax) set(value);
  });
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, get] { edit->setText(QString::number(get())); });
  edit->setText(QString::number(get()));
  if (box != nullptr) {
    QObject::connect(box, &QSpinBox::valueChanged, edit, [edit](int value) {
      if (edit->text().trimmed().toInt() != value || edit->text().isEmpty()) edit->setText(QString::number(value));
    });
  }
}

}  // namespace

MixerDialog::MixerDialog(const LanguagePack& pack, IniFile& ini, SongDatabase& database)
    : pack_(pack), ini_(ini), database_(database) {
  playStart_ = clampSeconds(ini_.readInt("Mixer", "Playstart", 7));
  fadeTime_ = clampSeconds(ini_.readInt("Mixer", "Fadetime", 5));
  skipSilence_ = ini_.readInt("Mixer", "Skipsilence", 1) != 0;
  place_ = QPoint(ini_.readInt("Mixer", "Left", 0), ini_.readInt("Mixer", "Top", 0));
  helpFile_ = resolveHelpFileName(pack_);
  recording_ = std::make_unique<MixRecordPanel>(*this, pack_, ini_);
  autoTimer_ = new QTimer(this);
  autoTimer_->setInterval(kAutoCheckMs);
  connect(autoTimer_, &QTimer::timeout, this, &MixerDialog::autoCheck);
  fadeTimer_ = new QTimer(this);
  fadeTimer_->setInterval(kFadeStepMs);
  connect(fadeTimer_, &QTimer::timeout, this, &MixerDialog::fadeStep);
  playlist_ = std::make_unique<PlaylistWindow>(*this, pack_, ini_);
}

MixerDialog::~MixerDialog() {
  autoTimer_->stop();
  fadeTimer_->stop();
  playlist_.reset();
  recording_.reset();
  dialog_.reset();
}

// --- window ---------------------------------------------------------------------------

bool MixerDialog::create() {
  if (dialog_) return true;
  return createOn(pack_.createDialog("MIXERDLG", nullptr));
}

bool MixerDialog::createOn(QDialog* dialog) {
  if (dialog_ || dialog == nullptr) return dialog_ != nullptr;
  dialog_.reset(dialog);
  // A tool window shown and hidden by the main window's command: no close box, and
  // Escape does not close it (the check mark of the menu entry stays true).
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog->installEventFilter(this);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, &MixerDialog::showHelp);

  leftList_ = findControl<QComboBox>(dialog, kLeftList);
  rightList_ = findControl<QComboBox>(dialog, kRightList);
  faderBar_ = findControl<QSlider>(dialog, kFader);
  cutLeftButton_ = findControl<QPushButton>(dialog, kCutLeftButton);
  cutRightButton_ = findControl<QPushButton>(dialog, kCutRightButton);
  fadeButton_ = findControl<QPushButton>(dialog, kFadeButton);
  playStartBox_ = ReversedSpinBox::replace(findControl<QSpinBox>(dialog, kPlayStartUpDown));
  fadeTimeBox_ = ReversedSpinBox::replace(findControl<QSpinBox>(dialog, kFadeTimeUpDown));
  autoBox_ = findControl<QCheckBox>(dialog, kAutoBox);
  fadeBox_ = findControl<QCheckBox>(dialog, kFadeBox);
  silenceBox_ = findControl<QCheckBox>(dialog, kSilenceBox);
  if (fadeBox_ != nullptr) fadingOn_ = fadeBox_->isChecked();  // the template decides the start
  recording_->attach(dialog);

  if (faderBar_ != nullptr) {
    faderBar_->setRange(kFaderMin, kFaderMax);
    faderBar_->setSingleStep(10);
    faderBar_->setPageStep(100);
    connect(faderBar_, &QSlider::valueChanged, this, &MixerDialog::moveFaderByHand);
  }
  for (QSpinBox* box : {playStartBox_, fadeTimeBox_}) {
    if (box != nullptr) box->setRange(0, kSecondsMax);
  }
  if (playStartBox_ != nullptr) {
    connect(playStartBox_, &QSpinBox::valueChanged, this, &MixerDialog::setPlayStartSeconds);
  }
  if (fadeTimeBox_ != nullptr) {
    connect(fadeTimeBox_, &QSpinBox::valueChanged, this, &MixerDialog::setFadeTimeSeconds);
  }
  joinBuddy(findControl<QLineEdit>(dialog, kPlayStartText), playStartBox_, [this](int v) { setPlayStartSeconds(v); },
            [this] { return playStart_; });
  joinBuddy(findControl<QLineEdit>(dialog, kFadeTimeText), fadeTimeBox_, [this](int v) { setFadeTimeSeconds(v); },
            [this] { return fadeTime_; });
  if (auto* centreButton = findControl<QPushButton>(dialog, kCentreButton)) {
    connect(centreButton, &QPushButton::clicked, this, &MixerDialog::centre);
  }
  if (fadeButton_ != nullptr) connect(fadeButton_, &QPushButton::clicked, this, &MixerDialog::fadeButton);
  if (autoBox_ != nullptr) connect(autoBox_, &QCheckBox::toggled, this, &MixerDialog::setAutomaticPlayback);
  if (fadeBox_ != nullptr) connect(fadeBox_, &QCheckBox::toggled, this, &MixerDialog::setFadingOn);
  if (silenceBox_ != nullptr) connect(silenceBox_, &QCheckBox::toggled, this, &MixerDialog::setSkipSilence);
  if (leftList_ != nullptr) connect(leftList_, &QComboBox::activated, this, &MixerDialog::selectLeft);
  if (rightList_ != nullptr) connect(rightList_, &QComboBox::activated, this, &MixerDialog::selectRight);
  // The cut buttons must see both mouse buttons going down and up.
  for (QPushButton* button : {cutLeftButton_, cutRightButton_}) {
    if (button != nullptr) button->installEventFilter(this);
  }
  updateSelectors();
  updateControls();
  return true;
}

QDialog* MixerDialog::dialog() const { return dialog_.get(); }

void MixerDialog::show() {
  place_ = QPoint(ini_.readInt("Mixer", "Left", 0), ini_.readInt("Mixer", "Top", 0));
  if (!dialog_) return;
  const QSize size(kWidth, kHeight + MixRecordPanel::kRowHeight);   // the recording row below
  dialog_->resize(size);
  // The stored place, brought back onto a screen when it lies off every one; the stored
  // value itself stays until the next save.
  dialog_->move(reachableRect(QRect(place_, size), size, size, QPoint(0, 0)).topLeft());
  dialog_->show();
  dialog_->raise();
}

void MixerDialog::hide() {
  if (!dialog_) return;
  place_ = dialog_->pos();
  dialog_->hide();
}

bool MixerDialog::isShown() const { return dialog_ && dialog_->isVisible(); }

QPoint MixerDialog::place() const {
  if (dialog_ && dialog_->isVisible()) return dialog_->pos();
  return place_;
}

void MixerDialog::showHelp() { showHelpTopic(dialog_.get(), helpFile_, kHelpContext); }

// --- decks ----------------------------------------------------------------------------

void MixerDialog::registerDeck(const QString& name, MixerDeck* deck) {
  if (deck == nullptr || indexOf(deck) >= 0) return;
  decks_.push_back({name, deck});
  deck->setLeadFromSoundEnd(skipSilence_);
  if (left_ == nullptr) left_ = deck;
  if (right_ == nullptr && leftSelectorText() != name) right_ = deck;
  updateSelectors();
}

void MixerDialog::unregisterDeck(MixerDeck* deck) {
  const int index = indexOf(deck);
  if (index < 0) return;
  decks_.erase(decks_.begin() + index);
  if (left_ == deck) left_ = nullptr;
  if (right_ == deck) right_ = nullptr;
  updateSelectors();
}

QStringList MixerDialog::deckNames() const {
  QStringList names;
  for (const Entry& e : decks_) names << e.name;
  return names;
}

int MixerDialog::deckCount() const { return static_cast<int>(decks_.size()); }

MixerDeck* MixerDialog::deckAt(int index) const {
  if (index < 0 || index >= deckCount()) return nullptr;
  return decks_[static_cast<std::size_t>(index)].deck;
}

PlayerWindow* MixerDialog::playerAt(int index) const {
  MixerDeck* deck = deckAt(index);
  return deck != nullptr ? deck->playerWindow() : nullptr;
}

PlayerWindow* MixerDialog::leftDeck() const { return left_ != nullptr ? left_->playerWindow() : nullptr; }
PlayerWindow* MixerDialog::rightDeck() const { return right_ != nullptr ? right_->playerWindow() : nullptr; }
MixerDeck* MixerDialog::leftMixerDeck() const { return left_; }
MixerDeck* MixerDialog::rightMixerDeck() const { return right_; }

QString MixerDialog::leftSelectorText() const {
  const int i = indexOf(left_);
  return i >= 0 ? decks_[static_cast<std::size_t>(i)].name : QString();
}

QString MixerDialog::rightSelectorText() const {
  const int i = indexOf(right_);
  return i >= 0 ? decks_[static_cast<std::size_t>(i)].name : QString();
}

void MixerDialog::selectLeft(int index) {
  if (MixerDeck* deck = deckAt(index)) left_ = deck;
  updateSelectors();
}

void MixerDialog::selectRight(int index) {
  if (MixerDeck* deck = deckAt(index)) right_ = deck;
  updateSelectors();
}

int MixerDialog::indexOf(const MixerDeck* deck) const {
  if (deck == nullptr) return -1;
  for (std::size_t i = 0; i < decks_.size(); ++i) {
    if (decks_[i].deck == deck) return static_cast<int>(i);
  }
  return -1;
}

// The two combo boxes mirror the deck list and the pair.
void MixerDialog::updateSelectors() {
  const QStringList names = deckNames();
  const std::pair<QComboBox*, MixerDeck*> sides[] = {{leftList_, left_}, {rightList_, right_}};
  for (const auto& [list, deck] : sides) {
    if (list == nullptr) continue;
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(names);
    list->setCurrentIndex(indexOf(deck));
  }
}

// --- settings -------------------------------------------------------------------------

int MixerDialog::playStartSeconds() const { return playStart_; }
int MixerDialog::fadeTimeSeconds() const { return fadeTime_; }

void MixerDialog::setPlayStartSeconds(int seconds) {
  seconds = clampSeconds(seconds);
  const bool changed = seconds != playStart_;
  playStart_ = seconds;
  updateControls();
  if (changed) spreadPlayStart();
}

void MixerDialog::setFadeTimeSeconds(int seconds) {
  fadeTime_ = clampSeconds(seconds);
  updateControls();
}

// Decks already loaded learn the new lead time at once; the others take it at their
// next load.
void MixerDialog::spreadPlayStart() {
  for (const Entry& e : decks_) {
    if (e.deck->isLoaded()) e.deck->setNearEndLead(playStart_);
  }
}

bool MixerDialog::automaticPlayback() const { return autoPlay_; }

void MixerDialog::setAutomaticPlayback(bool on) {
  autoPlay_ = on;
  runTimers();
  updateControls();
}

bool MixerDialog::fadingOn() const { return fadingOn_; }

void MixerDialog::setFadingOn(bool on) {
  fadingOn_ = on;
  updateControls();
}

bool MixerDialog::skipSilence() const { return skipSilence_; }

void MixerDialog::setSkipSilence(bool on) {
  skipSilence_ = on;
  for (const Entry& e : decks_) e.deck->setLeadFromSoundEnd(on);
  updateControls();
}

// The controls show the object's values; setting them does not call back.
void MixerDialog::updateControls() {
  if (faderBar_ != nullptr) {
    const QSignalBlocker block(faderBar_);
    faderBar_->setValue(fader_);
  }
  const std::pair<QSpinBox*, int> boxes[] = {{playStartBox_, playStart_}, {fadeTimeBox_, fadeTime_}};
  for (const auto& [box, value] : boxes) {
    if (box == nullptr || box->value() == value) continue;
    box->setValue(value);  // its edit follows; the box's own signal finds nothing changed
  }
  const std::pair<QCheckBox*, bool> checks[] = {
      {autoBox_, autoPlay_}, {fadeBox_, fadingOn_}, {silenceBox_, skipSilence_}};
  for (const auto& [box, on] : checks) {
    if (box == nullptr) continue;
    const QSignalBlocker block(box);
    box->setChecked(on);
  }
  if (fadeButton_ != nullptr) fadeButton_->setEnabled(fadeButtonEnabled_);
}

// --- fader ----------------------------------------------------------------------------

int MixerDialog::faderPosition() const { return fader_; }

void MixerDialog::setFader(int position) {
  fader_ = std::clamp(position, kFaderMin, kFaderMax);
  if (faderBar_ != nullptr && faderBar_->value() != fader_) {
    const QSignalBlocker block(faderBar_);
    faderBar_->setValue(fader_);
  }
  applyFader();
}

// The fader attenuates one side by its distance from the centre, in hundredths of a dB,
// through that deck's own main volume bar; the other side plays at full level.
void MixerDialog::applyFader() {
  const int leftBar = fader_ > 0 ? fader_ : 0;
  const int rightBar = fader_ < 0 ? -fader_ : 0;
  if (left_ != nullptr) left_->setMainVolumePosition(leftBar);
  if (right_ != nullptr) right_->setMainVolumePosition(rightBar);
}

void MixerDialog::moveFaderByHand(int position) {
  if (fadeRunning_) stopFade();
  setFader(position);
}

void MixerDialog::centre() { moveFaderByHand(0); }
void MixerDialog::cutLeft() { moveFaderByHand(kFaderMin); }
void MixerDialog::cutRight() { moveFaderByHand(kFaderMax); }

bool MixerDialog::eventFilter(QObject* watched, QEvent* event) {
  const bool cutButton = watched == cutLeftButton_ || watched == cutRightButton_;
  if (cutButton && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
      watched == cutLeftButton_ ? cutLeft() : cutRight();
    }
  } else if (cutButton && event->type() == QEvent::MouseButtonRelease) {
    // Holding the right button cuts only while it is held.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) centre();
  } else if (watched == dialog_.get() && event->type() == QEvent::Close) {
    event->ignore();
    return true;
  } else if (watched == dialog_.get() && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// --- fades and automatic playback ---------------------------------------------------------

bool MixerDialog::fadeButtonEnabled() const { return fadeButtonEnabled_; }
bool MixerDialog::isFading() const { return fadeRunning_; }

bool MixerDialog::pickNextSong() {
  PlaylistWindow& list = *playlist_;
  if (!list.isOpen() || list.count() == 0) return true;  // the current record as it is
  int tries = list.count();
  return takeEntry(tries) >= 0;
}

// Takes entries from the mark on, moving the mark past each, until one's song is in the
// library (it becomes the current record, sort key "Path"); the others are marked. Each
// taken entry counts against `tries`. Returns the entry taken, -1 when the tries ran out.
int MixerDialog::takeEntry(int& tries) {
  PlaylistWindow& list = *playlist_;
  const bool keyChanged = database_.sortKey() != "Path";
  database_.setSortKey("Path");
  int taken = -1;
  while (tries > 0 && taken < 0) {
    --tries;
    const int i = list.nextIndex();
    const std::string path = list.path(i);
    list.setNextEntry(i + 1 < list.count() ? i + 1 : 0);
    database_.selectByPath(path);
    const bool inLibrary = database_.count() > 0 && textCompare(database_.copyCurrent().pathText(), path) == 0;
    if (inLibrary) taken = i;
    else list.markUnplayable(i, PlaylistWindow::Unplayable::NotInLibrary);
  }
  if (keyChanged) notifySortKey();
  return taken;
}

// Loads the next song on `deck` without any box: entries that are not in the library or
// whose file fails are marked and passed over, one round of the list at most. True when
// the deck took a song, or refused the load (it then plays on what it has, as its play
// button would); false when nothing could be loaded: the deck is as it was.
bool MixerDialog::loadNextSong(MixerDeck* deck) {
  PlaylistWindow& list = *playlist_;
  if (!list.isOpen() || list.count() == 0) return deck->loadSongQuietly(skipSilence_) != MixerDeck::Load::Failed;
  int tries = list.count();
  while (tries > 0) {
    const int i = takeEntry(tries);
    if (i < 0) return false;
    const MixerDeck::Load load = deck->loadSongQuietly(skipSilence_);
    if (load == MixerDeck::Load::Failed) {
      list.markUnplayable(i, PlaylistWindow::Unplayable::FileFails);
      continue;
    }
    if (load == MixerDeck::Load::Loaded) list.markPlayable(i);
    return true;
  }
  return false;
}

// The next song on `deck`, with the fader at `fader` once it is loaded (a deck that had no
// song ignored the fader until now); false, and nothing changed, when no song loads.
bool MixerDialog::startNextSong(MixerDeck* deck, int fader) {
  if (!loadNextSong(deck)) return false;
  setFader(fader);
  deck->onPlay();
  return true;
}

// A deck that had no song ignored the fader until now; the fader is applied again after
// the load, so a song that is to come in from silence does not start at full level.
void MixerDialog::startDeck(MixerDeck* deck) {
  if (deck == nullptr) return;
  deck->loadSong();
  applyFader();
  deck->onPlay();
}

// Fades need two different decks (one deck on both sides would be cued at the end of
// the fade that started it) and no start under way.
bool MixerDialog::pairReady() const {
  return left_ != nullptr && right_ != nullptr && left_ != right_ && !starting_;
}

void MixerDialog::startLeft() { startDeck(left_); }
void MixerDialog::startRight() { startDeck(right_); }

void MixerDialog::startFadeTimer() {
  fadeRunning_ = true;
  runTimers();
}

void MixerDialog::stopFadeTimer() {
  fadeRunning_ = false;
  runTimers();
}

void MixerDialog::driveTimersByHand(bool byHand) {
  timersByHand_ = byHand;
  runTimers();
}

// The QTimers follow the logical timers, unless a test drives them by hand.
void MixerDialog::runTimers() {
  const std::pair<QTimer*, bool> timers[] = {{autoTimer_, autoPlay_}, {fadeTimer_, fadeRunning_}};
  for (const auto& [timer, running] : timers) {
    const bool fire = running && !timersByHand_;
    if (fire && !timer->isActive()) timer->start();
    if (!fire) timer->stop();
  }
}

// The mixer's loads open no box; starting_ still keeps a start from beginning inside
// another one, should a deck's load ever run the event loop.
void MixerDialog::fadeButton() {
  if (!pairReady()) return;
  const QScopedValueRollback<bool> guard(starting_, true);
  if (!right_->isPlaying()) {
    if (!startNextSong(right_, kFaderMin)) return;
    fadingToRight_ = 1;
    fadingToLeft_ = 0;
    startFadeTimer();
    fadeButtonEnabled_ = false;
    updateControls();
  } else if (!left_->isPlaying()) {
    if (!startNextSong(left_, kFaderMax)) return;
    fadingToRight_ = 0;
    fadingToLeft_ = 1;
    startFadeTimer();
  }
}

// nearEnd() reads a flag the deck's timer thread writes (an atomic in the deck); a value
// one timer period old only delays the start by that period.
void MixerDialog::autoCheck() {
  if (!pairReady()) return;
  const QScopedValueRollback<bool> guard(starting_, true);
  if (right_->nearEnd() && !left_->isPlaying()) {
    beginAutomaticStart(left_, kFaderMax);
  } else if (left_->nearEnd() && !right_->isPlaying()) {
    beginAutomaticStart(right_, kFaderMin);
  }
}

// Starts the next song on the idle deck `incoming`; with fading on, from the fader end
// `silentEnd` that silences it. With fading off the fader stays, unless it would keep the
// new song silent: it then goes to the centre, and the old song plays on to its end.
void MixerDialog::beginAutomaticStart(MixerDeck* incoming, int silentEnd) {
  const bool keepsSilent = (silentEnd > 0 && fader_ > kSilentBar) || (silentEnd < 0 && fader_ < -kSilentBar);
  const int fader = fadingOn_ ? silentEnd : keepsSilent ? 0 : fader_;
  if (!startNextSong(incoming, fader)) return;
  if (fadingOn_) {
    fadingToLeft_ = incoming == left_ ? 1 : 0;
    fadingToRight_ = incoming == left_ ? 0 : 1;
    startFadeTimer();
  }
}

void MixerDialog::fadeStep() {
  const int a = fader_;
  const int n = fadeTime_ > 0 ? 10 * fadeTime_ : 1;
  const int step = (kFaderMax - kFaderMin) / n;
  const bool cut = !fadingOn_ || n == 1;
  if (fadingToRight_ == 1) {
    setFader(cut ? kFaderMax : a + step);
    if (cut || a == kFaderMax) endFade(left_);
  } else if (fadingToLeft_ == 1) {
    setFader(cut ? kFaderMin : a - step);
    if (cut || a == kFaderMin) endFade(right_);
  } else {
    stopFadeTimer();
  }
}

// The faded-out deck goes back to its cue point, ready for the next load.
void MixerDialog::endFade(MixerDeck* outgoing) {
  stopFade();
  if (outgoing != nullptr) outgoing->onCue();
}

void MixerDialog::stopFade() {
  stopFadeTimer();
  fadingToRight_ = 0;
  fadingToLeft_ = 0;
  fadeButtonEnabled_ = true;
  updateControls();
}

// --- access ---------------------------------------------------------------------------------

void MixerDialog::setSortKeyListener(std::function<void()> listener) { sortKeyListener_ = std::move(listener); }

void MixerDialog::notifySortKey() {
  if (sortKeyListener_) sortKeyListener_();
}

PlaylistWindow& MixerDialog::playlist() { return *playlist_; }
MixRecordPanel& MixerDialog::recording() { return *recording_; }
const LanguagePack& MixerDialog::pack() const { return pack_; }
IniFile& MixerDialog::ini() { return ini_; }
SongDatabase& MixerDialog::database() { return database_; }
