// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/LanguageSetting.h"

#include "settings/IniFile.h"

// Passes one "MainWnd" key through to the IniFile; reads cut the value to 259 bytes, while writes
// hand it on uncut.
LanguageSetting::LanguageSetting(IniFile& ini) : ini_(ini) {}

std::string LanguageSetting::read() const { return ini_.readText("MainWnd", "Language", kDefaultPack, kBuffer); }

bool LanguageSetting::write(std::string_view packFile) { return ini_.writeText("MainWnd", "Language", packFile); }
