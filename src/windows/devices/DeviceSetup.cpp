// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/devices/DeviceSetup.h"

#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/Help.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

namespace {

using namespace control::devices;

// The three layouts: rows and the labels of their rows (0 for deckRowLabel).
struct Layout {
  int rows;             // -1: one per device found, at most kRowSlots
  int labels[2];        // string ids
};
// Indexed by the mode number, which is also the value stored as the mode and the offset of the
// radio button's id from kSingleDeviceRadio. The order here, the ids and the stored values have to
// stay in step.
constexpr Layout kLayouts[3] = {
    {1, {text::devices::kSingleDevice, 0}},                        // SingleDevice
    {2, {text::devices::kMainOutput, text::devices::kPrelisten}},  // MainAndPrelisten
    {-1, {0, 0}},                                                  // DevicePerDeck: text 3104 with the row number
};

// Geometry of the run-time controls (pixels).
constexpr int kWidth = 245, kBaseHeight = 145, kRowPitch = 40;
// Positions of row 0; row i lies kRowPitch * i lower. The buttons take the combo position of the
// row after the last: with two rows they start at 85 + 80 = 165 and end at 190, inside the height
// 145 + 80 = 225.
constexpr int kLabelY = 69, kComboY = 85, kLeft = 5;
constexpr int kLabelW = 180, kLabelH = 16, kComboW = 220, kComboH = 21;
constexpr int kButtonW = 75, kButtonH = 25;  // "Abbrechen" and "Cancelar" with air beside them
constexpr int kStatusGap = 6, kStatusPitch = 28, kStatusW = 235;   // two lines of the status per device
constexpr int kStatusCapacity = 259;
constexpr int kStatusRefreshMs = 1000;
constexpr int kLabelCapacity = 49;
struct Button {
  int id, text, x;
};
constexpr Button kButtons[3] = {{kOk, text::kOk, 5}, {kCancel, text::kCancel, 85}, {kHelp, text::kHelp, 165}};

// A description as stored: at most 48 characters (never a split UTF-8 sequence), and
// without the characters that would break a key of mxl.ini.
std::string storedDescription(const std::string& text) {
  QString s = QString::fromUtf8(text.c_str());
  s.replace(QLatin1Char('='), QLatin1Char('-')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('['), QLatin1Char('('));
  s.replace(QLatin1Char(']'), QLatin1Char(')'));
  // Cut first, then trimmed, so a space left at the cut goes too.
  return s.left(static_cast<int>(DeviceSetup::kDescriptionChars)).trimmed().toStdString();
}

}  // namespace

QString DeviceSetup::deckRowLabel(const LanguagePack& pack, int number) {
  return pack.text(text::devices::kDeckRow, kLabelCapacity).arg(number);
}

DeviceSetup::DeviceSetup(const LanguagePack& pack, IniFile& ini) : DeviceSetup(pack, ini, SoundSystem::shared()) {}

DeviceSetup::DeviceSetup(const LanguagePack& pack, IniFile& ini, SoundSystem& sound)
    : pack_(pack), settings_(ini), sound_(sound), helpFile_(resolveHelpFileName(pack)) {}

// The dialog may already have been destroyed together with its owner; the QPointer is null then
// and the delete does nothing.
DeviceSetup::~DeviceSetup() { delete dialog_.data(); }

int DeviceSetup::run(QWidget* owner) {
  if (create(owner) == nullptr) return 0;
  return dialog_->exec() == QDialog::Accepted ? 1 : 0;
}

