// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/record/PlayHistory.h"

#include <ctime>
#include <filesystem>

#include "audio/record/TextFiles.h"

namespace {
constexpr const char* kHeader = "#EXTM3U\n";

}  // namespace

PlayHistory::PlayHistory(std::string folder) : folder_(std::move(folder)) {}

std::string PlayHistory::fileFor(long long when) const {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&t, &local);
  char name[16];
  std::strftime(name, sizeof name, "%Y-%m-%d", &local);
  return folder_ + "/" + name + ".m3u";
}

bool PlayHistory::add(const PlayedSong& song, long long when) {
  // A path with a line break cannot be a line of the playlist: such a song is not listed.
  if (song.path.find_first_of("\r\n") != std::string::npos) return true;
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  const std::string path = fileFor(when);
  std::string text = readTextFile(path).value_or("");
  if (text.rfind(kHeader, 0) != 0) text = kHeader + text;
  if (text.back() != '\n') text += '\n';
  text += "#EXTINF:" + std::to_string(song.lengthSeconds) + "," + singleLine(song.artist) + " - " +
          singleLine(song.title) + "\n" + song.path + "\n";
  return replaceTextFile(path, text);
}
