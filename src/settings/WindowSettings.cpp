// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/WindowSettings.h"

#include "settings/IniFile.h"

// Maps a window's rectangle to four integer keys of an ini section; the main and playlist windows
// add their own section and defaults to the same two helpers. A write that stops halfway leaves
// the earlier keys stored, so new and old values can then mix.
WindowPlace readWindowPlace(const IniFile& ini, std::string_view section, const WindowPlace& defaults) {
  return {ini.readInt(section, "Left", defaults.left), ini.readInt(section, "Top", defaults.top),
          ini.readInt(section, "Width", defaults.width), ini.readInt(section, "Height", defaults.height)};
}

bool hasStoredPlace(const IniFile& ini, std::string_view section) {
  // INT_MIN stands for a missing key, so a value without leading digits, or one clamped to
  // INT_MIN, does not count as stored.
  for (const char* key : {"Left", "Top", "Width", "Height"})
    if (ini.readInt(section, key, INT_MIN) != INT_MIN) return true;
  return false;
}

bool writeWindowPlace(IniFile& ini, std::string_view section, const WindowPlace& place) {
  return ini.writeInt(section, "Left", place.left) && ini.writeInt(section, "Top", place.top) &&
         ini.writeInt(section, "Width", place.width) && ini.writeInt(section, "Height", place.height);
}

MainWindowSettings::MainWindowSettings(IniFile& ini) : ini_(ini) {}

WindowPlace MainWindowSettings::place() const { return readWindowPlace(ini_, "MainWnd", kDefaultPlace); }

bool MainWindowSettings::writePlace(const WindowPlace& place) { return writeWindowPlace(ini_, "MainWnd", place); }

PlaylistSettings::PlaylistSettings(IniFile& ini) : ini_(ini) {}

WindowPlace PlaylistSettings::place() const { return readWindowPlace(ini_, "Playlist", kDefaultPlace); }

bool PlaylistSettings::hasPosition(const WindowPlace& place) {
  // One missing coordinate is enough for false: Left=40 without Top reads as 40 and INT_MIN.
  return place.left != kNoPosition && place.top != kNoPosition;
}

bool PlaylistSettings::writePlace(const WindowPlace& place) { return writeWindowPlace(ini_, "Playlist", place); }
