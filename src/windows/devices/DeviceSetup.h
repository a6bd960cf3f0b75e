// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// DeviceSetup: the device dialog ("DEVICEDLG" of the language pack). Lists the sound
// devices present, lets the user choose the arrangement (one device for everything, a
// main plus a pre-listening device, one device per deck) and the device of each row,
// and stores the choice in mxl.ini by description, with [present Devices] mapping each
// description to the device's identity text. The devices in use change at the next start.
//
// Configuration written: the enumeration (at every showing, also when cancelled) writes
// [present Devices] description = identity and [Devices] "Card_n" = the n-th device
// found; OK writes [Devices] "Mode", "Count" and "Card_n" of every row shown.
//
// Below the buttons, each device the program has open (setOpenedDevices) is shown with
// the latency its sound server reports and the underruns since start (texts 2803,
// 2804), renewed every second while the dialog shows.
//
// A new DeviceSetup is made for each showing. Threads: UI thread only.
// Ownership: the dialog belongs to this object (deleted with it); the pack, the ini and
// the sound system must outlive it.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <string>
#include <vector>

#include "settings/DeviceSettings.h"
#include "ui/lang/LanguagePack.h"

class IniFile;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class SoundDevice;
class SoundSystem;

class DeviceSetup : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRowSlots = 20;
  static constexpr int kHelpContext = 40;
  static constexpr std::size_t kDescriptionChars = DeviceSettings::kDescriptionChars;

  // An opened device and its label for the user ("Main output"); the device must stay
  // open while the dialog shows.
  struct OpenedDevice {
    QString label;
    const SoundDevice* sound = nullptr;
  };

  // The label of row `number` in one-device-per-deck mode, in rows and status lines alike:
  // text 3104 with the number ("Player 0" in English).
  static QString deckRowLabel(const LanguagePack& pack, int number);

  DeviceSetup(const LanguagePack& pack, IniFile& ini);   // on SoundSystem::shared()
  DeviceSetup(const LanguagePack& pack, IniFile& ini, SoundSystem& sound);
  ~DeviceSetup() override;

  // Before create()/run(): the devices whose sound is shown below the buttons.
  void setOpenedDevices(std::vector<OpenedDevice> devices) { opened_ = std::move(devices); }

  // Shows the dialog modally (owner nullptr at the first start): 1 after OK, 0 after
  // Cancel or when the pack has no "DEVICEDLG".
  int run(QWidget* owner);

  // The steps of run() for tests: create() builds and initialises the dialog without
  // showing it (nullptr without a template); the dialog's OK/Cancel buttons then end it
  // with QDialog::result() 1 or 0.
  QDialog* create(QWidget* owner);
  QDialog* dialog() const { return dialog_; }

  void enumerate();
  void save();
  int mode() const { return mode_; }

 private:
  void start();
  void layOut(int mode);
  void clearRows();
  void addRow(int row, const QString& label, const QString& text);
  void addButtons(int rows);
  void placeStatus(int rows);
  void showStatus();
  QString rowText(int mode, int row) const;
  void showHelp();

  const LanguagePack& pack_;
  DeviceSettings settings_;
  SoundSystem& sound_;
  QString helpFile_;
  std::vector<std::string> descriptions_;
  int mode_ = 0;
  QPointer<QDialog> dialog_;
  std::array<QLabel*, kRowSlots> labels_{};
  std::array<QComboBox*, kRowSlots> combos_{};
  std::array<QPushButton*, 3> buttons_{};
  std::vector<OpenedDevice> opened_;
  QLabel* status_ = nullptr;   // child of the dialog
  QTimer statusTimer_;
};
