// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "LibraryFuzzBodies.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../common/FuzzSupport.h"
#include "library/Tags.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/TextCodec.h"
#include "library/TextOrder.h"

namespace {

// The default argument is evaluated at each call, so an abort names the line of the check that
// failed, not this one.
void check(bool ok, int line = __builtin_LINE()) { fuzz::check(ok, "library invariant", "LibraryFuzzBodies.cpp", line); }

// The input in pieces: the first bytes give the sizes of the four index files (two bytes
// each, scaled to whole and partial entries), the rest is Data.sdb.
using fuzz::Pieces;

// Truncation matters because the same paths are written again for later inputs. The stream closes
// on return, so the bytes can be read back straight away.
void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The size test, the range test and the seen flags together prove that the index holds each record
// number exactly once. Neighbouring entries may have equal texts; only a text that sorts before
// its predecessor fails.
template <class Index>
void checkIndex(const Index& index, int count) {
  check(index.size() == static_cast<std::size_t>(count));
  std::vector<bool> seen(index.size(), false);
  for (std::size_t p = 0; p < index.size(); ++p) {
    const int n = index.entries()[p].recordNumber;
    // The range tests come first because the number then subscripts the flags.
    check(n >= 0 && n < count && !seen[static_cast<std::size_t>(n)]);
    seen[static_cast<std::size_t>(n)] = true;
    if (p > 0)
      check(!textLess(std::string_view(index.entries()[p].text, Index::width),
                      std::string_view(index.entries()[p - 1].text, Index::width)));
  }
}

void walk(SongDatabase& db, LibraryView& view, std::string_view key) {
  const int count = db.count();
  checkIndex(db.artistIndex(), count);
  checkIndex(db.songnameIndex(), count);
  checkIndex(db.genreIndex(), count);
  checkIndex(db.yearIndex(), count);
  for (const char* sortKey : {"Artist", "Songname", "Genre", "Year", "Path", "None"}) {
    view.setSortKey(sortKey);
    // Starts one before the first position and ends one past the last. In an empty library p is
    // still -1 and 0, and 0 is the only answer accepted, so record(0) is read even with no songs.
    for (int p = -1; p <= count; ++p) {
      const int n = view.recordNumberAt(p);
      check(n >= 0 && (n < count || n == 0));
      (void)displayUtf8(db.record(n).artistText());
    }
  }
  for (int p = 0; p < count; ++p) {
    const SongRecord& r = db.record(p);
    // The last byte of each text field has to be NUL whatever Data.sdb held.
    check(r.artist[30] == '\0' && r.songname[30] == '\0' && r.genre[10] == '\0' && r.year[4] == '\0' &&
          r.path[259] == '\0');
    check(db.containsPath(r.pathText()));
  }
  view.findArtist(key);
  view.findSongname(key);
  view.findGenre(key);
  view.findYear(key);
  view.selectByPath(key);
  check(db.containsPath(key) == (db.findPath(key) >= 0));
  // A hit must be the first position not before the key and equal to it apart from letter case; a
  // miss is not checked further.
  const int sameInOrder = db.findPathIgnoringCase(key);
  check(sameInOrder < 0 || (sameInOrder == db.firstPathNotBefore(key) &&
                            textCompare(fieldView(db.record(sameInOrder).path), key) == 0));
  const SongRecord current = view.copyCurrent();
  if (view.current() >= 0 && view.current() < count) check(db.updateRecord(view.current(), current));
  // Tries the last record and one past it; with no records these are -1 and 0.
  db.setCuePosition(count - 1, 100);
  db.setCuePosition(count, 100);
}

}  // namespace

// The input holds 12 bytes of search key, four sizes, the index files and then Data.sdb. A short
// input leaves the later pieces empty.
void fuzzLoadLibrary(const std::uint8_t* data, std::size_t size, const std::string& folder) {
  Pieces in{std::string_view(reinterpret_cast<const char*>(data), size)};
  const std::string key(in.take(12));
  // Braces evaluate from left to right, so the sizes follow the order of the names. Bytes 01 02
  // give 258.
  const std::size_t sizes[4] = {in.number(2), in.number(2), in.number(2), in.number(2)};
  const char* names[4] = {"a.sdx", "s.sdx", "g.sdx", "y.sdx"};
  for (int i = 0; i < 4; ++i) {
    const std::string path = folder + "/" + names[i];
    // This size stands for a missing file. The file is removed because one from an earlier input
    // may still be in the folder.
    if (sizes[i] == 0xFFFF) {
      std::remove(path.c_str());
    } else {
      writeFile(path, in.take(sizes[i]));
    }
  }
  writeFile(folder + "/Data.sdb", in.rest);

  SongDatabase db(folder);
  LibraryView view(db);
  if (db.load() == SongDatabase::LoadResult::IndexesMissing) {
    db.fillIndexes();  // a rebuild without the file writes
    db.sortIndexes();
  }
  walk(db, view, key);
}

void fuzzReadTag(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view tag = input.substr(0, kId3v1Size);
  // The tag is never longer than the input, so a short input gives an empty path instead of an
  // exception.
  const std::string_view path = input.substr(tag.size());
  SongRecord record{};
  readTagBytes(tag, path, record);
  for (const std::string_view text : {record.artistText(), record.songnameText(), record.genreText(), record.yearText()}) {
    const std::string shown = displayUtf8(text);
    check(isValidUtf8(shown));
    const std::string stored = storedBytes(shown, 30);
    check(stored.size() <= 30);
    // Storing may cut the text at 30 bytes, so what reads back need only be a prefix of what was
    // shown.
    check(displayUtf8(stored) == shown.substr(0, displayUtf8(stored).size()));
  }
  check(record.artist[30] == '\0' && record.genre[10] == '\0' && record.year[4] == '\0');
  const std::string stored = storedBytes(input, 30);
  check(stored.size() <= 30);
  // The same bytes as a song file: an input that starts like an ID3v2 tag is read by the
  // frame walk too; an edit of its artist, undone, gives back every byte.
  const char* tmp = std::getenv("TMPDIR");
  // The process number keeps fuzzers running side by side off each other's file.
  const std::string song = std::string(tmp ? tmp : "/tmp") + "/mixtrel-fuzz-tag-" + std::to_string(::getpid()) + ".mp3";
  writeFile(song, input);
  SongRecord fromFile{};
  readTag(song, fromFile);
  check(fromFile.artist[30] == '\0' && fromFile.songname[30] == '\0' && fromFile.genre[10] == '\0' &&
        fromFile.year[4] == '\0');
  check(fromFile.yearText().size() <= 4);
  writeFile(song, input);
  SongRecord edit{};
  SongRecord::setField(edit.path, song);
  SongRecord::setField(edit.artist, "Fuzzed artist");
  TagWriteOptions options;
  options.fields = kTagArtist;
  const TagWriteResult written = writeTag(edit, options);
  // A refused write is accepted; only a successful one has to be undone to the exact input.
  if (written) {
    check(static_cast<bool>(undoTagWrite(song, written.undo, options)));
    std::ifstream back(song, std::ios::binary);
    check(std::string(std::istreambuf_iterator<char>(back), {}) == input);
  }
  std::remove(song.c_str());
}
