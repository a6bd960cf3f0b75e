// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The four columns shared by the song list and the tag editor's list: header text id of
// the language pack, width in pixels, the record field shown, the sort key of the column
// and the capacity of the field's text.

#include <array>
#include <string_view>

#include "analysis/AnalysisColumns.h"
#include "library/SongRecord.h"
#include "ui/CommandIds.h"
#include "ui/TextIds.h"

struct SongColumn {
  int headerText;                                  // language pack string id
  int width;                                       // pixels
  std::string_view (SongRecord::*text)() const;    // the field shown
  std::string_view sortKey;                        // the order of the column's search box
  std::size_t capacity;                            // bytes the field holds (as stored)
  void (*store)(SongRecord&, std::string_view);    // writes bytes into the field, cut
};

inline constexpr std::array<SongColumn, 4> kSongColumns = {{
    {text::songlist::kArtistHeader, 180, &SongRecord::artistText, "Artist", 30,
     [](SongRecord& r, std::string_view text) { SongRecord::setField(r.artist, text); }},
    {text::songlist::kSongHeader, 181, &SongRecord::songnameText, "Songname", 30,
     [](SongRecord& r, std::string_view text) { SongRecord::setField(r.songname, text); }},
    {text::songlist::kGenreHeader, 72, &SongRecord::genreText, "Genre", 10,
     [](SongRecord& r, std::string_view text) { SongRecord::setField(r.genre, text); }},
    {text::songlist::kYearHeader, 36, &SongRecord::yearText, "Year", 4,
     [](SongRecord& r, std::string_view text) { SongRecord::setField(r.year, text); }},
}};

// The song list's columns of the analysis store, after the four above (the tag editor and
// the printer show only those): header text id, width in pixels, the value shown, the
// view's sort key while the list is ordered by the column, the View menu's command that
// shows it, its key in mxl.ini's [SongList] (SongColumnSettings.h).
struct AnalysisSongColumn {
  int headerText;
  int width;
  AnalysisColumn value;
  std::string_view sortKey;
  int command;
};

inline constexpr std::array<AnalysisSongColumn, 3> kAnalysisSongColumns = {{
    {text::songcolumns::kLengthHeader, 48, AnalysisColumn::Length, "Length", command::kLengthColumn},
    {text::songcolumns::kLoudnessHeader, 76, AnalysisColumn::Loudness, "Loudness", command::kLoudnessColumn},
    {text::songcolumns::kBpmHeader, 48, AnalysisColumn::Bpm, "BPM", command::kBpmColumn},
}};

// The capacity in characters of the buffer a header text is read into.
inline constexpr int kHeaderTextCapacity = 260;
