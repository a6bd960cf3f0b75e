// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/deck/PlayerWindow.h"

#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "ui/CommandIds.h"
#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/UiFont.h"
#include "ui/help/Help.h"
#include "ui/lang/DeckTitle.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/ReadMessages.h"
#include "ui/lang/PackNumbers.h"
#include "library/TextCodec.h"
#include "deck/DeckController.h"
#include "deck/DeckSongSource.h"
#include "windows/deck/DeckFaderBar.h"
#include "windows/deck/DeckFocusFrame.h"
#include "windows/deck/DeckStyle.h"
#include "deck/DeckLayout.h"
#include "windows/deck/DeckTransportButton.h"
#include "windows/deck/DeckWaveformBar.h"
#include "deck/EnginePlayback.h"
#include "settings/MixerSettings.h"

namespace {

constexpr int kHelpContext = 20;
constexpr int kBendPeriodMs = 100;

// The characters the deck reads its words of the language pack with.
constexpr int kDeckTextCapacity = 63;

// QAbstractSlider's actions as the deck's scroll codes (none: not a code).
std::optional<ScrollCode> scrollCodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove: return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum: return ScrollCode::Bottom;
    default: return std::nullopt;
  }
}

QScrollBar* setUpBar(QScrollBar* bar, int minimum, int maximum, int value, int line, int page) {
  bar->setRange(minimum, maximum);
  bar->setSingleStep(line);
  bar->setPageStep(page);
  bar->setValue(value);
  bar->setFocusPolicy(Qt::StrongFocus);
  return bar;
}

// Fixed texts in rectangles made for Arial's measures: where the font found shows the text
// wider than its rectangle, the font is made smaller by whole pixels until the text fits.
void fitText(QLabel* label) {
  QFont font = label->font();
  const int room = label->contentsRect().width();
  const auto width = [label](const QFont& f) {
    const QFontMetrics metrics(f);
    return std::max(metrics.horizontalAdvance(label->text()), metrics.boundingRect(label->text()).right() + 1);
  };
  while (font.pixelSize() > 1 && width(font) > room) font.setPixelSize(font.pixelSize() - 1);
  label->setFont(font);
}

void setId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }

void colour(QWidget* widget, const QColor& text, const QColor& background) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Window, background);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

PlayerWindow::PlayerWindow(const LanguagePack& pack) : pack_(pack) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
}

PlayerWindow::~PlayerWindow() {
  // The timer first: after this no period wakes this window. Then leave the mixer's
  // deck lists, so nobody reaches a deck that is going.
  if (controller_) controller_->shutdown();
  // The controls go after the controller: a button still held (a bend button pressed with
  // Space) lets go as it loses the focus and must no longer reach this window.
  for (QObject* child : children()) child->disconnect(this);
  if (refreshTick_) refreshTick_->remove(refreshClient_);  // no period posts any more
  if (analysis_) analysis_->removeListener(this);
  if (gone_) std::exchange(gone_, nullptr)();
}

void PlayerWindow::attach(std::unique_ptr<DeckSongSource> songs, std::function<int()> playStartSeconds) {
  songSource_ = std::move(songs);
  playStartSeconds_ = std::move(playStartSeconds);
}

void PlayerWindow::setGoneListener(std::function<void()> listener) { gone_ = std::move(listener); }
void PlayerWindow::setAnalysisLookup(AnalysisLookup* lookup) {
  if (lookup == analysis_) return;
  if (analysis_) analysis_->removeListener(this);
  analysis_ = lookup;
  if (analysis_) analysis_->addListener(this);
  gridKnown_ = false;
  followSong(true);
  if (tempoDisplay_) refreshTempo();
}

// UI thread. A song loaded since the last call (or lookAgain: its row may be new) is
// looked up once; the cue point is given to the bar each time (it repaints only a change).
void PlayerWindow::followSong(bool lookAgain) {
  if (!positionBar_ || !controller_) return;
  const bool loaded = controller_->loaded();
  const DeckSong song = loaded ? controller_->song() : DeckSong{};
  if (lookAgain || song.path != overviewPath_) {
    overviewPath_ = song.path;
    positionBar_->setAnalysis(analysis_ && !song.path.empty() ? analysis_->find(song.path) : std::nullopt);
  }
  positionBar_->setCuePosition(loaded ? std::optional<int>(song.cuePosition) : std::nullopt);
}

