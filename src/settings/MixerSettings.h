// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The "Mixer" section of mxl.ini: the mixer's settings, its window's place and the record
// format. One reader and one writer, so every user reads the same keys with the same
// defaults and bounds:
//
//   Playstart    seconds before a song's end the next one starts  0..100, default 7
//   Fadetime     seconds of a cross-fade                          0..100, default 5
//   Skipsilence  1: count from the end of the sound, 0: the file  default 1
//   Left, Top    the mixer window's top-left                      default 0, 0
//   Visible      8 (shown) or 0                                   default 0
//   RecordFormat 0 FLAC, 1 WAV (any other value reads as FLAC)    default 0
//   Matchbeats   1: unattended transitions mix on the beat        default 1
//   Tempochange  the largest tempo change of such a transition,   0..20 %, default 8
//                percent
//   EvenLoudness 1: each deck plays its song at the target loudness default 1
//   TargetLufs   the target, LUFS                                 -24..-9, default -18
//   FadeEnd      1: unattended playback ends a song at its fade-out's end  default 1
//   FadeDrop     how far (LU) below the song's loudness a fade has ended   6..30, default 15
// The four loudness keys are written when the user changes them (writeLoudness), not by
// the save command.
//
// Threads: UI thread (as IniFile). Header only: plain functions on an IniFile.
#pragma once

#include <algorithm>

#include "settings/IniFile.h"

struct MixerSettings {
  static constexpr int kSecondsMax = 100;
  // The play-start lead: how many seconds before a song's end unattended playback starts
  // the next one, until the user sets another. Also what a deck outside a mixer uses.
  static constexpr int kDefaultPlayStartSeconds = 7;

  int playStartSeconds = kDefaultPlayStartSeconds;
  int fadeTimeSeconds = 5;
  bool skipSilence = true;
  int left = 0;
  int top = 0;
  bool visible = false;
  bool recordWav = false;
  static constexpr int kDefaultTargetLufs = -18;   // the ReplayGain 2.0 reference level
  static constexpr int kMinTargetLufs = -24;
  static constexpr int kMaxTargetLufs = -9;
  static constexpr int kDefaultFadeDropLu = 15;
  static constexpr int kMinFadeDropLu = 6;
  static constexpr int kMaxFadeDropLu = 30;
  bool evenLoudness = true;
  int targetLufs = kDefaultTargetLufs;
  bool fadeEnd = true;
  int fadeDropLu = kDefaultFadeDropLu;
  static constexpr int kTempoChangeMax = 20;   // the decks' pitch range
  static constexpr int kDefaultTempoChange = 8;
  bool matchBeats = true;
  int tempoChangePercent = kDefaultTempoChange;

  // Every key, missing ones at their default, the seconds kept in 0..100.
  static MixerSettings read(const IniFile& ini) {
    MixerSettings s;
    s.playStartSeconds = std::clamp(ini.readInt("Mixer", "Playstart", kDefaultPlayStartSeconds), 0, kSecondsMax);
    s.fadeTimeSeconds = std::clamp(ini.readInt("Mixer", "Fadetime", 5), 0, kSecondsMax);
    s.skipSilence = ini.readInt("Mixer", "Skipsilence", 1) != 0;
    s.left = ini.readInt("Mixer", "Left", 0);
    s.top = ini.readInt("Mixer", "Top", 0);
    s.visible = ini.readInt("Mixer", "Visible", 0) != 0;
    s.recordWav = ini.readInt("Mixer", "RecordFormat", 0) == 1;
    s.evenLoudness = ini.readInt("Mixer", "EvenLoudness", 1) != 0;
    s.targetLufs = std::clamp(ini.readInt("Mixer", "TargetLufs", kDefaultTargetLufs), kMinTargetLufs, kMaxTargetLufs);
    s.fadeEnd = ini.readInt("Mixer", "FadeEnd", 1) != 0;
    s.fadeDropLu = std::clamp(ini.readInt("Mixer", "FadeDrop", kDefaultFadeDropLu), kMinFadeDropLu, kMaxFadeDropLu);
    s.matchBeats = ini.readInt("Mixer", "Matchbeats", 1) != 0;
    s.tempoChangePercent = std::clamp(ini.readInt("Mixer", "Tempochange", kDefaultTempoChange), 0, kTempoChangeMax);
    return s;
  }

  // What the save command writes, in this order: Left, Top, Visible ("8" or "0"),
  // Fadetime, Playstart (each as its low 16 bits), Skipsilence, Matchbeats, Tempochange.
  // Stops at the first write that fails and returns false; true when all were written.
  bool write(IniFile& ini) const {
    return ini.writeInt("Mixer", "Left", left) && ini.writeInt("Mixer", "Top", top) &&
           ini.writeText("Mixer", "Visible", visible ? "8" : "0") &&
           ini.writeInt("Mixer", "Fadetime", fadeTimeSeconds & 0xffff) &&
           ini.writeInt("Mixer", "Playstart", playStartSeconds & 0xffff) &&
           ini.writeInt("Mixer", "Skipsilence", skipSilence ? 1 : 0) &&
           ini.writeInt("Mixer", "Matchbeats", matchBeats ? 1 : 0) &&
           ini.writeInt("Mixer", "Tempochange", tempoChangePercent);
  }

  // The four loudness keys, as the mixer's controls change them.
  bool writeLoudness(IniFile& ini) const {
    return ini.writeInt("Mixer", "EvenLoudness", evenLoudness ? 1 : 0) &&
           ini.writeInt("Mixer", "TargetLufs", std::clamp(targetLufs, kMinTargetLufs, kMaxTargetLufs)) &&
           ini.writeInt("Mixer", "FadeEnd", fadeEnd ? 1 : 0) &&
           ini.writeInt("Mixer", "FadeDrop", std::clamp(fadeDropLu, kMinFadeDropLu, kMaxFadeDropLu));
  }

  // The record format alone, written when the user picks it (0 FLAC, 1 WAV).
  static bool writeRecordFormat(IniFile& ini, bool wav) { return ini.writeInt("Mixer", "RecordFormat", wav ? 1 : 0); }
};
