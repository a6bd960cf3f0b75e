// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/Id3v2Tag.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "library/TextCodec.h"

namespace {

constexpr unsigned kId3v2HeaderSize = 10;
constexpr int kYearDigits = 4;

// TagLib over a duplicate of the caller's descriptor (the stream closes what it is given).
struct OpenTag {
  std::unique_ptr<TagLib::FileStream> stream;
  std::unique_ptr<TagLib::MPEG::File> file;
  TagLib::ID3v2::Tag* tag = nullptr;
};

std::optional<OpenTag> openTag(int fd, bool forWriting) {
  if (!startsWithId3v2(fd)) return std::nullopt;
  const int own = ::dup(fd);
  if (own < 0) return std::nullopt;
  OpenTag t;
  t.stream = std::make_unique<TagLib::FileStream>(own, !forWriting);
  if (!t.stream->isOpen()) {
    ::close(own);
    return std::nullopt;
  }
  t.file = std::make_unique<TagLib::MPEG::File>(t.stream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
  if (!t.file->isValid() || !t.file->hasID3v2Tag() || (forWriting && t.file->readOnly())) return std::nullopt;
  t.tag = t.file->ID3v2Tag();
  return t;
}

TagLib::String fromStored(std::string_view bytes) { return TagLib::String(displayUtf8(bytes), TagLib::String::UTF8); }

template <std::size_t N>
void storeText(char (&field)[N], const TagLib::String& text) {
  const std::string utf8 = text.to8Bit(true);
  SongRecord::setField(field, storedBytes(utf8, N - 1));
}

// The comment the library reads and writes: the first one without description.
TagLib::ID3v2::CommentsFrame* plainComment(const TagLib::ID3v2::Tag& tag) {
  return TagLib::ID3v2::CommentsFrame::findByDescription(&tag, TagLib::String());
}

// The leading digits of a year text (at most 4); 0 when it starts with none.
unsigned yearNumber(std::string_view year) {
  unsigned n = 0;
  for (std::size_t i = 0; i < year.size() && i < kYearDigits && year[i] >= '0' && year[i] <= '9'; ++i)
    n = n * 10 + static_cast<unsigned>(year[i] - '0');
  return n;
}

void setComment(TagLib::ID3v2::Tag& tag, const TagLib::String& text) {
  TagLib::ID3v2::CommentsFrame* comment = plainComment(tag);
  if (text.isEmpty()) {
    if (comment) tag.removeFrame(comment);
    return;
  }
  if (!comment) {
    auto owned = std::make_unique<TagLib::ID3v2::CommentsFrame>();
    owned->setLanguage("eng");
    comment = owned.get();
    tag.addFrame(owned.release());  // the tag owns its frames
  }
  comment->setText(text);
}

// The frames set here hold Latin-1 unless their text needs Unicode (UTF-16 in ID3v2.3,
// UTF-8 in 2.4); other frames keep their encoding.
void chooseEncodings(TagLib::ID3v2::Tag& tag, TagLib::ID3v2::Version version) {
  const TagLib::String::Type unicode = version == TagLib::ID3v2::v4 ? TagLib::String::UTF8 : TagLib::String::UTF16;
  const auto encoding = [unicode](const TagLib::String& text) { return text.isLatin1() ? TagLib::String::Latin1 : unicode; };
  for (const char* id : {"TIT2", "TPE1"}) {
    for (TagLib::ID3v2::Frame* frame : tag.frameList(id))
      if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame))
        text->setTextEncoding(encoding(text->toString()));
  }
  if (TagLib::ID3v2::CommentsFrame* comment = plainComment(tag)) comment->setTextEncoding(encoding(comment->text()));
}

}  // namespace

bool startsWithId3v2(int fd) {
  unsigned char header[kId3v2HeaderSize] = {};
  if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
  // "ID3", a major version TagLib reads (2 to 4), a revision below 0xFF.
  return header[0] == 'I' && header[1] == 'D' && header[2] == '3' && header[3] >= 2 && header[3] <= 4 &&
         header[4] != 0xFF;
}

bool readId3v2Tag(int fd, SongRecord& record) {
  std::optional<OpenTag> t = openTag(fd, false);
  if (!t) return false;
  const TagLib::ID3v2::Tag& tag = *t->tag;
  if (tag.title().isEmpty() && tag.artist().isEmpty()) return false;
  storeText(record.artist, tag.artist());
  storeText(record.songname, tag.title());
  const TagLib::ID3v2::CommentsFrame* comment = plainComment(tag);
  storeText(record.genre, comment && !comment->text().isEmpty() ? comment->text() : tag.genre());
  const unsigned year = tag.year();
  SongRecord::setField(record.year, year == 0 ? std::string() : std::to_string(year));
  return true;
}

Id3v2Update updateId3v2Tag(int fd, const SongRecord& record, bool save) {
  if (!startsWithId3v2(fd)) return Id3v2Update::NoTag;
  std::optional<OpenTag> t = openTag(fd, save);
  if (!t) return Id3v2Update::Failed;
  TagLib::ID3v2::Tag& tag = *t->tag;
  const unsigned oldSize = tag.header()->completeTagSize();  // before a render changes it
  const TagLib::ID3v2::Version version = tag.header()->majorVersion() >= 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3;
  tag.setTitle(fromStored(record.songnameText()));
  tag.setArtist(fromStored(record.artistText()));
  tag.setYear(yearNumber(record.yearText()));
  setComment(tag, fromStored(record.genreText()));
  chooseEncodings(tag, version);
  const bool fits = !tag.isEmpty() && !tag.header()->footerPresent() && tag.render(version).size() == oldSize;
  if (save && !t->file->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version,
                             TagLib::File::DoNotDuplicate))
    return Id3v2Update::Failed;
  return fits ? Id3v2Update::Fits : Id3v2Update::Grows;
}
