// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/Tags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "library/Id3v2Tag.h"

namespace {

// The tag's fields: offset and width inside the 128 bytes.
struct TagField {
  std::size_t offset;
  std::size_t width;
};
constexpr TagField kTitle{3, 30};
constexpr TagField kArtist{33, 30};
constexpr TagField kYear{93, 4};
constexpr TagField kComment{97, 30};

// A field's text: blanks at its end become NULs, from the last byte towards the front up
// to the first byte that is not a blank (a NUL stops it too); then up to the first NUL.
std::string_view trimmed(std::string_view tag, TagField field) {
  std::string_view text = tag.substr(field.offset, field.width);
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  text = text.substr(0, end);
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view fileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool readTagBytes(std::string_view tag, std::string_view path, SongRecord& record) {
  record.reserved1 = 0;
  if (tag.size() != kId3v1Size || tag.substr(0, 3) != "TAG") {
    SongRecord::setField(record.artist, fileName(path));
    SongRecord::setField(record.songname, "");
    SongRecord::setField(record.genre, "");
    SongRecord::setField(record.year, "");
    return false;
  }
  SongRecord::setField(record.artist, trimmed(tag, kArtist));
  SongRecord::setField(record.songname, trimmed(tag, kTitle));
  SongRecord::setField(record.genre, trimmed(tag, kComment));  // cut to the first 10 bytes
  SongRecord::setField(record.year, trimmed(tag, kYear));
  return true;
}

bool readTagFrom(int fd, std::string_view path, SongRecord& record) {
  char tag[kId3v1Size];
  std::size_t got = 0;
  struct stat st {};
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular && st.st_size >= static_cast<off_t>(kId3v1Size) &&
      ::pread(fd, tag, kId3v1Size, st.st_size - static_cast<off_t>(kId3v1Size)) == static_cast<ssize_t>(kId3v1Size))
    got = kId3v1Size;
  if (readTagBytes(std::string_view(tag, got), path, record)) return true;
  return regular && readId3v2Tag(fd, record);  // only files without an ID3v1 tag
}

bool readTag(const std::string& path, SongRecord& record) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block
  const bool found = readTagFrom(fd, path, record);
  if (fd >= 0) ::close(fd);
  return found;
}
