// SongDatabase::writeTag: the record's texts into the ID3v1 tag of its file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "library/Id3Tag.h"
#include "library/SongDatabase.h"

namespace {

// A tag text field: the text, then blanks up to the field's width (the zero bytes after
// the text are turned into blanks from the last byte towards the front).
void putPadded(char* tag, std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t n = cutLength(text, width);
  std::memcpy(tag + offset, text.data(), n);
  std::memset(tag + offset + n, ' ', width - n);
}

void buildTag(const SongRecord& r, char (&tag)[kId3v1Size]) {
  std::memset(tag, 0, sizeof tag);  // the album (63, 30 bytes) and genre number stay zero
  std::memcpy(tag, "TAG", 3);
  putPadded(tag, 3, 30, r.songnameText());
  putPadded(tag, 33, 30, r.artistText());
  putPadded(tag, 93, 4, r.yearText());
  putPadded(tag, 97, 30, r.genreText());
}

bool writeAll(int fd, const char* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Overwrites the file's tag in place, or appends one when it has none.
bool putTag(int fd, const char (&tag)[kId3v1Size]) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  off_t at = st.st_size;
  char id[3] = {};
  const off_t tagStart = st.st_size - static_cast<off_t>(kId3v1Size);
  if (st.st_size >= static_cast<off_t>(kId3v1Size) && ::pread(fd, id, 3, tagStart) == 3 &&
      std::memcmp(id, "TAG", 3) == 0)
    at = tagStart;
  return writeAll(fd, tag, kId3v1Size, at) && ::fdatasync(fd) == 0;
}

}  // namespace

bool SongDatabase::writeTag(SongRecord r) {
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
    ok = putTag(fd, tag);
    ok = ::close(fd) == 0 && ok;
  }
  if (madeWritable) ::chmod(path.c_str(), st.st_mode & 07777);
  return ok;
}
