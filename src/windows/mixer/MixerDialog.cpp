// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/mixer/MixerDialog.h"
#include "windows/mixer/LoudnessPanel.h"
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
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

#include "settings/IniFile.h"
#include "settings/MixerSettings.h"
#include "ui/help/Help.h"
#include "ui/lang/DeckTitle.h"
#include "ui/lang/LanguagePack.h"

namespace {

// The controls of "MIXERDLG" by identifier.
using namespace control::mixer;

// Puts a window on the mixer logic held in mixer_. User input goes from a control's signal to a
// one-line forwarding method and into mixer_; the result comes back through the listener to
// changed(), which refreshes the selectors, or the timers and controls. Because values return that
// way, the refresh code must keep its own updates from being taken for user input. The constructor
// makes the logic, panels and timers, so all of them work before createOn() attaches a dialog, and
// each control pointer may stay null afterwards. The timers only call into mixer_, and runTimers()
// alone starts them.
constexpr int kHelpContext = 70;
constexpr int kSecondsMax = AutoMixer::kSecondsMax;
constexpr int kWidth = 280;
// Height of the mixer's own controls only; windowSize() adds the two panel rows.
constexpr int kHeight = 196;

// Space on a cut button holds the cut as the right mouse button does.
constexpr AutoMixer::Mouse kSpaceHolds = AutoMixer::Mouse::Right;

// Presses and releases both go through this mapping, so the logic gets the same value for the two
// halves of one click. The middle button, for instance, arrives as Other both times.
AutoMixer::Mouse mouseOf(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return AutoMixer::Mouse::Left;
  if (button == Qt::RightButton) return AutoMixer::Mouse::Right;
  return AutoMixer::Mouse::Other;
}

// The edit beside an up-down control shows its number; typing a number from 0 to 100
// there sets it, and leaving the edit shows the value that holds.
void joinBuddy(QLineEdit* edit, QSpinBox* box, const std::function<void(int)>& set,
               const std::function<int()>& get) {
  // A template may lack the edit; the up-down control then works alone.
  if (edit == nullptr) return;
  QObject::connect(edit, &QLineEdit::textEdited, edit, [set](const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Text that is no number in range is left standing while the user types and sets nothing.
    // Typing "150" sets 1, then 15, and the last digit is ignored, so 15 holds.
    if (ok && value >= 0 && value <= kSecondsMax) set(value);
  });
  // Puts the held value back over whatever was typed: after "150" the edit shows 15, and an
  // emptied edit shows its number again.
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, get] { edit->setText(QString::number(get())); });
  // The first text is set here because the box sends no signal when it already stands at the right
  // number, as with a setting of 0.
  edit->setText(QString::number(get()));
  if (box != nullptr) {
    QObject::connect(box, &QSpinBox::valueChanged, edit, [edit](int value) {
      // Text that already means the value is left alone, so typing "07" is not rewritten to "7"
      // under the cursor. Empty text also converts to 0, hence the separate test: without it a box
      // going to 0 would leave the edit blank.
      if (edit->text().trimmed().toInt() != value || edit->text().isEmpty()) edit->setText(QString::number(value));
    });
  }
}

}  // namespace

// Delegates so that the settings are read once, before the member initialisers that build mixer_
// from them.
MixerDialog::MixerDialog(const LanguagePack& pack, IniFile& ini, MixerLibrary& library)
    : MixerDialog(pack, ini, library, MixerSettings::read(ini)) {}

MixerDialog::MixerDialog(const LanguagePack& pack, IniFile& ini, MixerLibrary& library,
                         const MixerSettings& settings)
    : pack_(pack),
      ini_(ini),
      mixer_(library, settings.playStartSeconds, settings.fadeTimeSeconds, settings.skipSilence) {
  // Lets place() answer before the window has been shown, or when there is none.
  place_ = QPoint(settings.left, settings.top);
  helpFile_ = resolveHelpFileName(pack_);
  recording_ = std::make_unique<MixRecordPanel>(*this, pack_, ini_);
  loudness_ = std::make_unique<LoudnessPanel>(pack_, ini_);
  // The timers are children of this object and stay idle until runTimers() finds their activity
  // running in the logic.
  autoTimer_ = new QTimer(this);
  autoTimer_->setInterval(AutoMixer::kCheckPeriodMs);
  connect(autoTimer_, &QTimer::timeout, this, &MixerDialog::autoCheck);
  fadeTimer_ = new QTimer(this);
  fadeTimer_->setInterval(AutoMixer::kFadeStepMs);
  connect(fadeTimer_, &QTimer::timeout, this, &MixerDialog::fadeStep);
  syncTimer_ = new QTimer(this);
  syncTimer_->setInterval(AutoMixer::kSyncStepMs);
  connect(syncTimer_, &QTimer::timeout, this, &MixerDialog::syncStep);
  mixer_.setMatchBeats(settings.matchBeats);
  mixer_.setTempoChangePercent(settings.tempoChangePercent);
  // Installed last: changed() uses the timers without a null check, and the settings restored
  // above need no refresh while there is no window.
  mixer_.setListener([this](AutoMixer::Change change) { changed(change); });
}

