// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/DeviceSettings.h"

#include <algorithm>

#include "settings/IniFile.h"

namespace {

// Finds a row's sound device in two steps: the row's Card_n key gives a description, and that
// description is in turn the key that holds the identity text in the second section. The two
// halves are written separately, so cardIdentity yields text only once writeCard and writePresent
// have stored the same description.
constexpr std::string_view kDevices = "Devices";
constexpr std::string_view kPresent = "present Devices";
// A C buffer of the description's characters and its terminating NUL.
constexpr std::size_t kTextBuffer = DeviceSettings::kDescriptionChars + 1;

}  // namespace

DeviceSettings::DeviceSettings(IniFile& ini) : ini_(ini) {}

int DeviceSettings::mode() const { return ini_.readInt(kDevices, "Mode", 0); }

int DeviceSettings::count() const { return ini_.readInt(kDevices, "Count", 0); }

// A stored 9 with `most` 4 gives 4; a negative `most` would break the precondition of std::clamp.
int DeviceSettings::countUpTo(int most) const { return std::clamp(count(), 0, most); }

std::string DeviceSettings::card(int n) const { return ini_.readText(kDevices, deviceCardKey(n), "", kTextBuffer); }

std::string DeviceSettings::cardIdentity(int n) const { return deviceGuidText(ini_, deviceCardKey(n)); }

bool DeviceSettings::writeMode(int mode) { return ini_.writeInt(kDevices, "Mode", mode); }

bool DeviceSettings::writeCount(int count) { return ini_.writeInt(kDevices, "Count", count); }

bool DeviceSettings::writeCard(int n, std::string_view description) {
  return ini_.writeText(kDevices, deviceCardKey(n), description);
}

bool DeviceSettings::writePresent(std::string_view description, std::string_view identity) {
  // The description becomes a key here, so writeText refuses one that is blank, holds '=' or a
  // line break, or starts with ';' or '['.
  return ini_.writeText(kPresent, description, identity);
}

std::string deviceCardKey(int n) { return "Card_" + std::to_string(n); }

std::string deviceGuidText(const IniFile& ini, std::string_view cardKey) {
  const std::string description = ini.readText(kDevices, cardKey, "", kTextBuffer);
  if (description.empty()) return {};
  return ini.readText(kPresent, description, "", kTextBuffer);
}