void PlayerWindow::setLevelSource(std::function<SongLevels(const std::string& path)> levels) {
  levelSource_ = std::move(levels);
  if (controller_) controller_->setLevelSource(levelSource_);
}

void PlayerWindow::setSyncHandler(std::function<void()> handler) { syncHandler_ = std::move(handler); }

void PlayerWindow::requestSync() {
  if (syncHandler_) syncHandler_();
}

// --- beat sync ----------------------------------------------------------------------------

std::optional<SongGrid> PlayerWindow::grid() const {
  if (!controller_ || !isLoaded() || analysis_ == nullptr) return std::nullopt;
  const std::string path = controller_->song().path;
  if (!gridKnown_ || path != gridPath_) {
    gridPath_ = path;
    gridKnown_ = true;
    grid_.reset();
    if (const std::optional<SongAnalysis> row = analysis_->find(path); row && row->bpm && *row->bpm > 0)
      grid_ = SongGrid{*row->bpm, row->firstBeatS};
  }
  return grid_;
}

DeckEngine::PlayClock PlayerWindow::playClock() const {
  return controller_ ? controller_->playClock() : DeckEngine::PlayClock{};
}

int PlayerWindow::sampleRate() const { return controller_ ? controller_->sampleRate() : 0; }

void PlayerWindow::setSyncRate(std::uint32_t hz, int pitchTenths) {
  if (!controller_) return;
  controller_->setSyncRate(hz, pitchTenths);
  refreshControls();
}

void PlayerWindow::jumpToFrame(std::int64_t frame) {
  if (controller_) controller_->jumpToFrame(frame);
}

unsigned PlayerWindow::pitchChanges() const { return controller_ ? controller_->pitchChanges() : 0; }

// The lookup stored a row: the waveform of the loaded song, its tempo and grid follow it.
void PlayerWindow::analysisStored(const std::string& path) {
  if (!path.empty() && path == overviewPath_) followSong(true);
  if (path != gridPath_ && (!controller_ || path != controller_->song().path)) return;
  gridKnown_ = false;
  refreshTempo();
}

// The song's tempo at the play rate now, one decimal, the language's decimal separator.
QString PlayerWindow::tempoDisplayText() const {
  const std::optional<SongGrid> g = grid();
  const DeckEngine::PlayClock clock = playClock();
  if (!g || sampleRate() <= 0 || !(clock.hz > 0)) return {};
  const double bpm = g->bpm * clock.hz / sampleRate();
  const QString separator = pack_.text(text::language::kDecimalSeparator, 1);
  QString number = QString::number(bpm, 'f', 1);
  if (!separator.isEmpty()) number.replace(QLatin1Char('.'), separator);
  return pack_.text(text::deck::kTempo, kDeckTextCapacity).arg(number);
}

void PlayerWindow::refreshTempo() {
  if (!tempoDisplay_) return;
  const QString shown = tempoDisplayText();
  if (tempoDisplay_->text() != shown) tempoDisplay_->setText(shown);
}

bool PlayerWindow::create(QWidget* owner, SoundDevice* mainDevice, SoundDevice* prelistenDevice, int left, int top,
                          int width, int height, const QString& deckName, Start start) {
  return create(owner, std::make_unique<EnginePlayback>(mainDevice, prelistenDevice), prelistenDevice != nullptr,
                left, top, width, height, deckName, start);
}

