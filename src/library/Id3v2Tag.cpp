// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/Id3v2Tag.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "library/Id3Genres.h"

namespace {

// Turns the frames of a file's first ID3v2 tag into texts, and turns edits of those texts into the
// bytes of a new tag. Reading loads a window of the body, lets a lenient walk report frames and
// stops once the texts are filled. Editing runs in steps: inspectId3v2Tag fills a layout,
// planId3v2Edit builds the new bytes from it, and matchesPlan parses those bytes again and
// compares them with plan and edits. Both paths share the id table of idsOf and differ in where
// the walk gets its bytes. No code here writes to the file.
constexpr std::int64_t kLargestTag = (std::int64_t{1} << 28) - 1;  // 4 x 7 bits
constexpr std::size_t kFooterSize = 10;

// Repeats pread until size bytes are there, because one call may return fewer. An interrupted call
// is tried again; an error or the end of the file gives false, and out then has its full size but
// no meaningful content.
bool readAt(int fd, std::int64_t offset, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, offset + static_cast<std::int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Fewer than 10 bytes at that place give no header, just as bytes that do not parse.
std::optional<Id3v2Header> headerOf(int fd, std::int64_t at) {
  std::uint8_t bytes[kId3v2HeaderSize];
  if (::pread(fd, bytes, sizeof bytes, at) != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
  return parseId3v2Header(bytes);
}

// The frame ids of a field in a tag of `major`; the first is the one written.
std::array<std::string_view, 2> idsOf(Id3v2Field field, int major) {
  // Version 2.2 has three-letter ids, so the version is settled before the field.
  if (major == 2) {
    switch (field) {
      case Id3v2Field::Title: return {"TT2", ""};
      case Id3v2Field::Artist: return {"TP1", ""};
      case Id3v2Field::Genre: return {"TCO", ""};
      case Id3v2Field::Year: return {"TYE", ""};
    }
  }
  switch (field) {
    case Id3v2Field::Title: return {"TIT2", ""};
    case Id3v2Field::Artist: return {"TPE1", ""};
    case Id3v2Field::Genre: return {"TCON", ""};
    // Both year ids count in either version, so an edit also removes a year frame left under the
    // other version's id. The order decides which one is written: TDRC in 2.4, TYER otherwise.
    case Id3v2Field::Year: return major == 4 ? std::array<std::string_view, 2>{"TDRC", "TYER"}
                                             : std::array<std::string_view, 2>{"TYER", "TDRC"};
  }
  return {"", ""};
}

// An empty second id stands for no alternative and must not match, nor may an empty frame id.
bool isOf(const std::string& id, const std::array<std::string_view, 2>& ids) {
  return !id.empty() && (id == ids[0] || (!ids[1].empty() && id == ids[1]));
}

// The reader keeps a reference, so the string must outlive it and stay unchanged during the walk.
BodyRead memoryRead(const std::string& bytes) {
  return [&bytes](std::size_t offset, std::size_t size, std::string& out) {
    // Subtracting avoids an overflow of offset + size. With 100 bytes, offset 90 and size 20, 20 >
    // 10 refuses the read.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    out.assign(bytes, offset, size);
    return true;
  };
}

// Reader of a tag's body: the window in memory, beyond it the file (not for a body that
// is unsynchronised as a whole: its bytes must be decoded, so only the window counts).
struct TagWindow {
  int fd = -1;
  std::string window;
  bool fileBeyond = false;
  bool operator()(std::size_t offset, std::size_t size, std::string& out) const {
    // A request that is only partly inside the window fails this test and is read whole from the
    // file.
    if (offset <= window.size() && size <= window.size() - offset) {
      out.assign(window, offset, size);
      return true;
    }
    // Body offset 0 is file offset 10. That holds only while the body is stored as it is, which is
    // why fileBeyond stays false for a decoded one.
    return fileBeyond && readAt(fd, static_cast<std::int64_t>(kId3v2HeaderSize + offset), size, out);
  }
};

// The first frame with a text wins; later ones never overwrite it.
void takeText(std::string& field, const std::optional<std::string>& text) {
  if (field.empty() && text) field = *text;
}

// Picks the text a frame belongs to by its id, then reads and decodes its data. A frame that
// cannot be read or decoded leaves the text empty, so a later frame of the same field can still
// fill it.
void readFrame(const BodyRead& read, const Id3v2Frame& frame, const Id3v2Header& header, Id3v2Texts& texts) {
  const int major = header.major;
  std::string* field = nullptr;
  bool comment = false;
  if (isOf(frame.id, idsOf(Id3v2Field::Title, major))) field = &texts.title;
  else if (isOf(frame.id, idsOf(Id3v2Field::Artist, major))) field = &texts.artist;
  else if (isOf(frame.id, idsOf(Id3v2Field::Genre, major))) field = &texts.genre;
  else if (frame.id == "TDRC" || frame.id == "TYER" || frame.id == "TYE") field = &texts.year;
  else if (frame.id == "COMM" || frame.id == "COM") field = &texts.comment, comment = true;
  // Tested before the read, so an unwanted frame, a second one of a filled field or an oversized
  // one costs no read of its data.
  if (field == nullptr || !field->empty() || frame.dataBytes > kMaxTextFrame) return;
  std::string data;
  if (!read(frame.offset + frame.headerBytes, frame.dataBytes, data)) return;
  const std::optional<std::string> content = frameContent(data, frame, header);
  if (!content) return;
  takeText(*field, comment ? plainCommentText(*content) : frameText(*content));
}

}  // namespace

std::optional<Id3v2Texts> readId3v2Texts(int fd, std::int64_t fileBytes) {
  // Most files without an ID3v2 tag cost one read of 10 bytes here.
  const std::optional<Id3v2Header> header = headerOf(fd, 0);
  if (!header || header->compressedTag()) return std::nullopt;
  const std::int64_t available = fileBytes - static_cast<std::int64_t>(kId3v2HeaderSize);
  // The declared size is cut to what the file holds. A header size of 5000 in a file of 3010 bytes
  // gives a body of 3000; a file shorter than the header gives 0.
  const auto bodyBytes = static_cast<std::size_t>(std::clamp<std::int64_t>(header->size, 0, std::max<std::int64_t>(0, available)));
  TagWindow window;
  window.fd = fd;
  const bool unsynchronised = header->bodyUnsynchronised();
  if (!readAt(fd, kId3v2HeaderSize, std::min(bodyBytes, unsynchronised ? kUnsyncWindow : kReadWindow), window.window))
    return std::nullopt;
  std::size_t readable = bodyBytes;
  if (unsynchronised) {
    window.window = undoUnsynchronisation(window.window);
    // Decoding shortens the bytes, so the walk's limit must be the decoded length, not the
    // declared one.
    readable = window.window.size();
  } else {
    window.fileBeyond = true;
  }
  // A reference wrapper keeps the function object from copying the window; window must therefore
  // live until the walk ends.
  const BodyRead read = std::cref(window);
  Id3v2Texts texts;
  // Each frame is read as the walk finds it; once every field is there the walk stops.
  const auto take = [&](const Id3v2Frame& frame) {
    readFrame(read, frame, *header, texts);
    // True asks for more frames, so the walk goes on as long as one of the five texts is still
    // empty.
    return texts.title.empty() || texts.artist.empty() || texts.genre.empty() || texts.year.empty() ||
           texts.comment.empty();
  };
  // The search for a next frame after broken bytes stays within the window in memory, so it causes
  // no scan of the rest of the file.
  walkId3v2Frames(read, readable, *header, true, std::min(readable, window.window.size()), take);
  // Done after the walk, so the references are resolved once, on the text that was kept.
  if (!texts.genre.empty()) texts.genre = genreOfFrameText(texts.genre);
  return texts;
}

std::string genreOfFrameText(std::string_view text) {
  // A doubled bracket is an escape for a text that itself begins with one, so it must be tested
  // before the number.
  if (text.substr(0, 2) == "((") return std::string(text.substr(1));
  if (text == "RX" || text.substr(0, 4) == "(RX)") return "Remix";
  if (text == "CR" || text.substr(0, 4) == "(CR)") return "Cover";
  const bool bracketed = !text.empty() && text[0] == '(';
  std::size_t at = bracketed ? 1 : 0;
  unsigned n = 0;
  const std::size_t digits = at;
  while (at < text.size() && at - digits < 3 && text[at] >= '0' && text[at] <= '9') n = n * 10 + static_cast<unsigned>(text[at++] - '0');
  // A bracketed number must be closed, a bare one must be the whole text. "1985" stops after 198
  // with a digit left, so it stays "1985"; "80s" and "(13" stay as they are too.
  const bool number = at > digits && (bracketed ? at < text.size() && text[at] == ')' : at == text.size());
  if (!number) return std::string(text);
  const std::string_view name = genreName(n);
  if (!name.empty()) return std::string(name);
  // For a number without a name, the text behind the bracket is used; a bare number is returned
  // unchanged.
  return bracketed ? std::string(text.substr(at + 1)) : std::string(text);
}

// Goes from cheap checks to costly ones: header, limits, whole tag, footer, decoding, strict walk.
// The layout may be partly filled when the verdict is not Writable, so use it only after Writable.
Id3v2Verdict inspectId3v2Tag(int fd, std::int64_t audioStart, std::int64_t tailStart, Id3v2Layout& layout) {
  std::string head;
  if (!readAt(fd, 0, kId3v2HeaderSize, head) || head.compare(0, 3, "ID3") != 0) return Id3v2Verdict::NoTag;
  const std::optional<Id3v2Header> header = parseId3v2Header(reinterpret_cast<const std::uint8_t*>(head.data()));
  if (!header || header->compressedTag() || header->extended()) return Id3v2Verdict::Unsafe;
  const std::int64_t end = header->end();
  // Checked before the tag is loaded, so a false size cannot cause a huge allocation. A negative
  // audioStart leaves out the comparison with the audio.
  if (end > tailStart || end > kLargestEditedTag || (audioStart >= 0 && end > audioStart)) return Id3v2Verdict::Unsafe;
  layout.header = *header;
  layout.revision = static_cast<std::uint8_t>(head[4]);
  if (!readAt(fd, 0, static_cast<std::size_t>(end), layout.raw)) return Id3v2Verdict::Unsafe;
  if (header->footer()) {
    const std::string_view footer(layout.raw.data() + end - kFooterSize, kFooterSize);
    // The footer must repeat the header's version, revision, flags and size; only its first three
    // bytes differ.
    if (footer.substr(0, 3) != "3DI" || footer.substr(3) != std::string_view(layout.raw).substr(3, 7))
      return Id3v2Verdict::Unsafe;
  }
  // A view into layout.raw, which must not change while it is in use.
  const std::string_view stored(layout.raw.data() + kId3v2HeaderSize, header->size);
  if (header->bodyUnsynchronised()) {
    layout.body = undoUnsynchronisation(stored);
    // Written back, the unchanged frames must come out as the bytes they are now.
    if (applyUnsynchronisation(layout.body) != stored) return Id3v2Verdict::Unsafe;
  } else {
    layout.body = std::string(stored);
  }
  layout.walk = walkId3v2Frames(memoryRead(layout.body), layout.body.size(), *header, false, 0);
  return layout.walk.complete ? Id3v2Verdict::Writable : Id3v2Verdict::Unsafe;
}

// Works on two parallel lists, the frames' bytes and their ids, which must be changed together.
// Edits apply in order, so a later edit of the same field replaces the earlier one's frame.
std::optional<Id3v2Plan> planId3v2Edit(const Id3v2Layout& layout, const std::vector<Id3v2Edit>& edits) {
  const Id3v2Header& header = layout.header;
  Id3v2Plan plan;
  std::vector<std::string> ids;
  for (const Id3v2Frame& frame : layout.walk.frames) {
    plan.frames.push_back(layout.body.substr(frame.offset, frame.end() - frame.offset));
    ids.push_back(frame.id);
  }
  for (const Id3v2Edit& edit : edits) {
    const auto fieldIds = idsOf(edit.field, header.major);
    // The field's first frame takes the new text; its other frames go (an empty text: all).
    std::size_t place = plan.frames.size();
    // Going backwards keeps the indexes still to visit valid after an erase and leaves place at
    // the first match. With TIT2, TPE1, TIT2 a new title erases 2, then 0, and goes in at 0.
    // Without a match place stays at the end.
    for (std::size_t i = ids.size(); i-- > 0;) {
      if (!isOf(ids[i], fieldIds)) continue;
      plan.frames.erase(plan.frames.begin() + static_cast<std::ptrdiff_t>(i));
      ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
      place = i;
    }
    if (edit.utf8.empty()) continue;
    plan.frames.insert(plan.frames.begin() + static_cast<std::ptrdiff_t>(place), buildTextFrame(fieldIds[0], edit.utf8, header));
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(place), std::string(fieldIds[0]));
  }
  std::string frames;
  for (const std::string& frame : plan.frames) frames += frame;
  // Applied to the joined frames, since a 0xFF ending one frame and the first byte of the next may
  // need a byte between them.
  std::string stored = header.bodyUnsynchronised() ? applyUnsynchronisation(frames) : frames;
  const std::size_t oldCapacity = header.size;
  if (header.footer()) {
    // A tag with a footer has no padding: its size follows its frames.
  } else if (stored.size() <= oldCapacity) {
    // Keeping the old size leaves the audio where it is: frames of 1900 bytes in a tag of 2000 get
    // 100 zeros.
    stored.resize(oldCapacity, '\0');
  } else {
    // Frames of 2100 bytes in that tag give a size of 3124, with room for later edits.
    stored.resize(stored.size() + kGrowPadding, '\0');
  }
  // The size has to fit the header's 28 bits, with 20 bytes to spare; a larger tag gives no plan.
  if (static_cast<std::int64_t>(stored.size()) + 20 > kLargestTag) return std::nullopt;
  std::string top = layout.raw.substr(0, 6);
  // Seven bits per byte, highest first: 3124 is 24 x 128 + 52 and becomes 0, 0, 24, 52.
  for (int shift = 21; shift >= 0; shift -= 7) top += static_cast<char>((stored.size() >> shift) & 0x7F);
  plan.tag = top + stored;
  if (header.footer()) plan.tag += "3DI" + top.substr(3);
  return plan;
}

std::optional<Id3v2Plan> planOfTag(std::string_view tag) {
  if (tag.size() < kId3v2HeaderSize) return std::nullopt;
  const std::optional<Id3v2Header> header = parseId3v2Header(reinterpret_cast<const std::uint8_t*>(tag.data()));
  // The bytes must be exactly one tag, with nothing missing and nothing after it.
  if (!header || header->end() != static_cast<std::int64_t>(tag.size())) return std::nullopt;
  const std::string_view stored = tag.substr(kId3v2HeaderSize, header->size);
  const std::string body = header->bodyUnsynchronised() ? undoUnsynchronisation(stored) : std::string(stored);
  const Id3v2Walk walk = walkId3v2Frames(memoryRead(body), body.size(), *header, false, 0);
  if (!walk.complete) return std::nullopt;
  Id3v2Plan plan;
  for (const Id3v2Frame& frame : walk.frames) plan.frames.push_back(body.substr(frame.offset, frame.end() - frame.offset));
  plan.tag = std::string(tag);
  return plan;
}

// Compares the bytes first, then parses them anew, so a mistake in building the plan shows up even
// though the bytes equal plan.tag.
bool matchesPlan(std::string_view tag, const Id3v2Plan& plan, const std::vector<Id3v2Edit>& edits) {
  if (tag.size() < kId3v2HeaderSize || tag != plan.tag) return false;
  const std::optional<Id3v2Header> header = parseId3v2Header(reinterpret_cast<const std::uint8_t*>(tag.data()));
  if (!header || header->end() != static_cast<std::int64_t>(tag.size())) return false;
  const std::string_view stored = tag.substr(kId3v2HeaderSize, header->size);
  const std::string body = header->bodyUnsynchronised() ? undoUnsynchronisation(stored) : std::string(stored);
  const Id3v2Walk walk = walkId3v2Frames(memoryRead(body), body.size(), *header, false, 0);
  if (!walk.complete || walk.frames.size() != plan.frames.size()) return false;
  for (std::size_t i = 0; i < walk.frames.size(); ++i)
    if (std::string_view(body).substr(walk.frames[i].offset, walk.frames[i].end() - walk.frames[i].offset) != plan.frames[i])
      return false;
  // Each edited field reads back as typed (an emptied one: no frame of it, or an empty one).
  for (const Id3v2Edit& edit : edits) {
    const auto ids = idsOf(edit.field, header->major);
    // Looks at the field's first frame, the place where planId3v2Edit puts the new one.
    const auto frame = std::find_if(walk.frames.begin(), walk.frames.end(), [&](const Id3v2Frame& f) { return isOf(f.id, ids); });
    std::string text;
    if (frame != walk.frames.end()) {
      const std::optional<std::string> content =
          frameContent(std::string_view(body).substr(frame->offset + frame->headerBytes, frame->dataBytes), *frame, *header);
      if (!content) return false;
      text = frameText(*content).value_or(std::string());
    }
    // Exact comparison, so two edits of one field with different texts can never both pass.
    if (text != edit.utf8) return false;
  }
  return true;
}
