// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// What an interrupted write leaves behind, and its removal at the next start.
//
// Every whole-file write of the program goes through a temporary file beside its target,
// renamed over it at the end; a crash, a kill or a power cut between the two leaves the
// temporary file (up to the library's size) and the target as it was. The temporaries
// and the folders they lie in (relative to the working directory):
//
//   mxl.ini.partial-XXXXXX            IniFile (mkstemp: six letters or digits)
//   Playlist/NAME.mxp.partial-XXXXXX  PlaylistFile::write, into the playlist folder (same)
//   Data/NAME.new            AtomicFileSet (the library and its indexes)
//   Data/Backup/NAME.new     AtomicFileSet's backup link
//   Recordings/NAME.cue.new, Recordings/NAME.txt.new   a recording's CUE sheet and tracklist
//   Playlist/History/NAME.m3u.new                      the day's history playlist
//   FOLDER/.mixtrel-tag-XXXXXX   a song copy of the tag editor (base/SongCopy.h), in the
//                                song's own folder; named in Data/SongCopies.lst
//
// removeInterruptedWrites deletes the regular files of these names (never a folder, a
// link's target, or any other file; a song copy only when the journal names it) and leaves the files they would have replaced as
// they are. It must run before anything reads the working directory, and only while this
// process holds the single-instance lock: another running instance may be writing them.
//
// Core (no Qt). Threads: any thread; no shared state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether `name` (a file name without folder) is the temporary file of an interrupted
// write in `folder` ("." for the working directory, "Data", "Data/Backup", "Playlist", "Playlist/History",
// "Recordings").
bool isInterruptedWrite(std::string_view folder, std::string_view name);

// Removes the temporaries of the folders above, inside `workingDirectory`, and the song
// copies the journal names (then the journal); returns the paths removed
// (workingDirectory + "/" + folder + "/" + name, a song copy's as the journal has it), sorted. Folders that are
// missing or unreadable are skipped.
std::vector<std::string> removeInterruptedWrites(const std::string& workingDirectory);
