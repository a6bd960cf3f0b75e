// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "SongTree.h"

#include <filesystem>

namespace fs = std::filesystem;

// Writes song files of 300 filler bytes, with or without a 128-byte tag after them, and reads them
// back. Writers take names relative to the temporary folder; readAll and lastBytes take full
// paths, as path() returns them.
SongTree::SongTree() : folder_("songs") {}

std::string SongTree::path(std::string_view relative) const { return folder_.file(relative); }

void SongTree::makeFolder(std::string_view relative) const { fs::create_directories(path(relative)); }

// Longer than a tag, so lastBytes of an untagged file still returns 128 bytes, all filler and
// without the "TAG" mark.
static const std::string kAudio(300, '\x55');

void SongTree::writeSong(std::string_view relative, const SongTags& tags) const {
  folder_.write(relative, kAudio + id3v1(tags));
}

void SongTree::writeUntagged(std::string_view relative) const { folder_.write(relative, kAudio); }

void SongTree::link(std::string_view target, std::string_view relative) const {
  // Unlike writeSong, this makes no parent folders: the link's own folder must exist, or the call
  // throws.
  fs::create_directory_symlink(path(target), path(relative));
}

std::string SongTree::id3v1(const SongTags& tags) {
  auto field = [](const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
  };
  // The widths add up to the tag's fixed size: 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128. The genre text
  // sits in ID3v1's comment field, and the genre number after it is 0.
  return "TAG" + field(tags.title, 30) + field(tags.artist, 30) + std::string(30, '\0') + field(tags.year, 4) +
         field(tags.genre, 30) + std::string(1, '\0');
}

std::string SongTree::readAll(const std::string& path) { return TempFolder::readFile(path); }

std::string SongTree::lastBytes(const std::string& path) {
  const std::string all = readAll(path);
  return all.size() < 128 ? std::string() : all.substr(all.size() - 128);
}
