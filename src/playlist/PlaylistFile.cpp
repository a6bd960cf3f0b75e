// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "playlist/PlaylistFile.h"

#include "base/ReplaceFile.h"
#include "library/SongDatabase.h"
#include "library/SongRecord.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A relative M3U line named from the playlist's folder, with "." and ".." taken away.
std::string fromFolder(std::string_view folder, const std::string& line) {
  return (std::filesystem::path(folder) / line).lexically_normal().string();
}

// One line of a playlist, or nothing when it cannot be a library path.
bool acceptLine(std::string& line, PlaylistFile::Type type, std::string_view folder) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return false;
  if (type == PlaylistFile::Type::M3u) {
    if (line.front() == '#') return false;
    if (line.front() == '\\') {
      // A path from the root of the playlist's drive; Linux has one root.
      for (char& c : line) {
        if (c == '\\') c = '/';
      }
    } else if (line.front() != '/' && !folder.empty()) {
      line = fromFolder(folder, line);
    }
  }
  if (line.front() != '/') return false;                      // relative without a folder
  if (line.size() > PlaylistFile::kMaxPathLength) return false;  // no library path is longer
  return line.find('\0') == std::string::npos;
}

// The absolute folder of a playlist file (its name may be relative to the working folder).
std::string folderOf(const std::string& fileName) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
  return error ? std::string() : absolute.parent_path().string();
}

}  // namespace

PlaylistFile::Type PlaylistFile::typeOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return Type::None;
  const auto slash = fileName.rfind('/');
  if (slash != std::string_view::npos && slash > dot) return Type::None;
  const std::string_view ending = fileName.substr(dot);
  if (ending == ".mxp") return Type::Own;
  if (ending == ".m3u") return Type::M3u;
  return Type::None;
}

std::vector<std::string> PlaylistFile::parse(std::string_view contents, Type type, std::string_view folder) {
  std::vector<std::string> paths;
  if (type == Type::None) return paths;
  if (contents.starts_with(kByteOrderMark)) contents.remove_prefix(kByteOrderMark.size());
  while (!contents.empty()) {
    const auto end = contents.find('\n');
    std::string line(contents.substr(0, end));
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (acceptLine(line, type, folder)) paths.push_back(std::move(line));
  }
  return paths;
}

std::vector<std::string> PlaylistFile::readPaths(const std::string& fileName) {
  const Type type = typeOf(fileName);
  if (type == Type::None) return {};
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  const std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parse(contents, type, folderOf(fileName));
}

std::vector<SongRecord> PlaylistFile::songsAt(const std::vector<std::string>& paths, const SongDatabase& database) {
  std::vector<SongRecord> songs;
  for (const std::string& p : paths) {
    const int n = database.findPathIgnoringCase(p);
    if (n < 0) continue;
    SongRecord record = database.record(n);
    record.repair();  // sound already once the checks are applied
    songs.push_back(record);
  }
  return songs;
}

std::vector<SongRecord> PlaylistFile::readSongs(const std::string& fileName, const SongDatabase& database) {
  return songsAt(readPaths(fileName), database);
}

std::string PlaylistFile::format(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) {
    if (p.find_first_of("\r\n") != std::string::npos) continue;  // a line cannot hold it
    out += p;
    out += "\r\n";
  }
  return out;
}

// A temporary file beside the target (a unique name), flushed to disk, then renamed over
// it; the folder is flushed too, so the new name survives a crash. The temporary is
// NAME.partial-XXXXXX (ReplaceFile.h), a name the next start recognises as an interrupted
// write (settings/Leftovers.h) and a user's own copy never has; a replaced file keeps its
// mode.
bool PlaylistFile::write(const std::string& fileName, const std::vector<std::string>& paths) {
  return replaceFile(fileName, format(paths)).ok();
}
