// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The [Devices] and [present Devices] sections of mxl.ini: which sound device each output
// of the program uses. One object per use, on top of an IniFile (each call reads or
// writes the file at once, nothing is cached).
//
//   [Devices]          Mode    the arrangement (DeviceMode); default 0, read as stored
//                      Count   the number of devices found at the last setup; default 0
//                      Card_n  the description of the n-th row's device; default ""
//   [present Devices]  description = the device's identity text; default ""
//
// Descriptions and identities are read with room for kDescriptionChars characters.
//
// Threads: UI thread only (like IniFile). Ownership: the IniFile must outlive the object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class IniFile;

// The arrangements of the device setup, as [Devices] "Mode" stores them.
enum class DeviceMode { SingleDevice = 0, MainAndPrelisten = 1, DevicePerDeck = 2 };

class DeviceSettings {
 public:
  static constexpr std::size_t kDescriptionChars = 48;

  explicit DeviceSettings(IniFile& ini);

  // "Mode" as stored (also outside 0..2: no arrangement chosen yet); 0 when missing.
  int mode() const;
  // "Count" as stored; 0 when missing.
  int count() const;
  // "Count" held between 0 and `most` (most >= 0).
  int countUpTo(int most) const;
  // "Card_n": the description of row n's device; "" when missing.
  std::string card(int n) const;
  // The identity text of row n's device (deviceGuidText of "Card_n").
  std::string cardIdentity(int n) const;

  // Each write goes to the file at once; false, with the file unchanged, when it cannot
  // be replaced (IniFile::writeText).
  bool writeMode(int mode);
  bool writeCount(int count);
  bool writeCard(int n, std::string_view description);
  // [present Devices] description = identity.
  bool writePresent(std::string_view description, std::string_view identity);

 private:
  IniFile& ini_;
};

// "Card_0", "Card_1", ...: the [Devices] key of row n.
std::string deviceCardKey(int n);

// The identity text of the device that the [Devices] key `cardKey` ("Card_0", ...)
// names: its description, then [present Devices] / description; "" when either is
// missing.
std::string deviceGuidText(const IniFile& ini, std::string_view cardKey);
