// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The bytes of the library's texts (records, tags, playlists) and the text a user sees.
//
// Stored texts are bytes: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252
// (what the program's earlier files and most ID3v1 tags hold). Typed text is stored as
// Windows-1252 when every character has a byte there, otherwise as UTF-8. Any cut to a
// field's capacity never splits a UTF-8 sequence.
//
// Pure functions without state: any thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Utf8.h"  // isValidUtf8, cutLength

// The text of stored bytes as UTF-8: the bytes themselves when they are valid UTF-8
// (a sequence cut short at the very end, as a field cut by another program leaves it, is
// dropped), otherwise each byte decoded as Windows-1252. An embedded NUL ends the text.
std::string displayUtf8(std::string_view bytes);

// The bytes to store for a UTF-8 text typed by the user, at most capacity bytes:
// Windows-1252 when every character has a byte there and those bytes read back as the
// same text; otherwise UTF-8, cut without splitting a sequence. Invalid UTF-8 input is
// taken as bytes and only cut.
std::string storedBytes(std::string_view utf8, std::size_t capacity);
