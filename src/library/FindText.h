// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The find box's text form: what a song's texts and a typed query are compared as.
//
// Folding, character by character of a UTF-8 text:
//  1. ASCII letters become lower case; control characters and U+00A0 become a blank.
//  2. Latin letters with accents lose them and become lower case: "Motörhead" folds to
//     "motorhead", "Beyoncé" to "beyonce", "Ærø" to "aero"; ß becomes "ss", œ "oe",
//     ĳ "ij", þ "th".
//  3. Combining accents (U+0300-U+036F) are dropped, so decomposed texts fold the same.
//  4. Greek and Cyrillic capitals become small letters; typographic quotes become ' and ".
//  5. Every other character is kept as it is. Bytes that are not UTF-8 are kept too.
// The folded text never holds a NUL, a control character or a byte below 0x20.
//
// Pure functions without state: any thread.

#include <string>
#include <string_view>
#include <vector>

// Appends the folded form of utf8 to out.
void appendFolded(std::string_view utf8, std::string& out);
std::string foldedForFind(std::string_view utf8);

// The words of a typed query: its folded text split at blanks, empty words left out. A
// song matches when each word is contained in its artist, song name, genre or year.
std::vector<std::string> findWords(std::string_view typedUtf8);
