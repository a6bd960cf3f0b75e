// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The body of the playlist fuzz target, shared with the unit test that replays the inputs
// kept under tests/fuzz/playlist. Aborts when a promise of PlaylistFile
// breaks; bad input alone must never crash.
//
// Threads: the database's thread; one call at a time per folder.

#include <cstddef>
#include <cstdint>
#include <string>

class SongDatabase;

// Fills an empty library (loaded, nothing else done) with the few songs the inputs look
// up, and commits it. Once per library.
void fillPlaylistFuzzLibrary(SongDatabase& database);

// Writes the input as folder/list.mxp and folder/list.m3u, reads the paths and the songs
// of each against the library, then saves the paths and reads the saved list again.
void fuzzPlaylistFile(const std::uint8_t* data, std::size_t size, SongDatabase& database, const std::string& folder);
