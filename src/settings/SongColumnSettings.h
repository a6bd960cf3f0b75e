// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The "SongList" section of mxl.ini: which of the song list's columns of the analysis store
// are shown (the View menu). Read when the song list is made, written by the save command
// (132) as the other windows' settings are. One reader and one writer:
//
//   Length     1: the "Length" column shown, 0: hidden     default 0
//   Loudness   1: the "Loudness" column shown               default 0
//   BPM        1: the "BPM" column shown                    default 0
//
// Any value other than 1 reads as hidden. Threads: UI thread (as IniFile). Header only.
#pragma once
#include <array>
#include <string_view>

#include "settings/IniFile.h"

struct SongColumnSettings {
  static constexpr const char* kSection = "SongList";
  // The keys in the columns' order: Length, Loudness, BPM.
  static constexpr std::array<const char*, 3> kKeys = {"Length", "Loudness", "BPM"};

  std::array<bool, 3> shown{};

  static SongColumnSettings read(const IniFile& ini) {
    SongColumnSettings s;
    for (std::size_t i = 0; i < kKeys.size(); ++i) s.shown[i] = ini.readInt(kSection, kKeys[i], 0) == 1;
    return s;
  }
  // Writes the three keys in their order; stops at the first write that fails (false).
  bool write(IniFile& ini) const {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      if (!ini.writeInt(kSection, kKeys[i], shown[i] ? 1 : 0)) return false;
    return true;
  }
};
