// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Window places in mxl.ini: the keys "Left", "Top", "Width" and "Height" of a window's
// section, the OUTER rectangle in screen pixels (ui/WindowPlacement turns it into a
// window's geometry), and the sections of the main window and the playlist window. The
// deck windows' sections are in DeckSettings. On top of an IniFile (each call reads or
// writes the file at once, nothing is cached).
//
// Threads: UI thread only (like IniFile). Ownership: the IniFile must outlive the object.
#pragma once

#include <climits>
#include <string_view>

class IniFile;

struct WindowPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The four keys of `section` as stored (any int, no bounds: ui/WindowPlacement makes a
// place usable), each one missing taking its value from `defaults`.
WindowPlace readWindowPlace(const IniFile& ini, std::string_view section, const WindowPlace& defaults);

// True when `section` holds any of "Left", "Top", "Width" and "Height": the window has a
// place of its own, however odd. A window without one takes its place in the first
// start's plan (settings/DeskLayout.h).
bool hasStoredPlace(const IniFile& ini, std::string_view section);

// Writes "Left", "Top", "Width", "Height" in this order, each at once; stops at the first
// write that fails (a full or read-only disk) and returns false then.
bool writeWindowPlace(IniFile& ini, std::string_view section, const WindowPlace& place);

// [MainWnd]: the main window's place (its "Language" key is LanguageSetting's).
class MainWindowSettings {
 public:
  static constexpr WindowPlace kDefaultPlace{0, 300, 500, 155};

  explicit MainWindowSettings(IniFile& ini);
  WindowPlace place() const;
  bool writePlace(const WindowPlace& place);

 private:
  IniFile& ini_;
};

// [Playlist]: the playlist window's place. "Left" or "Top" missing: the window system
// places the window (hasPosition false), with the stored or standard size 500 by 300.
class PlaylistSettings {
 public:
  static constexpr int kNoPosition = INT_MIN;   // what a missing "Left" or "Top" reads as
  static constexpr WindowPlace kDefaultPlace{kNoPosition, kNoPosition, 500, 300};

  explicit PlaylistSettings(IniFile& ini);
  WindowPlace place() const;
  static bool hasPosition(const WindowPlace& place);
  bool writePlace(const WindowPlace& place);

 private:
  IniFile& ini_;
};
