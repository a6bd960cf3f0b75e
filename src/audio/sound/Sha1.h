// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// SHA-1 of a byte string (FIPS 180-1), for the name-based device identities.
// Pure function; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

std::array<std::uint8_t, 20> sha1(std::string_view bytes);
