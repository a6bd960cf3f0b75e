// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The messages of a file that cannot be read or played, from the language pack: the file's
// name and the pack's reason for it (texts 3701-3706), found by opening the file for
// reading (base/ReadCheck.h): not there, not allowed, a folder, a read error, or (the file
// opens) no MP3 sound that can be decoded. The words are the pack's, never the C library's.
//
// Threads: UI thread only. The pack is not kept.
#include <QString>

#include <string>

class LanguagePack;

// The pack's reason for errno `error` of opening a file for reading; 0 (the file opens)
// gives "it holds no MP3 sound that can be decoded".
QString readReasonText(const LanguagePack& pack, int error);

// Text 3700: "<path> cannot be played: <reason>." (the deck's warning).
QString songNotPlayableText(const LanguagePack& pack, const std::string& path);

// Text 3707: "<path> cannot be played: <reason>. Automatic playback passes it over."
QString entryPassedOverText(const LanguagePack& pack, const std::string& path);