QDialog* DeviceSetup::create(QWidget* owner) {
  delete dialog_.data();
  dialog_ = pack_.createDialog(QStringLiteral("DEVICEDLG"), owner);
  if (!dialog_) return nullptr;
  for (int m = 0; m < 3; ++m) {
    // clicked, not toggled: layOut() checks the radio itself, and setChecked() emits no clicked,
    // so it doesn't call itself again.
    if (auto* radio = findControl<QRadioButton>(dialog_, kSingleDeviceRadio + m))
      connect(radio, &QRadioButton::clicked, this, [this, m] { layOut(m); });
  }
  status_ = nullptr;
  // The status label exists only when devices were handed over before this point; the other status
  // code takes a null status_ as "nothing to show".
  if (!opened_.empty()) {
    status_ = new QLabel(dialog_);
    status_->setObjectName(QString::number(kStatus));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(&statusTimer_, &QTimer::timeout, this, &DeviceSetup::showStatus, Qt::UniqueConnection);
    statusTimer_.start(kStatusRefreshMs);
    // Filled at once, as the timer first fires after a full second.
    showStatus();
  }
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), dialog_);
  connect(help, &QShortcut::activated, this, &DeviceSetup::showHelp);
  start();
  return dialog_;
}

void DeviceSetup::enumerate() {
  descriptions_.clear();
  for (const SoundDeviceInfo& info : sound_.devices()) {
    // The stored form is used for the list and the keys alike. save() passes the combo's text
    // through the same function, so a device picked from the list is written exactly as its key in
    // [present Devices].
    const std::string description = storedDescription(info.description);
    descriptions_.push_back(description);
    settings_.writePresent(description, info.identity);
    settings_.writeCard(static_cast<int>(descriptions_.size()) - 1, description);
  }
}

void DeviceSetup::start() {
  // Comes first: the count, the number of rows and the texts offered in the combos all come from
  // this enumeration.
  enumerate();
  const int count = static_cast<int>(descriptions_.size());
  if (auto* label = findControl<QLabel>(dialog_, kDeviceCount))
    label->setText(label->text().left(49) + QLatin1Char(' ') + QString::number(count));
  const int stored = settings_.mode();
  // With no device or just one, the stored mode is passed over and the single-device layout is
  // shown; OK then stores mode 0.
  if (count < 2) {
    for (int id : {kMainAndPrelistenRadio, kDevicePerDeckRadio})
      if (QWidget* radio = findControl(dialog_, id)) radio->setEnabled(false);
    layOut(0);
  } else if (stored >= 0 && stored <= 2) {
    layOut(stored);
  } else {
    mode_ = stored;   // no arrangement chosen: no rows, no buttons until the user picks one
  }
}

// Mode 0 shows the first device found, or an empty text when there is none; the other modes show
// the stored card of that row.
QString DeviceSetup::rowText(int mode, int row) const {
  if (mode == 0) return descriptions_.empty() ? QString() : QString::fromStdString(descriptions_.front());
  return QString::fromStdString(settings_.card(row));
}

// Rebuilds everything below the radio buttons for `mode`, which must be 0 to 2 because it indexes
// kLayouts. The old rows go before new ones are added, so text typed into a combo is lost on a
// change of mode.
void DeviceSetup::layOut(int mode) {
  mode_ = mode;
  if (auto* radio = findControl<QRadioButton>(dialog_, kSingleDeviceRadio + mode)) radio->setChecked(true);
  clearRows();
  const Layout& layout = kLayouts[mode];
  // The limit keeps addRow() inside labels_ and combos_: 25 devices found give 20 rows.
  const int rows = layout.rows >= 0 ? layout.rows
                                    : std::min(static_cast<int>(descriptions_.size()), kRowSlots);
  const int statusHeight = opened_.empty() ? 0 : kStatusGap + kStatusPitch * static_cast<int>(opened_.size());
  // For example, two rows and one opened device give 145 + 80 + 6 + 28 = 259 pixels.
  dialog_->setFixedSize(kWidth, kBaseHeight + kRowPitch * rows + statusHeight);
  for (int i = 0; i < rows; ++i) {
    const QString label = layout.rows >= 0 ? pack_.text(layout.labels[i], 255)
                                           : deckRowLabel(pack_, i);
    addRow(i, label, rowText(mode, i));
  }
  addButtons(rows);
  placeStatus(rows);
}