bool PlayerWindow::create(QWidget* owner, std::unique_ptr<DeckPlayback> playback, bool hasPrelistenDevice, int left,
                          int top, int width, int height, const QString& deckName, Start start,
                          std::unique_ptr<DeckTimer> timer) {
  if (controller_ || !playback) return false;
  name_ = deckName;
  helpFile_ = resolveHelpFileName(pack_);
  controller_ = std::make_unique<DeckController>(std::move(playback), songSource_.get(), std::move(timer));
  controller_->setHasPrelistenDevice(hasPrelistenDevice);
  if (levelSource_) controller_->setLevelSource(levelSource_);
  controller_->setPlayStartSource([this] {
    return playStartSeconds_ ? playStartSeconds_() : MixerSettings::kDefaultPlayStartSeconds;
  });
  joinRefreshTick();
  controller_->setChangeListener([this] { scheduleRefresh(); });
  if (owner) setParent(owner, Qt::Window);
  setWindowTitle(deckTitle(pack_, deckName));
  setObjectName(deckName);
  createControls();
  createPopup();
  bendTimer_ = new QTimer(this);
  bendTimer_->setInterval(kBendPeriodMs);
  connect(bendTimer_, &QTimer::timeout, this, &PlayerWindow::bendTick);
  move(left, top);
  resize(width, height);
  cueLoad_->setChecked(start.cueLoad);
  controller_->setCueLoad(start.cueLoad);
  keyLockButton_->setChecked(start.keyLock);
  controller_->setKeyLock(start.keyLock);
  controller_->setShowElapsed(start.showElapsed);
  show();
  resizeOuter(width, height);  // the frame is known once the window is shown
  layoutControls(frameGeometry().width(), frameGeometry().height());
  setFocus(Qt::OtherFocusReason);
  return true;
}

// --- controls -------------------------------------------------------------------------