// The listener goes first so that nothing during the teardown calls back into changed(). The
// recording panel is released while the dialog it was attached to still exists.
MixerDialog::~MixerDialog() {
  mixer_.setListener(nullptr);
  autoTimer_->stop();
  fadeTimer_->stop();
  syncTimer_->stop();
  recording_.reset();
  dialog_.reset();
}

// The window follows the logic: the selectors its deck list and pair, the controls and
// the two timers everything else.
void MixerDialog::changed(AutoMixer::Change change) {
  if (change == AutoMixer::Change::Decks) {
    updateSelectors();
    return;
  }
  runTimers();
  updateControls();
}

// --- window ---------------------------------------------------------------------------

bool MixerDialog::create() {
  if (dialog_) return true;
  return createOn(pack_.createDialog("MIXERDLG", nullptr));
}

bool MixerDialog::createOn(QDialog* dialog) {
  // A null dialog gives false, which is how create() reports a missing template. When a window
  // already exists the answer is true and the dialog passed in is not taken over.
  if (dialog_ || dialog == nullptr) return dialog_ != nullptr;
  // Stored before the event filter is installed, since eventFilter() recognises the dialog by
  // comparing with dialog_.
  dialog_.reset(dialog);
  // A tool window shown and hidden by the main window's command, whose close box runs
  // that command too; Escape does not close it.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
  playStartBox_ = findControl<QSpinBox>(dialog, kPlayStartUpDown);  // up raises the number
  fadeTimeBox_ = findControl<QSpinBox>(dialog, kFadeTimeUpDown);
  autoBox_ = findControl<QCheckBox>(dialog, kAutoBox);
  fadeBox_ = findControl<QCheckBox>(dialog, kFadeBox);
  silenceBox_ = findControl<QCheckBox>(dialog, kSilenceBox);
  matchBeatsBox_ = findControl<QCheckBox>(dialog, kMatchBeatsBox);
  tempoChangeBox_ = findControl<QSpinBox>(dialog, kTempoChangeUpDown);
  recording_->attach(dialog);
  loudness_->attach(dialog);

  if (faderBar_ != nullptr) {
    // The range is set before the signal is connected: a range that moves the current value emits
    // valueChanged, which would otherwise count as a fader move by hand. The spin boxes below keep
    // the same order.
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
  // Joined before updateControls() runs, so the edit already listens when the box receives its
  // first value.
  joinBuddy(findControl<QLineEdit>(dialog, kPlayStartText), playStartBox_, [this](int v) { setPlayStartSeconds(v); },
            [this] { return mixer_.playStartSeconds(); });
  joinBuddy(findControl<QLineEdit>(dialog, kFadeTimeText), fadeTimeBox_, [this](int v) { setFadeTimeSeconds(v); },
            [this] { return mixer_.fadeTimeSeconds(); });
  if (auto* centreButton = findControl<QPushButton>(dialog, kCentreButton)) {
    connect(centreButton, &QPushButton::clicked, this, &MixerDialog::centre);
  }
  if (fadeButton_ != nullptr) connect(fadeButton_, &QPushButton::clicked, this, &MixerDialog::fadeButton);
  if (autoBox_ != nullptr) connect(autoBox_, &QCheckBox::toggled, this, &MixerDialog::setAutomaticPlayback);
  if (fadeBox_ != nullptr) connect(fadeBox_, &QCheckBox::toggled, this, &MixerDialog::setFadingOn);
  if (silenceBox_ != nullptr) connect(silenceBox_, &QCheckBox::toggled, this, &MixerDialog::setSkipSilence);
  if (matchBeatsBox_ != nullptr) connect(matchBeatsBox_, &QCheckBox::toggled, this, &MixerDialog::setMatchBeats);
  if (tempoChangeBox_ != nullptr) {
    tempoChangeBox_->setRange(0, MixerSettings::kTempoChangeMax);
    connect(tempoChangeBox_, &QSpinBox::valueChanged, this, &MixerDialog::setTempoChangePercent);
  }
  // QComboBox emits activated only for a choice by the user, so filling the list or setting its
  // index from code does not select a deck.
  if (leftList_ != nullptr) connect(leftList_, &QComboBox::activated, this, &MixerDialog::selectLeft);
  if (rightList_ != nullptr) connect(rightList_, &QComboBox::activated, this, &MixerDialog::selectRight);
  // The cut buttons must see both mouse buttons and Space going down and up.
  for (QPushButton* button : {cutLeftButton_, cutRightButton_}) {
    if (button != nullptr) button->installEventFilter(this);
  }
  // Must come before updateControls(), which would otherwise overwrite the template's check mark
  // with the logic's value.
  if (fadeBox_ != nullptr) mixer_.setFadingOn(fadeBox_->isChecked());  // the template decides the start
  // Decks may have been registered before the window existed, so both selectors are filled now.
  updateSelectors();
  updateControls();
  return true;
}

QDialog* MixerDialog::dialog() const { return dialog_.get(); }

void MixerDialog::show() {
  const MixerSettings settings = MixerSettings::read(ini_);
  // The configuration is read at every show, so its place replaces the one hide() remembered. This
  // happens even without a window, to keep place() current.
  place_ = storedOrFirstPlace(settings);
  if (!dialog_) return;
  const QSize size = windowSize();
  dialog_->resize(size);
  // The stored place, brought back onto a screen when it lies off every one; the stored
  // value itself stays until the next save.
  dialog_->move(reachableRect(QRect(place_, size), size, size, QPoint(0, 0)).topLeft());
  dialog_->show();
  dialog_->raise();
}

// The recording row and the loudness row below.
QSize MixerDialog::windowSize() {
  return QSize(kWidth, kHeight + MixRecordPanel::kRowHeight + LoudnessPanel::kRowHeight);
}

void MixerDialog::setFirstPlace(QPoint place) {
  firstPlace_ = place;
  // A window on screen is not moved; its place is taken from the dialog itself.
  if (!isShown()) place_ = storedOrFirstPlace(MixerSettings::read(ini_));
}

QPoint MixerDialog::storedOrFirstPlace(const MixerSettings& settings) const {
  // The first-start place counts only while the configuration holds none; after a save, the stored
  // one wins.
  if (firstPlace_ && !hasStoredPlace(ini_, "Mixer")) return *firstPlace_;
  return QPoint(settings.left, settings.top);
}

void MixerDialog::hide() {
  if (!dialog_) return;
  // Taken before hiding, so place() keeps giving the last position on screen.
  place_ = dialog_->pos();
  dialog_->hide();
}

bool MixerDialog::isShown() const { return dialog_ && dialog_->isVisible(); }

QPoint MixerDialog::place() const {
  if (dialog_ && dialog_->isVisible()) return dialog_->pos();
  return place_;
}

void MixerDialog::showHelp() { showHelpTopic(dialog_.get(), helpFile_, kHelpContext); }

void MixerDialog::setCloseListener(std::function<void()> listener) { closeListener_ = std::move(listener); }

void MixerDialog::closedByBox() {
  // A close event reaching a hidden dialog must not run the owner's command.
  if (!isShown()) return;
  // With a listener set, hiding is left to it; it has to call hide() for the window to go.
  if (closeListener_)
    closeListener_();
  else
    hide();
}

// --- decks ----------------------------------------------------------------------------

void MixerDialog::registerDeck(const QString& name, MixerDeck* deck) { mixer_.registerDeck(name.toStdString(), deck); }
void MixerDialog::unregisterDeck(MixerDeck* deck) { mixer_.unregisterDeck(deck); }

QStringList MixerDialog::deckNames() const {
  QStringList names;
  for (int i = 0; i < mixer_.deckCount(); ++i) names << QString::fromStdString(mixer_.deckName(i));
  return names;
}

int MixerDialog::deckCount() const { return mixer_.deckCount(); }
MixerDeck* MixerDialog::deckAt(int index) const { return mixer_.deckAt(index); }

MixerDeck* MixerDialog::leftDeck() const { return mixer_.left(); }
MixerDeck* MixerDialog::rightDeck() const { return mixer_.right(); }
QString MixerDialog::leftSelectorText() const { return QString::fromStdString(mixer_.leftName()); }
QString MixerDialog::rightSelectorText() const { return QString::fromStdString(mixer_.rightName()); }
void MixerDialog::selectLeft(int index) { mixer_.selectLeft(index); }
void MixerDialog::selectRight(int index) { mixer_.selectRight(index); }

// The two combo boxes mirror the deck list and the pair.
void MixerDialog::updateSelectors() {
  QStringList titles;
  // Titles keep registration order, so row i of either selector is deck i, which selectLeft() and
  // selectRight() rely on when they pass the row on as an index.
  for (const QString& name : deckNames()) titles << deckTitle(pack_, name);
  const std::pair<QComboBox*, MixerDeck*> sides[] = {{leftList_, mixer_.left()}, {rightList_, mixer_.right()}};
  for (const auto& [list, deck] : sides) {
    if (list == nullptr) continue;
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(titles);
    // Must follow addItems(): filling an empty combo box makes its first row current, whatever
    // deck the side has.
    list->setCurrentIndex(mixer_.indexOf(deck));
  }
}

// --- settings -------------------------------------------------------------------------

int MixerDialog::playStartSeconds() const { return mixer_.playStartSeconds(); }
int MixerDialog::fadeTimeSeconds() const { return mixer_.fadeTimeSeconds(); }
// A change made in the box makes a round trip: setter, logic, changed(), updateControls(). It ends
// there because the box already shows the value.
void MixerDialog::setPlayStartSeconds(int seconds) { mixer_.setPlayStartSeconds(seconds); }
void MixerDialog::setFadeTimeSeconds(int seconds) { mixer_.setFadeTimeSeconds(seconds); }
bool MixerDialog::automaticPlayback() const { return mixer_.automaticPlayback(); }
void MixerDialog::setAutomaticPlayback(bool on) { mixer_.setAutomaticPlayback(on); }
bool MixerDialog::fadingOn() const { return mixer_.fadingOn(); }
void MixerDialog::setFadingOn(bool on) { mixer_.setFadingOn(on); }
bool MixerDialog::skipSilence() const { return mixer_.skipSilence(); }
void MixerDialog::setSkipSilence(bool on) { mixer_.setSkipSilence(on); }
bool MixerDialog::matchBeats() const { return mixer_.matchBeats(); }
void MixerDialog::setMatchBeats(bool on) { mixer_.setMatchBeats(on); }
int MixerDialog::tempoChangePercent() const { return mixer_.tempoChangePercent(); }
void MixerDialog::setTempoChangePercent(int percent) { mixer_.setTempoChangePercent(percent); }

// The controls show the object's values; setting them does not call back.
void MixerDialog::updateControls() {
  if (faderBar_ != nullptr) {
    // Without the blocker, each step of an automatic fade would come back through
    // moveFaderByHand() as if the user had dragged the fader.
    const QSignalBlocker block(faderBar_);
    faderBar_->setValue(mixer_.faderPosition());
  }
  const std::pair<QSpinBox*, int> boxes[] = {{playStartBox_, mixer_.playStartSeconds()},
                                             {fadeTimeBox_, mixer_.fadeTimeSeconds()},
                                             {tempoChangeBox_, mixer_.tempoChangePercent()}};
  for (const auto& [box, value] : boxes) {
    // These boxes are not blocked, because their edits follow through valueChanged. With 15 held
    // and the box at 0, setValue(15) passes 15 to the setter and writes "15" in the edit; a nested
    // refresh finds 15 already there and skips the box.
    if (box == nullptr || box->value() == value) continue;
    box->setValue(value);  // its edit follows; the box's own signal finds nothing changed
  }
  const std::pair<QCheckBox*, bool> checks[] = {
      {autoBox_, mixer_.automaticPlayback()}, {fadeBox_, mixer_.fadingOn()}, {silenceBox_, mixer_.skipSilence()},
      {matchBeatsBox_, mixer_.matchBeats()}};
  for (const auto& [box, on] : checks) {
    if (box == nullptr) continue;
    const QSignalBlocker block(box);
    box->setChecked(on);
  }
  if (fadeButton_ != nullptr) fadeButton_->setEnabled(mixer_.fadeButtonEnabled());
}

// --- fader ----------------------------------------------------------------------------

int MixerDialog::faderPosition() const { return mixer_.faderPosition(); }
void MixerDialog::setFader(int position) { mixer_.setFader(position); }
void MixerDialog::applyFader() { mixer_.applyFader(); }
void MixerDialog::moveFaderByHand(int position) { mixer_.moveFaderByHand(position); }
void MixerDialog::centre() { mixer_.centre(); }
void MixerDialog::cutLeft() { mixer_.cutLeft(); }
void MixerDialog::cutRight() { mixer_.cutRight(); }

bool MixerDialog::eventFilter(QObject* watched, QEvent* event) {
  // A button missing from the template is null and cannot match, as the watched object never is.
  if (watched == cutLeftButton_ || watched == cutRightButton_) return onCutButton(watched, event);
  if (watched == dialog_.get() && event->type() == QEvent::Close) {
    // Ignoring the event makes QWidget::close() leave the window open, and returning true keeps
    // QDialog's own close handling from running.
    event->ignore();  // the dialog lives on; it is only hidden
    closedByBox();
    return true;
  }
  if (watched == dialog_.get() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // QDialog would answer Escape by rejecting, which hides the window without storing its place
    // or telling the owner.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// The button's own handling still runs (it draws itself pressed); it has no click action.
bool MixerDialog::onCutButton(QObject* watched, QEvent* event) {
  const auto side = watched == cutLeftButton_ ? AutoMixer::Side::Left : AutoMixer::Side::Right;
  const QEvent::Type type = event->type();
  // Qt sends a double-click event in place of the second press. Without it, the second of two
  // quick clicks would give a release with no press before it.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    mixer_.cutButtonDown(side, mouseOf(static_cast<QMouseEvent*>(event)->button()));
  } else if (type == QEvent::MouseButtonRelease) {
    mixer_.cutButtonUp(mouseOf(static_cast<QMouseEvent*>(event)->button()));
  } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat can deliver releases as well as presses, so a held key would otherwise flicker
    // between cut and centre.
    if (key->key() != Qt::Key_Space || key->isAutoRepeat()) return false;
    if (type == QEvent::KeyPress && !spaceHeld_) mixer_.cutButtonDown(side, kSpaceHolds);
    if (type == QEvent::KeyRelease && spaceHeld_) mixer_.cutButtonUp(kSpaceHolds);
    // The flag pairs one press with one release. Space down cuts and sets it; if the focus then
    // leaves, the branch below releases the cut and clears it, so a later key release finds false
    // and does not release twice.
    spaceHeld_ = type == QEvent::KeyPress;
  } else if (type == QEvent::FocusOut && spaceHeld_) {
    spaceHeld_ = false;
    mixer_.cutButtonUp(kSpaceHolds);
  }
  return false;
}

// --- fades and automatic playback ---------------------------------------------------------

bool MixerDialog::fadeButtonEnabled() const { return mixer_.fadeButtonEnabled(); }
bool MixerDialog::isFading() const { return mixer_.isFading(); }
bool MixerDialog::pickNextSong() { return mixer_.pickNextSong(); }
void MixerDialog::startLeft() { mixer_.startLeft(); }
void MixerDialog::startRight() { mixer_.startRight(); }
void MixerDialog::fadeButton() { mixer_.fadeButton(); }
void MixerDialog::autoCheck() { mixer_.autoCheck(); }
void MixerDialog::fadeStep() { mixer_.fadeStep(); }
void MixerDialog::syncStep() { mixer_.syncStep(); }

void MixerDialog::driveTimersByHand(bool byHand) {
  timersByHand_ = byHand;
  // Applied at once: switching to hand-driven stops running timers, and switching back starts
  // those whose activity is under way.
  runTimers();
}

// The QTimers follow the logic's clock, unless a test drives them by hand.
void MixerDialog::runTimers() {
  const std::pair<QTimer*, bool> timers[] = {
      {autoTimer_, mixer_.automaticPlayback()}, {fadeTimer_, mixer_.isFading()}, {syncTimer_, mixer_.isSyncing()}};
  for (const auto& [timer, running] : timers) {
    const bool fire = running && !timersByHand_;
    // Starting an active QTimer restarts its interval. This runs on every change except a deck
    // change, so frequent changes during a fade could keep putting off the automatic check.
    if (fire && !timer->isActive()) timer->start();
    if (!fire) timer->stop();
  }
}

// --- access ---------------------------------------------------------------------------------

AutoMixer& MixerDialog::autoMixer() { return mixer_; }
// Valid from construction to destruction, with or without a window, since the constructor creates
// the panel.
MixRecordPanel& MixerDialog::recording() { return *recording_; }
const LanguagePack& MixerDialog::pack() const { return pack_; }
IniFile& MixerDialog::ini() { return ini_; }