void DeviceSetup::placeStatus(int rows) {
  if (status_ == nullptr) return;
  status_->setGeometry(kLeft, kComboY + kRowPitch * rows + kButtonH + kStatusGap, kStatusW,
                       kStatusPitch * static_cast<int>(opened_.size()));
  status_->show();
}

// "Main output: latency 42 ms, underruns since start: 0", a line for each open device.
void DeviceSetup::showStatus() {
  if (status_ == nullptr) return;
  QStringList lines;
  for (const OpenedDevice& device : opened_) {
    if (device.sound->link() != SoundLink::Up) {
      lines << pack_.text(text::devices::kWaiting, kStatusCapacity).arg(device.label);
      continue;
    }
    // One arg() call with all three values replaces the markers in a single pass, so a "%2" inside
    // a device label would stay as text.
    lines << pack_.text(text::devices::kLatency, kStatusCapacity)
                 .arg(device.label, QString::number(device.sound->latencyMs()), QString::number(device.sound->underruns()));
  }
  status_->setText(lines.join(QLatin1Char('\n')));
}

// Each slot is set to null as its widget is deleted; save() relies on this to tell which rows are
// shown.
void DeviceSetup::clearRows() {
  for (auto& label : labels_) delete std::exchange(label, nullptr);
  for (auto& combo : combos_) delete std::exchange(combo, nullptr);
  for (auto& button : buttons_) delete std::exchange(button, nullptr);
}

void DeviceSetup::addRow(int row, const QString& label, const QString& text) {
  auto* l = new QLabel(label, dialog_);
  l->setGeometry(kLeft, kLabelY + kRowPitch * row, kLabelW, kLabelH);
  l->setWordWrap(false);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* c = new QComboBox(dialog_);
  // Editable, so that a stored description can be shown even when no device in the list bears it
  // now.
  c->setEditable(true);
  c->setGeometry(kLeft, kComboY + kRowPitch * row, kComboW, kComboH);
  c->setFocusPolicy(Qt::StrongFocus);
  c->setMaxVisibleItems(6);
  for (const auto& d : descriptions_) c->addItem(QString::fromStdString(d));
  c->setEditText(text);
  // Children added to a dialog that is already visible stay hidden until shown, as happens when a
  // radio button changes the layout.
  l->show();
  c->show();
  labels_[row] = l;
  combos_[row] = c;
}

void DeviceSetup::addButtons(int rows) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const Button& spec = kButtons[i];
    auto* b = new QPushButton(pack_.text(spec.text, 255), dialog_);
    b->setObjectName(QString::number(spec.id));
    b->setGeometry(spec.x, kComboY + kRowPitch * rows, kButtonW, kButtonH);
    b->setFocusPolicy(Qt::StrongFocus);
    // Without this, a focused button of a dialog takes over as default; now Enter presses OK even
    // while Cancel has the focus.
    b->setAutoDefault(false);
    b->show();
    buttons_[i] = b;
  }
  buttons_[0]->setDefault(true);
  connect(buttons_[0], &QPushButton::clicked, this, [this] {
    // Before done(), while the combos still hold the user's choice.
    save();
    dialog_->done(1);
  });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { dialog_->done(0); });
  connect(buttons_[2], &QPushButton::clicked, this, &DeviceSetup::showHelp);
}

// Count is the number of devices found, not of rows: three devices in the main and pre-listening
// layout store 3, but only cards 0 and 1 are written. Cards without a row keep what enumerate()
// wrote or what was there before.
void DeviceSetup::save() {
  settings_.writeMode(mode_);
  settings_.writeCount(static_cast<int>(descriptions_.size()));
  for (int slot = 0; slot < kRowSlots; ++slot) {
    if (combos_[slot] == nullptr) continue;
    settings_.writeCard(slot, storedDescription(combos_[slot]->currentText().toStdString()));
  }
}

void DeviceSetup::showHelp() { showHelpTopic(dialog_, helpFile_, kHelpContext); }
