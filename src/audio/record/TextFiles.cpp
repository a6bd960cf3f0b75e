// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/record/TextFiles.h"

#include <fstream>
#include <sstream>

#include "base/FileWrite.h"
#include "library/AtomicFileSet.h"

// Replaces a small text file through a staged set in the target's own folder, reads one back whole
// as bytes, and blanks control characters so a text fits one line.
bool replaceTextFile(const std::string& path, const std::string& text) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  AtomicFileSet set(containingFolder(path));
  return set.stage(name, {text}) && set.publish("");
}

std::optional<std::string> readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string singleLine(std::string_view text) {
  std::string out(text);
  // The cast keeps UTF-8 bytes of 0x80 and above, negative in a signed char, from comparing below
  // 0x20.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}
