// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/record/Tracklist.h"

#include <cstdio>

#include "audio/record/TextFiles.h"

namespace {
// The unit of Track::frame, frames a second; both time texts divide by it.
constexpr std::uint64_t kRate = 44100;

// A CUE string: quoted, its own quotes made apostrophes, control characters blanks.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : singleLine(text)) out += c == '"' ? '\'' : c;
  return out + "\"";
}

// INDEX time: minutes, seconds and CD frames (75 a second).
std::string cueTime(std::uint64_t frame) {
  // Multiplied before dividing, so the fraction of a second survives; rounds down. Frame 66150
  // (1.5 s) gives 112 CD frames, printed as 00:01:37.
  const std::uint64_t cd = frame * 75 / kRate;
  char text[32];
  // There is no hours field, so the minutes run on past 59: an hour and a half prints as 90:00:00.
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(cd / 75 / 60),
                static_cast<unsigned long long>(cd / 75 % 60), static_cast<unsigned long long>(cd % 75));
  return text;
}

std::string clockTime(std::uint64_t frame) {
  // Whole seconds, rounded down: frame 33119100 is second 751, printed as 00:12:31.
  const std::uint64_t s = frame / kRate;
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
  return text;
}

std::string withoutExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/set" stays whole, while "/a.b/set.wav"
  // becomes "/a.b/set".
  return (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path : path.substr(0, dot);
}
}  // namespace

Tracklist::Tracklist(std::string recordingPath) : recordingPath_(std::move(recordingPath)) {}

std::string Tracklist::cuePath() const { return withoutExtension(recordingPath_) + ".cue"; }
std::string Tracklist::listPath() const { return withoutExtension(recordingPath_) + ".txt"; }

bool Tracklist::add(const Track& track) {
  // Kept even when a write below fails; both texts are built from the full list, so the next add()
  // writes this song too.
  tracks_.push_back(track);
  const std::size_t slash = recordingPath_.rfind('/');
  const std::string name = slash == std::string::npos ? recordingPath_ : recordingPath_.substr(slash + 1);
  const bool cue = replaceTextFile(cuePath(), cueText(name, tracks_));
  // Runs whatever the CUE sheet's result was, so one failed file does not hold back the other.
  const bool list = replaceTextFile(listPath(), listText(tracks_));
  return cue && list;
}

std::string Tracklist::cueText(const std::string& recordingName, const std::vector<Track>& tracks) {
  std::string text = "FILE " + quoted(recordingName) + " WAVE\r\n";
  int number = 0;
  for (const Track& t : tracks) {
    char header[32];
    std::snprintf(header, sizeof header, "  TRACK %02d AUDIO\r\n", ++number);
    text += header;
    text += "    TITLE " + quoted(t.title) + "\r\n";
    text += "    PERFORMER " + quoted(t.performer) + "\r\n";
    text += "    INDEX 01 " + cueTime(t.frame) + "\r\n";
  }
  return text;
}

std::string Tracklist::listText(const std::vector<Track>& tracks) {
  std::string text;
  for (const Track& t : tracks) text += clockTime(t.frame) + "  " + singleLine(t.performer) + " - " + singleLine(t.title) + "\n";
  return text;
}
