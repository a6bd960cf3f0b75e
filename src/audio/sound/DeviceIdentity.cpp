// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/DeviceIdentity.h"

#include <cctype>

#include "audio/sound/Sha1.h"

namespace {
// The namespace of Mixtrel's sound-device names (a fixed random UUID).
constexpr std::uint8_t kNamespace[16] = {0x5b, 0x1e, 0x7c, 0x42, 0x93, 0xd0, 0x4f, 0x6a,
                                         0xa1, 0x38, 0x2c, 0x9e, 0x64, 0x0b, 0xf7, 0x15};
}  // namespace

std::string deviceIdentity(std::string_view deviceName) {
  // The hash covers the 16 namespace bytes, then the name. Changing either part or their order
  // would give every device another identity.
  std::string input(reinterpret_cast<const char*>(kNamespace), sizeof kNamespace);
  input.append(deviceName);
  // SHA-1 gives 20 bytes; the text below uses the first 16.
  auto d = sha1(input);
  // Only the high four bits of byte 6 and the top two of byte 8 are overwritten: 0xE7 becomes 0x57
  // in byte 6 and 0xA7 in byte 8.
  d[6] = static_cast<std::uint8_t>((d[6] & 0x0f) | 0x50);   // version 5
  d[8] = static_cast<std::uint8_t>((d[8] & 0x3f) | 0x80);   // RFC 4122 variant
  static const char* hex = "0123456789ABCDEF";
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    // Gives groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[d[i] >> 4];
    text += hex[d[i] & 15];
  }
  text += '}';
  return text;
}

bool isGuidText(std::string_view t) {
  // The size is tested first, so front() and back() never see an empty text.
  if (t.size() != 38 || t.front() != '{' || t.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  return true;
}

bool sameIdentity(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
