// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// writeTag (Tags.h): the fields the user changed into the ID3v1 tag of the song's file,
// and into its ID3v2 tag when that can be written safely; the audio never moves inside
// a file and is compared byte for byte whenever the song is written anew.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/MpegFrames.h"
#include "base/SongCopy.h"
#include "library/Id3Genres.h"
#include "library/Id3v2Tag.h"
#include "library/Tags.h"

namespace {

constexpr std::size_t kTitle = 3;
constexpr std::size_t kArtist = 33;
constexpr std::size_t kYear = 93;
constexpr std::size_t kComment = 97;
constexpr std::size_t kTrackMarker = 125;  // ID3v1.1: a zero here, the track number after it
constexpr std::size_t kTrack = 126;
constexpr std::size_t kGenreNumber = 127;
constexpr unsigned char kNoGenre = 255;
constexpr std::size_t kPiece = 1 << 20;
constexpr std::int64_t kAudioSearch = 1024 * 1024;
constexpr int kRunFrames = 4;
constexpr int kMostLeadingTags = 16;

// Everything the write needs to know of the file before it changes a byte.
struct Song {
  int fd = -1;
  std::string path;
  struct stat st {};
  bool hasV1 = false;
  std::string oldV1;          // the old ID3v1 tag (hasV1)
  std::int64_t tailStart = 0; // where the ID3v1 tag is or goes
  std::int64_t audioStart = -1;
};

int readAll(int fd, std::int64_t at, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, at + static_cast<std::int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // shorter than it was
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A tag text field: the text, then blanks up to the field's width.
void putPadded(std::string& tag, std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t n = cutLength(text, width);
  tag.replace(offset, n, text.substr(0, n));
  tag.replace(offset + n, width - n, width - n, ' ');
}

// The new ID3v1 tag: the old one with the named fields changed, or one from the record.
std::string buildV1(const Song& song, const SongRecord& r, unsigned fields) {
  std::string tag = song.hasV1 ? song.oldV1 : std::string(kId3v1Size, '\0');
  if (!song.hasV1) {
    tag.replace(0, 3, "TAG");
    tag[kGenreNumber] = static_cast<char>(kNoGenre);
    fields = kTagAllFields;
  }
  if ((fields & kTagSongname) != 0) putPadded(tag, kTitle, 30, r.songnameText());
  if ((fields & kTagArtist) != 0) putPadded(tag, kArtist, 30, r.artistText());
  if ((fields & kTagYear) != 0) putPadded(tag, kYear, 4, r.yearText());
  if ((fields & kTagGenre) != 0) {
    putPadded(tag, kComment, 30, r.genreText());
    if (song.hasV1 && song.oldV1[kTrackMarker] == '\0' && song.oldV1[kTrack] != '\0') {
      // ID3v1.1: the comment ends with zero bytes, so that it reads back without blanks,
      // then the track number.
      for (std::size_t i = kTrack; i >= kComment && (tag[i] == ' ' || i >= kTrackMarker); --i) tag[i] = '\0';
      tag[kTrack] = song.oldV1[kTrack];
    }
    const std::optional<unsigned> number = genreNumber(r.genreText());
    tag[kGenreNumber] = static_cast<char>(number ? *number : kNoGenre);
  }
  return tag;
}

std::vector<Id3v2Edit> editsOf(const SongRecord& r, unsigned fields) {
  std::vector<Id3v2Edit> edits;
  const auto add = [&](unsigned bit, Id3v2Field field, std::string_view stored) {
    if ((fields & bit) != 0) edits.push_back({field, displayUtf8(stored)});
  };
  add(kTagSongname, Id3v2Field::Title, r.songnameText());
  add(kTagArtist, Id3v2Field::Artist, r.artistText());
  add(kTagGenre, Id3v2Field::Genre, r.genreText());
  add(kTagYear, Id3v2Field::Year, r.yearText());
  return edits;
}

// The first audio frame: after the ID3v2 tags at the start that fit the file, the first
// run of frames; -1 when none is found.
std::int64_t audioStart(int fd, std::int64_t tailStart) {
  std::int64_t at = 0;
  for (int i = 0; i < kMostLeadingTags; ++i) {
    std::string head;
    if (readAll(fd, at, kId3v2HeaderSize, head) != 0) break;
    const std::optional<Id3v2Header> header = parseId3v2Header(reinterpret_cast<const std::uint8_t*>(head.data()));
    if (!header || at + header->end() > tailStart) break;
    at += header->end();
  }
  const FrameRun run = findFrameRun(fd, at, tailStart, kAudioSearch, kRunFrames);
  if (run.found) return run.offset;
  return at == 0 ? -1 : findFrameRun(fd, 0, tailStart, kAudioSearch, kRunFrames).offset;
}

// Whether `length` bytes of a at aFrom equal those of b at bFrom.
int sameBytes(int a, std::int64_t aFrom, int b, std::int64_t bFrom, std::int64_t length) {
  std::string x, y;
  for (std::int64_t done = 0; done < length;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kPiece, length - done));
    if (const int error = readAll(a, aFrom + done, n, x); error != 0) return error;
    if (const int error = readAll(b, bFrom + done, n, y); error != 0) return error;
    if (x != y) return kTagCheckFailed;
    done += static_cast<std::int64_t>(n);
  }
  return 0;
}

