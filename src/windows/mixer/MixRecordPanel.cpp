// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/mixer/MixRecordPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "settings/IniFile.h"
#include "settings/MixerSettings.h"
#include "ui/TextIds.h"
#include "ui/lang/WriteMessages.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/PackNumbers.h"
#include "audio/sound/SoundDevice.h"
#include "mixer/MixerDeck.h"
#include "library/TextCodec.h"
#include "windows/mixer/MixerDialog.h"

namespace {
// The characters the panel reads each of its texts with.
constexpr int kCapacity = 255;

// The frame count must stay below 2^40, or it would run into the take number. Take 2 at frame 1000
// is (2 << 40) + 1000; record() splits it again by shift and mask.
constexpr int kTakeShift = 40;   // a mark: take << 40 | frames of that take
const char* const kRecordingsFolder = "Recordings";
const char* const kHistoryFolder = "Playlist/History";

// What the poll sees of a deck: whether it is heard, and its song (none while it holds none).
PlayTracker::Look readDeckSong(MixerDeck& deck) {
  PlayTracker::Look look;
  look.deck = &deck;
  look.audible = deck.isPlaying() && deck.mainVolumePosition() <= AutoMixer::kSilentBar;
  if (!deck.isLoaded()) return look;
  const DeckSong song = deck.song();
  look.path = song.path;
  look.artist = displayUtf8(song.artist);
  look.title = displayUtf8(song.songname);
  // Hundredths to whole seconds, rounded down: 21599 becomes 215.
  look.lengthSeconds = static_cast<unsigned>(deck.songLengthCs() / 100);
  return look;
}

// The name itself, or with " (2)", " (3)", ... before the extension when it is taken (two
// takes in one second).
std::string freeName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  std::string candidate = name;
  for (int n = 2; QFileInfo::exists(QString::fromStdString(candidate)) && n < 100; ++n) {
    candidate = name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
  }
  return candidate;
}

// Monotonic time for the tracker, so setting the system clock does not disturb what it measures.
// History entries and file names take the calendar time from std::time() instead.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Polling starts here and not in attach(), which is why the history is kept without a window;
// refresh() therefore has to accept a null button and label. The song reader is set before the
// timer can first fire.
MixRecordPanel::MixRecordPanel(MixerDialog& mixer, const LanguagePack& pack, IniFile& ini)
    : mixer_(mixer), pack_(pack), ini_(ini), history_(kHistoryFolder) {
  songReader_ = readDeckSong;
  format_ = MixerSettings::read(ini_).recordWav ? RecordFormat::Wav : RecordFormat::Flac;
  timer_ = new QTimer(this);
  timer_->setInterval(kPollMs);
  connect(timer_, &QTimer::timeout, this, [this] { poll(steadySeconds()); });
  timer_->start();
}

// The device holds a pointer to recorder_, so the tap is removed while recorder_ still exists.
// With no device set there is nothing to end, since start() refuses to record without one.
MixRecordPanel::~MixRecordPanel() { setMainDevice(nullptr); }

void MixRecordPanel::attach(QDialog* dialog) {
  const int top = dialog->height();
  dialog->resize(dialog->width(), top + kRowHeight);
  button_ = new QPushButton(pack_.text(text::record::kButton, kCapacity), dialog);
  button_->setObjectName(QStringLiteral("RecordMix"));
  button_->setCheckable(true);
  // Otherwise Enter elsewhere in the dialog could press this button and start or end a recording.
  button_->setAutoDefault(false);
  const int buttonWidth = std::max(120, button_->sizeHint().width());   // the longest text fits
  button_->setGeometry(8, top, buttonWidth, 24);
  label_ = new QLabel(dialog);
  label_->setObjectName(QStringLiteral("RecordMixStatus"));
  // With a button 120 wide the label starts at 136 and ends 8 pixels before the dialog's right
  // edge.
  label_->setGeometry(16 + buttonWidth, top, dialog->width() - 24 - buttonWidth, 24);
  // Uses clicked, not toggled, because refresh() sets the check mark from code and must not start
  // or stop anything. A click flips the mark before toggle() runs; refresh() then sets it to the
  // real state, so it goes off again after a failed start.
  connect(button_, &QPushButton::clicked, this, [this] { toggle(); });
  // The format for the next recording: the button's context menu.
  button_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu lives on the stack while exec() blocks. Its action group shows one format as chosen;
  // a choice reaches format_, which start() reads, so a running recording keeps the format it was
  // started with.
  connect(button_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(button_);
    auto* group = new QActionGroup(&menu);
    for (const auto& [id, choice] :
         {std::pair{text::record::kFlac, RecordFormat::Flac}, std::pair{text::record::kWav, RecordFormat::Wav}}) {
      QAction* action = menu.addAction(pack_.text(id, kCapacity));
      action->setObjectName(QString::number(id));
      action->setCheckable(true);
      action->setChecked(format_ == choice);
      group->addAction(action);
      connect(action, &QAction::triggered, this, [this, f = choice] { setFormat(f); });
    }
    menu.exec(button_->mapToGlobal(at));
  });
  refresh();
}

void MixRecordPanel::setMainDevice(SoundDevice* device) {
  // Naming the same device again must not end a running recording.
  if (device == device_) return;
  // The recording ends before the tap leaves the old device. The new device gets the tap at once,
  // even though no recording runs, so start() need not touch the device.
  stop();
  if (device_ != nullptr) device_->setMixTap(nullptr);
  device_ = device;
  if (device_ != nullptr) device_->setMixTap(&recorder_);
}

bool MixRecordPanel::recording() const { return recorder_.recording(); }

void MixRecordPanel::toggle() {
  if (recording()) stop();
  else start();
}

