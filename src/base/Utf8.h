// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// UTF-8 in byte strings: decoding one sequence, encoding one, validity, and cutting to a
// capacity without splitting a character.
//
// Pure functions without state: any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the valid UTF-8 sequence at bytes[i] (i < bytes.size()) with its code point
// in `code`; 0 when invalid, -1 when the bytes end inside an otherwise valid sequence.
int utf8SequenceAt(std::string_view bytes, std::size_t i, char32_t& code);

// Whether bytes are valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// How many of bytes to keep for at most capacity bytes: capacity, shortened so that a
// valid UTF-8 text is not cut inside a sequence (other bytes are cut at capacity).
std::size_t cutLength(std::string_view bytes, std::size_t capacity);

// Appends the UTF-8 bytes of code point c (at most U+10FFFF) to out.
void appendUtf8(std::string& out, char32_t c);