int copyBytes(int from, std::int64_t at, std::int64_t length, int to, std::int64_t toAt) {
  std::string piece;
  for (std::int64_t done = 0; done < length;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kPiece, length - done));
    if (const int error = readAll(from, at + done, n, piece); error != 0) return error;
    if (const int error = writeAll(to, piece, toAt + done); error != 0) return error;
    done += static_cast<std::int64_t>(n);
  }
  return 0;
}

// The whole check of a song's bytes after a write: the new ID3v2 tag as planned (when
// there is one), then every old byte between the old tag and the ID3v1 tag, then the new
// ID3v1 tag (none when v1 is empty), and nothing more.
int checkSong(int fd, const Song& song, std::int64_t oldTagEnd, const Id3v2Plan* plan,
              const std::vector<Id3v2Edit>& edits, const std::string& v1) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  const std::int64_t newTagEnd = plan ? static_cast<std::int64_t>(plan->tag.size()) : oldTagEnd;
  const std::int64_t middle = song.tailStart - oldTagEnd;
  if (st.st_size != newTagEnd + middle + static_cast<std::int64_t>(v1.size())) return kTagCheckFailed;
  std::string bytes;
  if (plan) {
    if (const int error = readAll(fd, 0, plan->tag.size(), bytes); error != 0) return error;
    if (!matchesPlan(bytes, *plan, edits)) return kTagCheckFailed;
  }
  if (fd != song.fd || newTagEnd != oldTagEnd) {
    if (const int error = sameBytes(fd, newTagEnd, song.fd, oldTagEnd, middle); error != 0) return error;
  }
  if (v1.empty()) return 0;
  if (const int error = readAll(fd, newTagEnd + middle, kId3v1Size, bytes); error != 0) return error;
  return bytes == v1 ? 0 : kTagCheckFailed;
}

// The ID3v1 tag into place at the song's tail, or (v1 empty) the tail cut off there.
int putV1(const Song& song, const std::string& v1) {
  if (v1.empty()) return ::ftruncate(song.fd, song.tailStart) == 0 ? 0 : errno;
  return writeAll(song.fd, v1, song.tailStart);
}

TagWriteResult failed(int error) { return {TagWriteOutcome::Failed, error != 0 ? error : EIO, {}}; }
TagWriteResult checkFailed() { return {TagWriteOutcome::Failed, kTagCheckFailed, {}}; }