void PlayerWindow::createControls() {
  loadButton_ = new QPushButton(pack_.text(text::deck::kLoad, 64), this);
  setId(loadButton_, control::deck::kLoadButton);
  bendDown_ = new QPushButton(QStringLiteral("-"), this);
  setId(bendDown_, control::deck::kBendDownButton);
  bendUp_ = new QPushButton(QStringLiteral("+"), this);
  setId(bendUp_, control::deck::kBendUpButton);
  pitchBar_ = setUpBar(new DeckFaderBar(Qt::Vertical, this), 0, 400, DeckController::kPitchCentre, 1, 10);
  setId(pitchBar_, control::deck::kPitchBar);
  displayBackground_ = new QFrame(this);
  displayBackground_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  colour(displayBackground_, Qt::yellow, Qt::black);
  timeButton_ = new QPushButton(text(text::deck::kTime), this);
  setId(timeButton_, control::deck::kTimeButton);
  pitchLabel_ = new QLabel(text(text::deck::kPitch), this);
  pitchLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // next to the number it names
  pitchDisplay_ = new QLabel(QStringLiteral("0"), this);
  pitchDisplay_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  timeDisplay_ = new QLabel(text(text::deck::kNoSong), this);
  positionBar_ = new DeckWaveformBar(this);
  setUpBar(positionBar_, 0, 0, 0, 1, 10);
  positionBar_->installEventFilter(this);  // its arrow keys, see eventFilter
  setId(positionBar_, control::deck::kPositionBar);
  zeroButton_ = new QPushButton(text(text::deck::kZero), this);
  setId(zeroButton_, control::deck::kZeroButton);
  statusField_ = new QLabel(text(text::deck::kFirstStatus), this);
  colour(statusField_, QColor(255, 0, 0), QColor(192, 192, 192));
  cueButton_ = new DeckTransportButton(DeckTransportButton::Kind::Cue, this);
  cueButton_->setText(text(text::deck::kCue));
  setId(cueButton_, control::deck::kCueButton);
  playButton_ = new DeckTransportButton(DeckTransportButton::Kind::Play, this);
  setId(playButton_, control::deck::kPlayButton);
  separator_ = new QFrame(this);
  separator_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  mainVolumeBar_ = setUpBar(new DeckFaderBar(Qt::Vertical, this), 0, 3000, 0, 10, 100);
  setId(mainVolumeBar_, control::deck::kMainVolumeBar);
  ledButton_ = new QPushButton(this);
  setId(ledButton_, control::deck::kLedButton);
  prelistenBar_ = setUpBar(new DeckFaderBar(Qt::Vertical, this), 0, 3000, 0, 10, 100);
  setId(prelistenBar_, control::deck::kPrelistenBar);
  titleFrame_ = new QFrame(this);
  titleFrame_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  colour(titleFrame_, Qt::yellow, Qt::black);
  cueLoad_ = new QCheckBox(text(text::deck::kCueLoad), this);
  setId(cueLoad_, control::deck::kCueLoadBox);
  auxLabel_ = new QLabel(text(text::deck::kAux), this);
  headLabel_ = new QLabel(text(text::deck::kHead), this);
  titleLine1_ = new QLabel(this);
  titleLine2_ = new QLabel(this);
  for (QLabel* label : {pitchLabel_, pitchDisplay_, timeDisplay_, titleLine1_, titleLine2_})
    colour(label, Qt::yellow, Qt::black);
  keyLockButton_ = new QPushButton(text(text::keylock::kButton), this);
  keyLockButton_->setCheckable(true);
  setId(keyLockButton_, control::deck::kKeyLockButton);
  gainText_ = new QLabel(this);
  gainText_->setObjectName(QStringLiteral("GainText"));
  gainText_->setAlignment(Qt::AlignCenter);
  syncButton_ = new QPushButton(text(text::deck::kSync), this);
  setId(syncButton_, control::deck::kSyncButton);
  tempoDisplay_ = new QLabel(this);
  setKeyboardOrder();
  // Made after the controls, so that it is destroyed after them.
  style_ = new DeckStyle(this);
  for (QWidget* w : scaledControls())
    w->setStyle(style_);

  connect(loadButton_, &QPushButton::clicked, this, &PlayerWindow::loadSong);
  connect(playButton_, &DeckTransportButton::pressedDown, this, &PlayerWindow::onPlay);
  connect(cueButton_, &DeckTransportButton::pressedDown, this, &PlayerWindow::onCue);
  connect(zeroButton_, &QPushButton::clicked, this, &PlayerWindow::resetPitch);
  connect(syncButton_, &QPushButton::clicked, this, &PlayerWindow::requestSync);
  connect(timeButton_, &QPushButton::clicked, this, &PlayerWindow::toggleTimeMode);
  connect(ledButton_, &QPushButton::clicked, this, &PlayerWindow::togglePrelisten);
  connect(cueLoad_, &QCheckBox::toggled, this, [this](bool on) { controller_->setCueLoad(on); });
  connect(keyLockButton_, &QPushButton::clicked, this, [this](bool on) {
    controller_->setKeyLock(on);
    showKeyLock();
  });
  connect(bendUp_, &QPushButton::pressed, this, [this] { startBend(+1); });
  connect(bendDown_, &QPushButton::pressed, this, [this] { startBend(-1); });
  connect(bendUp_, &QPushButton::released, this, &PlayerWindow::stopBend);
  connect(bendDown_, &QPushButton::released, this, &PlayerWindow::stopBend);

  // Each bar's platform actions become the deck's scroll codes; the deck then sets the bar
  // to the position it decided, so the bar never runs ahead of the deck.
  const auto wire = [this](QScrollBar* bar, void (PlayerWindow::*handler)(ScrollCode, int)) {
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, handler](int action) {
      const std::optional<ScrollCode> code = scrollCodeOf(action);
      if (!code) return;
      (this->*handler)(*code, bar->sliderPosition());
      // Inside this signal the bar takes the position set here instead of its own guess.
      if (*code != ScrollCode::ThumbTrack) bar->setSliderPosition(deckValueOf(bar));
    });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, handler] {
      (this->*handler)(ScrollCode::ThumbPosition, bar->sliderPosition());
    });
  };
  wire(positionBar_, &PlayerWindow::onPosition);
  wire(pitchBar_, &PlayerWindow::onPitch);
  wire(mainVolumeBar_, &PlayerWindow::onMainVolume);
  wire(prelistenBar_, &PlayerWindow::onPrelistenVolume);

  ledOn_ = pack_.bitmap(QStringLiteral("LED_ON"));
  ledOff_ = pack_.bitmap(QStringLiteral("LED_OFF"));
  setLedImage(false);
  const bool prelisten = controller_->hasPrelistenDevice();
  ledButton_->setEnabled(prelisten);
  headLabel_->setEnabled(prelisten);
  prelistenBar_->setEnabled(prelisten);
}

void PlayerWindow::createPopup() {
  popup_ = pack_.createPopupMenu(QStringLiteral("PLAYERPOPUP"), this);
  if (!popup_) return;
  for (QAction* action : popup_->findChildren<QAction*>()) {
    const int id = action->data().toInt();
    if (id == command::kKeepProportions || id == command::kDeckKeyLock) action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { runPopupCommand(id); });
  }
}

void PlayerWindow::runPopupCommand(int id) {
  switch (id) {
    case command::kKeepProportions: setKeepProportions(!keepProportions_); break;
    case command::kStandardSize: standardLayout(); break;
    case command::kDeckPlay: onPlay(); break;
    case command::kDeckCue: onCue(); break;
    case command::kDeckLoad: loadSong(); break;
    case command::kDeckKeyLock: toggleKeyLock(); break;
    case command::kDeckSync: requestSync(); break;
    default: break;
  }
}

