#pragma once
// Reading the ID3v1 tag (the last 128 bytes of an MP3 file) into a song record.
//
//   tag offset  width  field            record field
//   0           3      "TAG"            (tested, case-sensitive)
//   3           30     title            songname
//   33          30     artist           artist
//   63          30     album            (ignored)
//   93          4      year             year
//   97          30     comment          genre (first 10 bytes)
//   127         1      genre number     (ignored)
//
// A file without an ID3v1 tag gives the texts of its ID3v2 tag instead (Id3v2Tag.h),
// when that tag holds a title or an artist; only then the file-name fallback below.
//
// Writing a tag is SongDatabase::writeTag. Stateless: any thread (the scan worker reads
// tags); each call opens the file, reads and closes it.

#include <string>
#include <string_view>

#include "library/SongRecord.h"

constexpr std::size_t kId3v1Size = 128;

// Fills artist, songname, genre, year and reserved1 of record (normally a blank record)
// from the tag of the file at path. Each tag text is trimmed of trailing blanks from its
// last byte towards the front, stopping at the first byte that is not a blank (a NUL stops
// the trimming too), then taken up to its first NUL; the genre is the first 10 bytes of
// the trimmed comment. A file without a tag, shorter than 128 bytes or that does not open
// gives artist = the file name (after the last '/', extension included, cut to 30 bytes)
// and empty songname, genre and year. Other fields of record are left as they are.
// Returns true when a tag was found. Only a regular file is read (opened without
// blocking, so a FIFO gives the file-name fallback at once).
bool readTag(const std::string& path, SongRecord& record);
// The same from a file the caller opened (fd < 0: the fallback; the descriptor stays
// the caller's): one read of the last 128 bytes, the ID3v2 tag only without an ID3v1 tag.
bool readTagFrom(int fd, std::string_view path, SongRecord& record);

// The same from the 128 bytes of a tag already in memory (tag.size() must be 128 and
// begin with "TAG" for a tag to be found; otherwise the file-name fallback of path).
bool readTagBytes(std::string_view tag, std::string_view path, SongRecord& record);