// The ID3v1 tag alone, in place (or appended); outcome says whether ID3v2 was left.
TagWriteResult writeV1Only(const Song& song, const std::string& v1, TagWriteOutcome outcome) {
  if (!v1.empty() && (v1.compare(0, 3, "TAG") != 0 || v1.size() != kId3v1Size)) return checkFailed();
  if (const int error = putV1(song, v1); error != 0) return failed(error);
  if (::fdatasync(song.fd) != 0) return failed(errno);
  struct stat st {};
  if (::fstat(song.fd, &st) != 0) return failed(errno);
  if (st.st_size != song.tailStart + static_cast<std::int64_t>(v1.size())) return checkFailed();
  std::string back;
  if (const int error = readAll(song.fd, song.tailStart, v1.size(), back); error != 0) return failed(error);
  if (back != v1) return checkFailed();
  return {outcome, 0, {}};
}

// A new ID3v2 tag of the old size: checked, then both tags written in place.
TagWriteResult writeInPlace(const Song& song, const Id3v2Layout& layout, const Id3v2Plan& plan,
                            const std::vector<Id3v2Edit>& edits, const std::string& v1) {
  if (!matchesPlan(plan.tag, plan, edits) || plan.tag.size() != layout.raw.size()) return checkFailed();
  if (plan.tag != layout.raw) {
    if (const int error = writeAll(song.fd, plan.tag, 0); error != 0) return failed(error);
  }
  if (const int error = putV1(song, v1); error != 0) return failed(error);
  if (::fdatasync(song.fd) != 0) return failed(errno);
  const auto end = static_cast<std::int64_t>(layout.raw.size());
  if (const int error = checkSong(song.fd, song, end, &plan, edits, v1); error != 0) return failed(error);
  return {TagWriteOutcome::Written, 0, {}};
}

// A new ID3v2 tag of another size: the song written anew beside it, checked, renamed over it.
TagWriteResult writeAnew(const Song& song, const Id3v2Layout& layout, const Id3v2Plan& plan,
                         const std::vector<Id3v2Edit>& edits, const std::string& v1, const TagWriteOptions& options) {
  if (!matchesPlan(plan.tag, plan, edits)) return checkFailed();
  const auto oldEnd = static_cast<std::int64_t>(layout.raw.size());
  const auto newEnd = static_cast<std::int64_t>(plan.tag.size());
  const std::int64_t middle = song.tailStart - oldEnd;
  SongCopyOptions copy;
  copy.mode = song.st.st_mode & 07777;
  copy.owner = std::pair(song.st.st_uid, song.st.st_gid);
  copy.journal = options.copyJournal;
  copy.allowUnnamed = options.unnamedCopy;
  const auto fill = [&](int out) {
    if (const int error = writeAll(out, plan.tag, 0); error != 0) return error;
    if (const int error = copyBytes(song.fd, oldEnd, middle, out, newEnd); error != 0) return error;
    return v1.empty() ? 0 : writeAll(out, v1, newEnd + middle);
  };
  const auto check = [&](int out) { return checkSong(out, song, oldEnd, &plan, edits, v1); };
  const FileStatus status = replaceWithCheckedCopy(song.path, fill, check, copy);
  return status.ok() ? TagWriteResult{TagWriteOutcome::Written, 0, {}} : failed(status.error);
}

// The song's size, its ID3v1 tag and where the audio starts, before anything is written.
bool measure(Song& song) {
  if (::fstat(song.fd, &song.st) != 0 || !S_ISREG(song.st.st_mode)) return false;
  const std::int64_t size = song.st.st_size;
  if (size >= static_cast<std::int64_t>(kId3v1Size) &&
      readAll(song.fd, size - static_cast<std::int64_t>(kId3v1Size), kId3v1Size, song.oldV1) == 0)
    song.hasV1 = song.oldV1.compare(0, 3, "TAG") == 0;
  song.tailStart = song.hasV1 ? size - static_cast<std::int64_t>(kId3v1Size) : size;
  song.audioStart = audioStart(song.fd, song.tailStart);
  return true;
}

