// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/scan/Mp3Name.h"

#include "library/TextOrder.h"

bool hasMp3Extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot);
  // Only the two characters after the dot are folded: ".mP3" and ".Mp3" match, the digit
  // must be a 3 and nothing may follow it.
  if (ext.size() != 4) return false;
  return ext[0] == '.' && foldAscii(static_cast<unsigned char>(ext[1])) == 'M' &&
         foldAscii(static_cast<unsigned char>(ext[2])) == 'P' && ext[3] == '3';
}
