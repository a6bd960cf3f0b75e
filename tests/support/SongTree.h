// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// A temporary folder of song files for the scan, song-list and tag tests: a few bytes that
// stand for audio, followed by an ID3v1 tag when one is asked for, in folders as asked.
// Removed with everything in it when the object goes (a TempFolder). Single-threaded.

#include <filesystem>
#include <string>
#include <string_view>

#include "TempFolder.h"

struct SongTags {
  std::string artist;
  std::string title;
  std::string genre;
  std::string year;
};

class SongTree {
 public:
  SongTree();

  const std::string& root() const { return folder_.path(); }
  std::string path(std::string_view relative) const;

  void makeFolder(std::string_view relative) const;
  // A song file with the given tag (folders are created); without tags: no tag at all.
  void writeSong(std::string_view relative, const SongTags& tags) const;
  void writeUntagged(std::string_view relative) const;
  void link(std::string_view target, std::string_view relative) const;

  // The 128 bytes of an ID3v1 tag holding these texts (blank-padded, album empty).
  static std::string id3v1(const SongTags& tags);
  // The last 128 bytes of a file ("" when it is shorter).
  static std::string lastBytes(const std::string& path);
  // The whole file ("" when it does not open).
  static std::string readAll(const std::string& path);

 private:
  TempFolder folder_;
};
