// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Playlist files. The program's own format (".mxp") holds one song path per line, each
// line ended by CR LF, nothing else. M3U (".m3u") is read only: lines beginning with "#"
// are skipped; a line beginning with "\" names a path from the root of the file system
// (its backslashes become "/"); a relative line names a path from the playlist file's
// folder ("." and ".." resolved as text, links not followed); every other line is taken
// as it is.
//
// Reading keeps only lines that can be library paths: absolute ("/..."), at most 259
// bytes, without NUL bytes; everything else (empty, relative in the own format,
// over-long, binary) is dropped. A UTF-8 byte order mark at the start is ignored; CR LF and LF both end lines.
// Writing replaces the file atomically (temporary file in the same folder, fsync,
// rename); paths that a line cannot hold (containing CR or LF) are left out.
//
// Core (no Qt). Threads: any thread; the functions share no state. readSongs uses the
// song database and so runs on its thread (the UI thread).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class SongDatabase;
struct SongRecord;

class PlaylistFile {
 public:
  enum class Type { None, Own, M3u };

  // Longest path the song database can hold, and so the longest line that is read.
  static constexpr std::size_t kMaxPathLength = 259;

  // The type by the name's ending from its last ".", compared exactly: ".mxp" Own,
  // ".m3u" M3u, anything else (".M3U" included) None.
  static Type typeOf(std::string_view fileName);

  // The candidate paths of a file's contents, in file order; folder is the playlist
  // file's absolute folder (empty: relative M3U lines are dropped).
  static std::vector<std::string> parse(std::string_view contents, Type type, std::string_view folder = {});
  // The candidate paths of the file; empty when its type is None or it cannot be read.
  static std::vector<std::string> readPaths(const std::string& fileName);
  // Each path looked up in the library (SongDatabase::findPathIgnoringCase): a copy of
  // the record whose path equals it, ASCII letter case aside; paths the library lacks give
  // nothing. Pre: the library's checks are applied (SongDatabase::waitForChecks).
  static std::vector<SongRecord> songsAt(const std::vector<std::string>& paths, const SongDatabase& database);
  // songsAt(readPaths(fileName), database).
  static std::vector<SongRecord> readSongs(const std::string& fileName, const SongDatabase& database);

  // The own format's contents for the paths.
  static std::string format(const std::vector<std::string>& paths);
  // Writes the paths to `fileName` in the own format, replacing it atomically. False
  // when it could not be written; an existing file is then left as it was.
  static bool write(const std::string& fileName, const std::vector<std::string>& paths);
};