void MixRecordPanel::setFormat(RecordFormat format) {
  format_ = format;
  MixerSettings::writeRecordFormat(ini_, format == RecordFormat::Wav);
}

QString MixRecordPanel::recordingPath() const { return QString::fromStdString(recorder_.path()); }

void MixRecordPanel::start() {
  recorder_.stop();   // a recording that ended itself: join its writer
  QDir().mkpath(QString::fromUtf8(kRecordingsFolder));
  const std::string path = freeName(recordingFileName(kRecordingsFolder, static_cast<long long>(std::time(nullptr)), format_));
  if (device_ == nullptr) {
    report(pack_.text(text::recordfile::kNoMainOutput, kCapacity));
    refresh();
    return;
  }
  if (!recorder_.start(path, format_)) {
    // The file is named with the pack's reason.
    report(pack_.text(text::recordfile::kCannotCreate, kCapacity)
               .arg(QString::fromLocal8Bit(path.data(), qsizetype(path.size())),
                    writeReasonText(pack_, recorder_.errorNumber())));
    refresh();
    return;
  }
  // Counted only after a successful start, and before any mark of this take is made, so marks from
  // earlier takes cannot match it.
  ++take_;
  tracklist_.emplace(path);
  // Songs that are already playing (and counted) open the tracklist at its start.
  for (const PlayedSong& song : tracker_.audibleNow()) tracklist_->add({song.artist, song.title, 0});
  refresh();
}

void MixRecordPanel::stop() {
  recorder_.stop();
  // Clearing the tracklist tells poll() that this end was asked for; a tracklist without a running
  // recording means to it that the recording ended on its own.
  tracklist_.reset();
  refresh();
}

// Gives -1 while nothing records; take numbers start at 1, so a real mark is always positive.
std::int64_t MixRecordPanel::mark() const {
  if (!recording()) return -1;
  return (take_ << kTakeShift) | static_cast<std::int64_t>(recorder_.framesDelivered());
}

void MixRecordPanel::drivePollByHand(bool byHand) {
  if (byHand) timer_->stop();
  else timer_->start();
}

void MixRecordPanel::setSongReader(SongReader reader) { songReader_ = std::move(reader); }


void MixRecordPanel::poll(double now) {
  std::vector<PlayTracker::Look> looks;
  for (int i = 0; i < mixer_.deckCount(); ++i) {
    if (MixerDeck* deck = mixer_.deckAt(i)) looks.push_back(songReader_(*deck));
  }
  // The mark is read in the same poll as the decks, so a song's position is exact to about one
  // poll interval. Played songs are recorded before the check below, so the history gets them even
  // when the recording has just ended.
  record(tracker_.observe(now, mark(), looks));
  if (tracklist_ && !recording()) {
    // Every end other than a full disk is reported as a writer that was too slow.
    const QString why = recorder_.ended() == MixRecorder::Ended::DiskFull ? writeReasonText(pack_, ENOSPC)
                                                                          : pack_.text(text::recordfile::kTooSlow, kCapacity);
    report(pack_.text(text::recordfile::kStopped, kCapacity).arg(recordingPath(), why));
    // Without this each later poll, 200 ms apart, would open another message box for the same
    // recording.
    tracklist_.reset();
  }
  refresh();
}

void MixRecordPanel::record(const std::vector<PlayedSong>& played) {
  const long long when = static_cast<long long>(std::time(nullptr));
  for (const PlayedSong& song : played) {
    // Comes before the recording check, so the history receives every played song.
    history_.add(song, when);
    if (!tracklist_ || !recording()) continue;
    // A song audible since before this take opens it at 0.
    const bool thisTake = song.markSince >= 0 && (song.markSince >> kTakeShift) == take_;
    // With take_ at 3, a mark of (3 << 40) + 96000 gives frame 96000. A mark from take 2, or -1
    // from a time without a recording, gives 0.
    const std::uint64_t frame = thisTake ? static_cast<std::uint64_t>(song.markSince & ((std::int64_t{1} << kTakeShift) - 1)) : 0;
    tracklist_->add({song.artist, song.title, frame});
  }
}

void MixRecordPanel::report(const QString& text) {
  lastReport_ = text;
  auto* box = new QMessageBox(QMessageBox::Warning, pack_.text(text::kCaption, kCapacity), lastReport_, QMessageBox::Ok,
                              mixer_.dialog());
  box->setObjectName(QStringLiteral("RecordMixReport"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, so the poll and the decks' tracking go on while the box is shown; the
  // box deletes itself when closed.
  box->open();
}

QString MixRecordPanel::statusText() const {
  if (!recording()) return {};
  // Counts frames written, not delivered, so the time matches what the writer has handled. 3725
  // seconds become 01:02:05; a megabyte here is 1,000,000 bytes.
  const std::uint64_t seconds = recorder_.framesWritten() / MixRecorder::kRate;
  const double megabytes = static_cast<double>(QFileInfo(recordingPath()).size()) / 1e6;
  return QStringLiteral("%1:%2:%3  %4 %5")
      .arg(seconds / 3600, 2, 10, QChar('0'))
      .arg(seconds / 60 % 60, 2, 10, QChar('0'))
      .arg(seconds % 60, 2, 10, QChar('0'))
      .arg(decimalText(pack_, megabytes, 1))
      .arg(pack_.text(text::record::kMegabytes, kCapacity));
}

void MixRecordPanel::refresh() {
  // The recorder is the only source of the button's state, so a recording that ends on its own
  // also releases the button at the next poll.
  if (button_ != nullptr) button_->setChecked(recording());
  if (label_ != nullptr) label_->setText(statusText());
}
