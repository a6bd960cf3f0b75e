// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "library/Id3Genres.h"
#include "library/Id3v2Tag.h"
#include "library/Tags.h"
#include "library/TextCodec.h"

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
constexpr std::size_t kGenreNumber = 127;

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

// Control characters become blanks; blanks that leaves at the end go.
std::string printable(std::string_view text) {
  std::string out(text);
  bool changed = false;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ', changed = true;
  }
  if (changed) out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

template <std::size_t N>
void setText(char (&field)[N], std::string_view bytes) {
  SongRecord::setField(field, printable(bytes.substr(0, cutLength(bytes, N - 1))));
}

// An ID3v2 text (UTF-8) as the record stores it.
template <std::size_t N>
void setTypedText(char (&field)[N], const std::string& utf8) {
  setText(field, storedBytes(printable(utf8), N - 1));
}

void fileNameFallback(std::string_view path, SongRecord& record) {
  setText(record.artist, fileName(path));
  SongRecord::setField(record.songname, "");
  SongRecord::setField(record.genre, "");
  SongRecord::setField(record.year, "");
}

// The year of an ID3v2 date: its leading digits, at most 4.
std::string yearOf(const std::string& date) {
  std::size_t n = 0;
  while (n < date.size() && n < 4 && date[n] >= '0' && date[n] <= '9') ++n;
  return date.substr(0, n);
}

// Rules 1 and 2 of Tags.h: the ID3v2 texts over what the ID3v1 tag (if any) gave.
void applyId3v2(const Id3v2Texts& v2, bool hadV1, SongRecord& record) {
  if (!v2.artist.empty()) setTypedText(record.artist, v2.artist);
  if (!v2.title.empty()) setTypedText(record.songname, v2.title);
  if (const std::string year = yearOf(v2.year); !year.empty()) setTypedText(record.year, year);
  if (!v2.genre.empty()) setTypedText(record.genre, v2.genre);
  else if (!hadV1) setTypedText(record.genre, v2.comment);
}

}  // namespace

bool readTagBytes(std::string_view tag, std::string_view path, SongRecord& record) {
  record.reserved1 = 0;
  if (tag.size() != kId3v1Size || tag.substr(0, 3) != "TAG") {
    fileNameFallback(path, record);
    return false;
  }
  setText(record.artist, trimmed(tag, kArtist));
  setText(record.songname, trimmed(tag, kTitle));
  const std::string_view comment = trimmed(tag, kComment);
  setText(record.genre, comment.empty() ? genreName(static_cast<unsigned char>(tag[kGenreNumber])) : comment);
  setText(record.year, trimmed(tag, kYear));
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
  const bool hadV1 = readTagBytes(std::string_view(tag, got), path, record);
  const std::optional<Id3v2Texts> v2 = regular ? readId3v2Texts(fd, st.st_size) : std::nullopt;
  if (!v2) return hadV1;
  if (!hadV1) {
    if (v2->title.empty() && v2->artist.empty()) return false;  // the file-name fallback stays
    SongRecord::setField(record.artist, "");
  }
  applyId3v2(*v2, hadV1, record);
  return true;
}

bool readTag(const std::string& path, SongRecord& record) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block
  const bool found = readTagFrom(fd, path, record);
  if (fd >= 0) ::close(fd);
  return found;
}