// The new tags in: v1 (empty: none) and, unless plan is none, the planned ID3v2 tag.
TagWriteResult putTags(const Song& song, const Id3v2Layout& layout, const std::optional<Id3v2Plan>& plan,
                       const std::vector<Id3v2Edit>& edits, const std::string& v1, const TagWriteOptions& options) {
  if (plan->tag.size() == layout.raw.size()) return writeInPlace(song, layout, *plan, edits, v1);
  return writeAnew(song, layout, *plan, edits, v1, options);
}

TagWriteResult writeTags(Song& song, const SongRecord& r, const TagWriteOptions& options) {
  if (!measure(song)) return failed(errno != 0 ? errno : EINVAL);
  const std::string v1 = buildV1(song, r, options.fields);
  const TagUndo undoV1{{}, song.hasV1 ? song.oldV1 : std::string()};
  Id3v2Layout layout;
  const Id3v2Verdict verdict = inspectId3v2Tag(song.fd, song.audioStart, song.tailStart, layout);
  TagWriteResult result;
  const std::vector<Id3v2Edit> edits = editsOf(r, options.fields);
  const std::optional<Id3v2Plan> plan = verdict == Id3v2Verdict::Writable ? planId3v2Edit(layout, edits) : std::nullopt;
  if (!plan) {
    result = writeV1Only(song, v1, verdict == Id3v2Verdict::NoTag ? TagWriteOutcome::Written : TagWriteOutcome::Id3v1Only);
    result.undo = undoV1;
    return result;
  }
  result = putTags(song, layout, plan, edits, v1, options);
  result.undo = undoV1;
  result.undo.id3v2 = layout.raw;
  return result;
}

TagWriteResult undoTags(Song& song, const TagUndo& undo, const TagWriteOptions& options) {
  if (!measure(song)) return failed(errno != 0 ? errno : EINVAL);
  if (!song.hasV1) return checkFailed();  // the write left an ID3v1 tag
  if (undo.id3v2.empty()) return writeV1Only(song, undo.id3v1, TagWriteOutcome::Written);
  Id3v2Layout layout;
  const std::optional<Id3v2Plan> plan = planOfTag(undo.id3v2);
  if (!plan || inspectId3v2Tag(song.fd, song.audioStart, song.tailStart, layout) != Id3v2Verdict::Writable)
    return checkFailed();
  return putTags(song, layout, plan, {}, undo.id3v1, options);
}

// Opens the song for writing (a read-only one made writable for the call), runs write,
// closes it and gives the mode back.
template <typename Write>
TagWriteResult withSong(const std::string& path, const Write& write) {
  Song song;
  song.path = path;
  // Read-only here is the owner's write bit: added for the write, the mode put back after.
  struct stat st {};
  if (::stat(song.path.c_str(), &st) != 0) return failed(errno);
  const bool madeWritable = (st.st_mode & S_IWUSR) == 0 && ::chmod(song.path.c_str(), st.st_mode | S_IWUSR) == 0;
  TagWriteResult result = failed(EIO);
  song.fd = ::open(song.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block
  if (song.fd < 0) {
    result = failed(errno);
  } else {
    errno = 0;
    result = write(song);
    if (::close(song.fd) != 0 && result) result = failed(errno);
  }
  if (madeWritable) ::chmod(song.path.c_str(), st.st_mode & 07777);
  return result;
}

}  // namespace

TagWriteResult writeTag(const SongRecord& r, const TagWriteOptions& options) {
  return withSong(std::string(r.pathText()), [&](Song& song) { return writeTags(song, r, options); });
}

TagWriteResult undoTagWrite(const std::string& path, const TagUndo& undo, const TagWriteOptions& options) {
  return withSong(path, [&](Song& song) { return undoTags(song, undo, options); });
}