void PlayerWindow::setLedImage(bool on) {
  const QPixmap& image = on ? ledOn_ : ledOff_;
  if (image.isNull()) {
    ledButton_->setIcon(QIcon());
    return;
  }
  // The image grows and shrinks with the deck (a QIcon never shows a pixmap larger than it is).
  const int height = style_ ? style_->outerHeight() : kStandardHeight;
  const QSize size(deckScaledPixels(image.width(), height), deckScaledPixels(image.height(), height));
  ledButton_->setIcon(QIcon(size == image.size() ? image : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

std::array<QWidget*, 5> PlayerWindow::scaledControls() const {
  return {cueLoad_, pitchBar_, positionBar_, mainVolumeBar_, prelistenBar_};
}

QString PlayerWindow::text(int id) const { return pack_.text(id, kDeckTextCapacity); }

// Tab goes through the controls as they are read: the top row (load, bend, pitch), the
// display (Time, position), Sync, Zero, key lock, CUE and play, then the lower half
// (volume, LED, pre-listening volume, Cue-Load).
void PlayerWindow::setKeyboardOrder() {
  QWidget* const order[] = {loadButton_,  bendDown_,   bendUp_,         pitchBar_,  timeButton_, positionBar_,
                            syncButton_,  zeroButton_, keyLockButton_,  cueButton_, playButton_, mainVolumeBar_,
                            ledButton_,   prelistenBar_, cueLoad_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// --- layout -----------------------------------------------------------------------------

void PlayerWindow::layoutControls(int outerWidth, int outerHeight) {
  if (!controller_ || layingOut_) return;
  layingOut_ = true;
  if (keepProportions_) {
    outerWidth = proportionalWidth(outerHeight);
    resizeOuter(outerWidth, outerHeight);
  }
  QWidget* const controls[kDeckControlCount] = {
      loadButton_, bendDown_,     bendUp_,      pitchBar_,      displayBackground_, timeButton_,
      pitchLabel_, pitchDisplay_, timeDisplay_, positionBar_,   zeroButton_,        statusField_,
      cueButton_,  playButton_,   separator_,   mainVolumeBar_, ledButton_,         prelistenBar_,
      titleFrame_, cueLoad_,      auxLabel_,    headLabel_,     titleLine1_,        titleLine2_,
      keyLockButton_, gainText_, syncButton_, tempoDisplay_};
  for (const ControlPlace& place : deckLayoutTable()) {
    const PixelRect r = deckControlRect(place.control, outerWidth, outerHeight);
    QWidget* control = controls[static_cast<std::size_t>(place.control)];
    control->setGeometry(r.left, r.top, r.width, r.height);
    if (place.font != DeckFont::None) {
      const FontSpec& spec = deckFontTable()[static_cast<std::size_t>(place.font)];
      QFont font = uiFont();  // the windows' font in the deck's own sizes
      font.setPixelSize(std::max(1, deckFontPixels(place.font, outerHeight)));
      font.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
      control->setFont(font);
    }
  }
  for (QLabel* label : {pitchLabel_, auxLabel_, headLabel_}) fitText(label);
  ledButton_->setIconSize(ledButton_->size());
  style_->setOuterHeight(outerHeight);
  for (QWidget* w : scaledControls())
    w->update();
  setLedImage(controller_->prelistenOn());
  layingOut_ = false;
  update();
}

void PlayerWindow::resizeOuter(int width, int height) {
  const QSize frame = frameGeometry().size() - size();
  resize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
}

bool PlayerWindow::keepProportions() const { return keepProportions_; }

void PlayerWindow::setKeepProportions(bool on) {
  keepProportions_ = on;
  if (popup_)
    for (QAction* action : popup_->findChildren<QAction*>())
      if (action->data().toInt() == command::kKeepProportions) action->setChecked(on);
  if (on) layoutControls(frameGeometry().width(), frameGeometry().height());
}

void PlayerWindow::standardLayout() {
  if (keepProportions_) resizeOuter(kStandardWidth, kStandardHeight);
  const bool keep = keepProportions_;
  keepProportions_ = false;  // the controls take their standard places in any window
  layoutControls(kStandardWidth, kStandardHeight);
  keepProportions_ = keep;
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls(frameGeometry().width(), frameGeometry().height());
}

// --- forwarding -------------------------------------------------------------------------

void PlayerWindow::loadSong() {
  if (controller_) afterLoad(controller_->loadSong());
}

void PlayerWindow::load(const DeckSong& song) {
  if (controller_) afterLoad(controller_->load(song));
}

void PlayerWindow::afterLoad(DeckController::LoadOutcome outcome) {
  if (outcome == DeckController::LoadOutcome::Warning) showLoadWarning();
  refreshControls();
}

MixerDeck::Load PlayerWindow::loadQuietly(const DeckSong& song, bool fromFirstSound) {
  if (!controller_) return Load::Refused;
  const DeckController::LoadOutcome outcome = controller_->load(song, fromFirstSound);
  refreshControls();
  if (outcome == DeckController::LoadOutcome::Warning) return Load::Failed;
  return outcome == DeckController::LoadOutcome::Loaded ? Load::Loaded : Load::Refused;
}

void PlayerWindow::loadDroppedFile(const QString& path) {
  if (!controller_) return;
  if (controller_->loadDroppedFile(path.toStdString()) == DeckController::LoadOutcome::Warning) showLoadWarning();
  refreshControls();
}

void PlayerWindow::onPlay() {
  if (!controller_) return;
  controller_->onPlay();
  followSong(false);  // a play from "seeking" sets the cue point
}

void PlayerWindow::onCue() {
  if (!controller_) return;
  controller_->onCue();
  followSong(false);
}

void PlayerWindow::onPosition(ScrollCode code, int thumbPosition) {
  if (controller_) controller_->onPosition(code, thumbPosition);
}

void PlayerWindow::toggleTimeMode() {
  if (controller_) controller_->toggleTimeMode();
}

void PlayerWindow::onPitch(ScrollCode code, int thumbPosition) {
  controller_->onPitch(code, thumbPosition);
  refreshControls();
}

void PlayerWindow::resetPitch() {
  controller_->resetPitch();
  refreshControls();
}

void PlayerWindow::startBend(int direction) {
  if (!controller_->loaded()) return;
  controller_->startBend(direction);
  bendTimer_->start();
}

void PlayerWindow::bendTick() { controller_->bendTick(); }

void PlayerWindow::stopBend() {
  bendTimer_->stop();
  controller_->stopBend();
}

void PlayerWindow::onMainVolume(ScrollCode code, int thumbPosition) {
  controller_->onMainVolume(code, thumbPosition);
  refreshControls();
}

void PlayerWindow::onPrelistenVolume(ScrollCode code, int thumbPosition) {
  controller_->onPrelistenVolume(code, thumbPosition);
  refreshControls();
}

bool PlayerWindow::keyLockOn() const { return controller_ && controller_->keyLock(); }

void PlayerWindow::toggleKeyLock() {
  if (!controller_) return;
  controller_->toggleKeyLock();
  showKeyLock();
}

// The switch and the popup's entry show the deck's key lock.
void PlayerWindow::showKeyLock() {
  const bool on = keyLockOn();
  keyLockButton_->setChecked(on);
  if (popup_)
    for (QAction* action : popup_->findChildren<QAction*>())
      if (action->data().toInt() == command::kDeckKeyLock) action->setChecked(on);
}

void PlayerWindow::togglePrelisten() {
  controller_->togglePrelisten();
  setLedImage(controller_->prelistenOn());
}

void PlayerWindow::showLoadWarning() {
  // Window-modal and not blocking: the deck's caller (the mixer, a test) goes on.
  // The file is named with the reason it did not play.
  auto* box = new QMessageBox(QMessageBox::Warning, pack_.text(text::kCaption, 256),
                              songNotPlayableText(pack_, controller_->refusedPath()), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("deckLoadWarning"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// --- what the window shows --------------------------------------------------------------

// Any thread. Thread crossing: from the timer thread this only posts to the refresh tick
// (an atomic flag and the tick's wake signal; the period neither allocates nor waits); the
// tick's refresh reads the latest view, so changes that come before it are shown
// together. The thread is told by its id, which asks nothing of Qt on the timer thread.
void PlayerWindow::scheduleRefresh() {
  if (std::this_thread::get_id() == uiThread_) {
    refreshFromController();
    return;
  }
  refreshTick_->post(refreshClient_);
}

void PlayerWindow::joinRefreshTick() {
  uiThread_ = std::this_thread::get_id();
  refreshClient_.refresh = [this] { refreshFromController(); };
  refreshTick_ = DeckRefreshTick::shared();
  refreshTick_->add(refreshClient_);
}

// Sets only what differs from what the controls show (the first refresh sets all): an
// unchanged text is not set again, and the position bar repaints only when its thumb
// moves by a pixel (DeckFaderBar), so a period costs the repaint of what it changed.
void PlayerWindow::refreshFromController() {
  if (!controller_) return;
  DeckController::View view = controller_->view();
  const bool all = !shownOnce_;
  if (all || view.state != shown_.state) statusField_->setText(text(text::deck::kFirstStatus + static_cast<int>(view.state)));
  playButton_->setPushed(view.playDown);
  cueButton_->setPushed(view.cueDown);
  {
    const QSignalBlocker blocker(positionBar_);
    if (positionBar_->maximum() != view.rangeMax) positionBar_->setRange(0, view.rangeMax);
    if (!positionBar_->isSliderDown()) positionBar_->setValue(view.position);
  }
  if (all || view.time != shown_.time)
    timeDisplay_->setText(view.time == DeckController::kNoSongTime ? text(text::deck::kNoSong) : QString::fromStdString(view.time));
  if (all || view.title1 != shown_.title1) titleLine1_->setText(QString::fromStdString(displayUtf8(view.title1)));
  if (all || view.title2 != shown_.title2) titleLine2_->setText(QString::fromStdString(displayUtf8(view.title2)));
  shown_ = std::move(view);
  shownOnce_ = true;
  refreshTempo();
}

void PlayerWindow::refreshControls() {
  refreshFromController();
  followSong(false);
  for (QScrollBar* bar : {pitchBar_, mainVolumeBar_, prelistenBar_}) {
    if (bar->isSliderDown()) continue;  // the user's drag is not fought
    const QSignalBlocker blocker(bar);
    bar->setValue(deckValueOf(bar));
  }
  pitchDisplay_->setText(QString::fromStdString(controller_->pitchDisplay()));
  showGain();
}

// The gain changes only at a load, on the UI thread: it is shown after each one.
void PlayerWindow::showGain() {
  const SongLevels levels = controller_->songLevels();
  QString shown;
  if (controller_->loaded() && levels.gainKnown) {
    const double db = levels.gainHundredthsDb / 100.0;
    const QString unit = pack_.text(text::loudness::kDecibels, kDeckTextCapacity);
    shown = (db >= 0 ? QStringLiteral("+") : QString()) + decimalText(pack_, db, 1) + QLatin1Char(' ') + unit;
  }
  if (gainText_->text() != shown) gainText_->setText(shown);
}

int PlayerWindow::deckValueOf(const QScrollBar* bar) const {
  if (bar == pitchBar_) return controller_->pitchBar();
  if (bar == mainVolumeBar_) return controller_->mainBar();
  if (bar == prelistenBar_) return controller_->prelistenBar();
  return controller_->view().position;
}

// --- readings ---------------------------------------------------------------------------

DeckState PlayerWindow::state() const { return controller_ ? controller_->state() : DeckState::NoSong; }
QString PlayerWindow::statusText() const { return statusField_ ? statusField_->text() : text(text::deck::kFirstStatus); }
bool PlayerWindow::isLoaded() const { return controller_ && controller_->loaded(); }
DeckSong PlayerWindow::song() const { return isLoaded() ? controller_->song() : DeckSong{}; }
int PlayerWindow::songLengthCs() const { return isLoaded() ? controller_->playback().durationCs() : 0; }
bool PlayerWindow::nearEnd() const { return controller_ && controller_->nearEnd(); }
void PlayerWindow::setLeadFromSoundEnd(bool on) {
  if (controller_) controller_->setLeadFromSoundEnd(on);
}
void PlayerWindow::setNearEndLead(int seconds) {
  if (isLoaded()) controller_->setNearEndLead(seconds);
}
int PlayerWindow::mainVolumePosition() const { return controller_ ? controller_->mainBar() : 0; }
void PlayerWindow::setMainVolumePosition(int position) { onMainVolume(ScrollCode::ThumbPosition, position); }
int PlayerWindow::prelistenVolumePosition() const { return controller_ ? controller_->prelistenBar() : 0; }
int PlayerWindow::pitchPosition() const { return controller_ ? controller_->pitchBar() : 200; }
int PlayerWindow::positionBarValue() const { return positionBar_ ? positionBar_->value() : 0; }
QString PlayerWindow::timeDisplayText() const { return timeDisplay_ ? timeDisplay_->text() : QString(); }
QString PlayerWindow::pitchDisplayText() const { return pitchDisplay_ ? pitchDisplay_->text() : QString(); }
bool PlayerWindow::showElapsed() const { return controller_ ? controller_->showElapsed() : true; }
bool PlayerWindow::cueLoadChecked() const { return cueLoad_ && cueLoad_->isChecked(); }
bool PlayerWindow::prelistenOn() const { return controller_ && controller_->prelistenOn(); }
bool PlayerWindow::playLooksPushed() const { return playButton_ && playButton_->isPushed(); }
bool PlayerWindow::cueLooksPushed() const { return cueButton_ && cueButton_->isPushed(); }
bool PlayerWindow::showsWaveform() const { return positionBar_ && positionBar_->showsWaveform(); }

// --- events -----------------------------------------------------------------------------

void PlayerWindow::closeEvent(QCloseEvent* event) {
  // The user's close (the window system's close box) is refused while playing. A close
  // the program makes (the main window going, the end of the program) always succeeds.
  if (event->spontaneous() && controller_ && !controller_->requestClose()) {
    event->ignore();
    return;
  }
  if (controller_) controller_->shutdown();
  event->accept();
  deleteLater();  // the window is gone for good: it leaves the mixer's lists with it
}

bool PlayerWindow::closeByUser() {
  if (controller_ && !controller_->requestClose()) return false;
  return close();
}

void PlayerWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    showHelpTopic(this, helpFile_, kHelpContext);
    return;
  }
  // Characters count while the window or one of its buttons has the focus (a button the
  // user just clicked passes the letters on to here), never while one of its bars has it.
  if (qobject_cast<QAbstractSlider*>(focusWidget())) {
    QWidget::keyPressEvent(event);
    return;
  }
  const QString text = event->text();
  if (text == QLatin1String("+") || text == QLatin1String("-")) {
    if (!event->isAutoRepeat()) startBend(text == QLatin1String("+") ? +1 : -1);
    return;
  }
  if (text == QLatin1String("l") || text == QLatin1String("L")) loadSong();
  else if (text == QLatin1String("p") || text == QLatin1String("P")) onPlay();
  else if (text == QLatin1String("c") || text == QLatin1String("C")) onCue();
  else if (text == QLatin1String("k") || text == QLatin1String("K")) toggleKeyLock();
  else if (text == QLatin1String("s") || text == QLatin1String("S")) requestSync();
  else QWidget::keyPressEvent(event);
}

void PlayerWindow::keyReleaseEvent(QKeyEvent* event) {
  const QString text = event->text();
  if ((text == QLatin1String("+") || text == QLatin1String("-")) && !event->isAutoRepeat()) {
    if (bendTimer_->isActive()) stopBend();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void PlayerWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  paintDeckFocusFrame(painter, rect(), palette().color(QPalette::WindowText));
}

void PlayerWindow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void PlayerWindow::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

bool PlayerWindow::focusNextPrevChild(bool next) {
  if (next && focusWidget() == this && loadButton_) {
    loadButton_->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void PlayerWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (popup_) {
    showKeyLock();
    popup_->exec(event->globalPos());
  }
}

void PlayerWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PlayerWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  loadDroppedFile(urls.first().toLocalFile());  // only the first file counts
}

bool PlayerWindow::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // F1 reaches keyPressEvent from any control of the deck.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

// Qt's horizontal scroll bar turns Right into a step back and Left into a step forward
// (its controls are inverted for the vertical bars' sake). The position bar's arrow keys
// go the way of its arrow buttons: Right one line forward (code 1), Left one back (code 0).
bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == positionBar_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Right || key == Qt::Key_Left) {
      positionBar_->triggerAction(key == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                       : QAbstractSlider::SliderSingleStepSub);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

