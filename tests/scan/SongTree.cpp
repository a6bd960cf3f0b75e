#include "SongTree.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

SongTree::SongTree() {
  std::string pattern = (fs::temp_directory_path() / "mixtrel-songs-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the string must be writable and holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

SongTree::~SongTree() {
  std::error_code ignored;
  // With the error_code a failed removal is not thrown out of the destructor.
  fs::remove_all(root_, ignored);
}

std::string SongTree::path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

void SongTree::makeFolder(std::string_view relative) const { fs::create_directories(path(relative)); }

static void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

static const std::string kAudio(300, '\x55');

void SongTree::writeSong(std::string_view relative, const SongTags& tags) const {
  writeFile(path(relative), kAudio + id3v1(tags));
}

void SongTree::writeUntagged(std::string_view relative) const { writeFile(path(relative), kAudio); }

void SongTree::link(std::string_view target, std::string_view relative) const {
  fs::create_directory_symlink(path(target), path(relative));
}

std::string SongTree::id3v1(const SongTags& tags) {
  auto field = [](const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
  };
  // 3 + 30 + 30 + 30 + 4 + 30 + 1 makes the tag's 128 bytes; the genre text goes into the comment
  // field.
  return "TAG" + field(tags.title, 30) + field(tags.artist, 30) + std::string(30, '\0') + field(tags.year, 4) +
         field(tags.genre, 30) + std::string(1, '\0');
}

std::string SongTree::readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SongTree::lastBytes(const std::string& path) {
  const std::string all = readAll(path);
  return all.size() < 128 ? std::string() : all.substr(all.size() - 128);
}
