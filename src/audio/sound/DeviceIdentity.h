// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Device identities: the braced 38-character text of a name-based UUID (version 5,
// SHA-1) of the backend's device name, in upper-case hexadecimal, e.g.
// "{0F3C2A51-9B1E-5D4C-8A77-1E2D3C4B5A69}". Stable across starts and short enough for
// the 48-character values of mxl.ini however long the name is.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

std::string deviceIdentity(std::string_view deviceName);
// True when `text` is a braced 38-character GUID text (case-insensitive hex).
bool isGuidText(std::string_view text);
// Equal identities regardless of case.
bool sameIdentity(std::string_view a, std::string_view b);
