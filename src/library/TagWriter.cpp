// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// writeTag (Tags.h): the record's texts into the ID3v1 tag of its file, and into its
// ID3v2 tag when it has one.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/ReplaceFile.h"
#include "library/Id3v2Tag.h"
#include "library/Tags.h"

namespace {

constexpr std::size_t kComment = 97;
constexpr std::size_t kTrackMarker = 125;  // ID3v1.1: a zero here, the track number after it
constexpr std::size_t kTrack = 126;
constexpr std::size_t kGenreNumber = 127;
constexpr unsigned char kNoGenre = 255;
constexpr std::size_t kCopyPiece = 1 << 20;

// A tag text field: the text, then blanks up to the field's width (the zero bytes after
// the text are turned into blanks from the last byte towards the front).
void putPadded(char* tag, std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t n = cutLength(text, width);
  std::memcpy(tag + offset, text.data(), n);
  std::memset(tag + offset + n, ' ', width - n);
}

void buildTag(const SongRecord& r, char (&tag)[kId3v1Size]) {
  std::memset(tag, 0, sizeof tag);  // the album (63, 30 bytes) stays zero
  std::memcpy(tag, "TAG", 3);
  putPadded(tag, 3, 30, r.songnameText());
  putPadded(tag, 33, 30, r.artistText());
  putPadded(tag, 93, 4, r.yearText());
  putPadded(tag, kComment, 30, r.genreText());
  tag[kGenreNumber] = static_cast<char>(kNoGenre);
}

// Overwrites the file's ID3v1 tag in place (keeping an ID3v1.1 track number), or appends
// one when it has none.
bool putTag(int fd, char (&tag)[kId3v1Size]) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  off_t at = st.st_size;
  char old[kId3v1Size] = {};
  const off_t tagStart = st.st_size - static_cast<off_t>(kId3v1Size);
  if (st.st_size >= static_cast<off_t>(kId3v1Size) &&
      ::pread(fd, old, kId3v1Size, tagStart) == static_cast<ssize_t>(kId3v1Size) && std::memcmp(old, "TAG", 3) == 0) {
    at = tagStart;
    if (old[kTrackMarker] == '\0' && old[kTrack] != '\0') {
      // ID3v1.1: the comment (at most 10 bytes of genre) ends with zero bytes, so that it
      // reads back without blanks, then the track number.
      for (std::size_t i = kTrack; i >= kComment && (tag[i] == ' ' || i >= kTrackMarker); --i) tag[i] = '\0';
      tag[kTrack] = old[kTrack];
    }
  }
  return writeAll(fd, std::string_view(tag, kId3v1Size), at) == 0;
}

// Both tags into the open file, then flushed.
bool putTags(int fd, const SongRecord& r, char (&tag)[kId3v1Size], bool withId3v2) {
  if (withId3v2 && updateId3v2Tag(fd, r, true) == Id3v2Update::Failed) return false;
  return putTag(fd, tag) && ::fdatasync(fd) == 0;
}

bool copyAll(int from, int to) {
  std::vector<char> piece(kCopyPiece);
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(from, piece.data(), piece.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (writeAll(to, std::string_view(piece.data(), static_cast<std::size_t>(got)), at) != 0) return false;
    at += got;
  }
}

// An ID3v2 tag that changes size would move the audio: the song is written anew into a
// temporary file beside it (same mode and owner), which then replaces it.
bool replaceWithTags(int fd, const struct stat& mode, const std::string& path, const SongRecord& r,
                     char (&tag)[kId3v1Size]) {
  const std::size_t slash = path.rfind('/');
  ReplaceOptions options;
  options.temporary = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".mixtrel-tag-XXXXXX";
  options.mode = mode.st_mode & 07777;
  options.owner = std::pair(mode.st_uid, mode.st_gid);
  const auto fill = [&](int out) {
    errno = 0;
    if (copyAll(fd, out) && putTags(out, r, tag, true)) return 0;
    return errno != 0 ? errno : EIO;
  };
  return replaceFile(path, fill, options).ok();
}

bool writeTags(int fd, const std::string& path, const SongRecord& r, char (&tag)[kId3v1Size]) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  switch (updateId3v2Tag(fd, r, false)) {
    case Id3v2Update::NoTag: return putTags(fd, r, tag, false);
    case Id3v2Update::Fits: return putTags(fd, r, tag, true);  // both tags keep their bytes
    case Id3v2Update::Grows: return replaceWithTags(fd, st, path, r, tag);
    case Id3v2Update::Failed: return false;
  }
  return false;
}

}  // namespace

bool writeTag(const SongRecord& r) {
  char tag[kId3v1Size];
  buildTag(r, tag);
  const std::string path(r.pathText());
  // Read-only here is the owner's write bit: added for the write, the mode put back after.
  struct stat st {};
  const bool known = ::stat(path.c_str(), &st) == 0;
  const bool madeWritable = known && (st.st_mode & S_IWUSR) == 0 && ::chmod(path.c_str(), st.st_mode | S_IWUSR) == 0;
  bool ok = false;
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block
  if (fd >= 0) {
    ok = writeTags(fd, path, r, tag);
    ok = ::close(fd) == 0 && ok;
  }
  if (madeWritable) ::chmod(path.c_str(), st.st_mode & 07777);
  return ok;
}
