// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

#pragma once
// LoudnessPanel: the mixer's loudness rows. "Even loudness" with its target (LUFS), and
// "End at fade-out" with how far a fade must fall (LU), one row each. Each change is written to the
// "Mixer" section of mxl.ini at once (MixerSettings::writeLoudness); every load reads
// them there, so a change applies from the next song loaded (a song never changes its
// gain while it plays).
//
// Threads: UI thread only. Ownership: owned by the MixerDialog; its controls are children
// of the dialog.
#include <QObject>

class IniFile;
class LanguagePack;
class QCheckBox;
class QDialog;
class QSpinBox;

class LoudnessPanel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 56;   // the two rows the panel adds to the dialog

  LoudnessPanel(const LanguagePack& pack, IniFile& ini);

  // Adds the rows below the dialog's controls (the dialog grows by kRowHeight).
  void attach(QDialog* dialog);

 private:
  void store();

  const LanguagePack& pack_;
  IniFile& ini_;
  QCheckBox* even_ = nullptr;
  QSpinBox* target_ = nullptr;
  QCheckBox* fadeEnd_ = nullptr;
  QSpinBox* fadeDrop_ = nullptr;
};
