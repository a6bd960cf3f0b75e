// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#include "windows/mixer/LoudnessPanel.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

#include "settings/MixerSettings.h"
#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"

namespace {

// Adds two rows, each a check box with a number, to a dialog and writes their values to the ini
// file as they change. attach() reads the settings, builds and fills the controls and connects
// them last; from then on a change to any of the four runs store(), which saves all four together.
// store() relies on the pointers attach() sets.
constexpr int kCapacity = 63;
constexpr int kUnitCapacity = 15;

}  // namespace

LoudnessPanel::LoudnessPanel(const LanguagePack& pack, IniFile& ini) : pack_(pack), ini_(ini) {}

void LoudnessPanel::attach(QDialog* dialog) {
  const MixerSettings settings = MixerSettings::read(ini_);
  // The old height is where the new rows begin, so it is read before the dialog grows.
  const int top = dialog->height();
  dialog->resize(dialog->width(), top + kRowHeight);
  // A check box at the left, its number at the right of the row.
  const auto row = [&](QCheckBox* box, QSpinBox* number, int rowTop) {
    // The size hint includes the suffix, so the suffix must be set before row() is called. In a
    // dialog 300 wide with a number 80 wide, the number starts at 212 and the check box ends at
    // 208.
    const int numberWidth = std::max(80, number->sizeHint().width());
    number->setGeometry(dialog->width() - 8 - numberWidth, rowTop, numberWidth, 24);
    box->setGeometry(8, rowTop, dialog->width() - 20 - numberWidth, 24);
  };
  even_ = new QCheckBox(pack_.text(text::loudness::kEven, kCapacity), dialog);
  even_->setObjectName(QStringLiteral("EvenLoudness"));
  even_->setChecked(settings.evenLoudness);
  target_ = new QSpinBox(dialog);
  target_->setObjectName(QStringLiteral("TargetLufs"));
  target_->setRange(MixerSettings::kMinTargetLufs, MixerSettings::kMaxTargetLufs);
  // The range comes first: a spin box starts with 0 to 99 and would clamp a value outside that.
  target_->setValue(settings.targetLufs);
  target_->setSuffix(QLatin1Char(' ') + pack_.text(text::loudness::kLufs, kUnitCapacity));
  target_->setToolTip(pack_.text(text::loudness::kTarget, kCapacity));
  row(even_, target_, top);
  fadeEnd_ = new QCheckBox(pack_.text(text::loudness::kFadeEnd, kCapacity), dialog);
  fadeEnd_->setObjectName(QStringLiteral("FadeEnd"));
  fadeEnd_->setChecked(settings.fadeEnd);
  fadeDrop_ = new QSpinBox(dialog);
  fadeDrop_->setObjectName(QStringLiteral("FadeDrop"));
  fadeDrop_->setRange(MixerSettings::kMinFadeDropLu, MixerSettings::kMaxFadeDropLu);
  fadeDrop_->setValue(settings.fadeDropLu);
  fadeDrop_->setSuffix(QLatin1Char(' ') + pack_.text(text::loudness::kLu, kUnitCapacity));
  row(fadeEnd_, fadeDrop_, top + kRowHeight / 2);
  // Connected only after the controls are filled, so that showing the stored values does not write
  // them back or call store() while some pointers are still null.
  connect(even_, &QCheckBox::toggled, this, [this] { store(); });
  connect(fadeEnd_, &QCheckBox::toggled, this, [this] { store(); });
  connect(target_, &QSpinBox::valueChanged, this, [this] { store(); });
  connect(fadeDrop_, &QSpinBox::valueChanged, this, [this] { store(); });
}

void LoudnessPanel::store() {
  // Starts from the settings now in the file, so the fields this panel has no control for keep
  // their current values.
  MixerSettings settings = MixerSettings::read(ini_);
  settings.evenLoudness = even_->isChecked();
  settings.targetLufs = target_->value();
  settings.fadeEnd = fadeEnd_->isChecked();
  settings.fadeDropLu = fadeDrop_->value();
  settings.writeLoudness(ini_);
}
