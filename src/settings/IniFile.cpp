// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "settings/IniFile.h"

#include "base/ReplaceFile.h"
#include "base/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// One line of the file as the reader sees it. [begin, end) is the line without its line
// break and without a trailing carriage return.
struct Line {
  enum class Kind { Other, Section, Key };
  Kind kind = Kind::Other;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool hasBreak = false;   // followed by '\n' in the file
  std::string_view name;   // section or key name, blanks removed
  std::string_view value;  // key value, blanks removed
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

Line classify(std::string_view text, std::size_t begin, std::size_t end, bool hasBreak) {
  Line line;
  line.begin = begin;
  line.end = end;
  line.hasBreak = hasBreak;
  const std::string_view body = trim(text.substr(begin, end - begin));
  if (body.empty() || body.front() == ';') return line;
  if (body.front() == '[') {
    const auto close = body.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Kind::Section;
      line.name = trim(body.substr(1, close - 1));
    }
    return line;
  }
  const auto eq = body.find('=');
  if (eq == std::string_view::npos) return line;
  line.name = trim(body.substr(0, eq));
  if (line.name.empty()) return line;
  line.kind = Line::Kind::Key;
  line.value = trim(body.substr(eq + 1));
  return line;
}

std::vector<Line> parse(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto nl = text.find('\n', pos);
    const bool hasBreak = nl != std::string_view::npos;
    const std::size_t stop = hasBreak ? nl : text.size();
    std::size_t end = stop;
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back(classify(text, pos, end, hasBreak));
    pos = hasBreak ? nl + 1 : text.size();
  }
  return lines;
}

// Where a key lives in the parsed file: the first section of that name and the first key
// of that name inside it (see the header on duplicates).
struct Place {
  std::optional<std::size_t> section;  // index of the section line
  std::optional<std::size_t> key;      // index of the key line
  std::size_t lastContent = 0;         // last non-empty line of the section
};

Place locate(const std::vector<Line>& lines, std::string_view text, std::string_view section,
             std::string_view key) {
  // Names in the file are read without the blanks around them, and the writer stores the
  // caller's names the same way, so the caller's names are compared trimmed too: " Mixer"
  // and "Mixer" are one section, and a write is always found again by the next read.
  section = trim(section);
  key = trim(key);
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (!place.section) {
      if (line.kind == Line::Kind::Section && sameName(line.name, section)) {
        place.section = i;
        place.lastContent = i;
      }
      continue;
    }
    if (line.kind == Line::Kind::Section) break;
    if (!trim(text.substr(line.begin, line.end - line.begin)).empty()) place.lastContent = i;
    if (!place.key && line.kind == Line::Kind::Key && sameName(line.name, key)) place.key = i;
  }
  return place;
}

// The whole file, or nothing when it is missing or unreadable.
std::optional<std::string> readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

bool hasBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool writable(std::string_view section, std::string_view key, std::string_view value) {
  if (trim(section).empty() || trim(key).empty()) return false;
  if (hasBreakOrNul(section) || hasBreakOrNul(key) || hasBreakOrNul(value)) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (key.find('=') != std::string_view::npos) return false;
  const auto first = trim(key).front();
  return first != ';' && first != '[';
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Cut to at most `limit` bytes; a valid UTF-8 text is cut before a whole character.
std::string cut(std::string_view s, std::size_t limit) { return std::string(s.substr(0, cutLength(s, limit))); }

std::optional<std::string> readValue(const std::string& path, std::string_view section, std::string_view key) {
  const auto content = readFile(path);
  if (!content) return std::nullopt;
  const auto lines = parse(*content);
  const Place place = locate(lines, *content, section, key);
  if (!place.key) return std::nullopt;
  std::string_view value = unquote(lines[*place.key].value);
  value = value.substr(0, value.find('\0'));
  return std::string(value);
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

const std::string& IniFile::path() const { return path_; }

bool IniFile::isPresent() const {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

int IniFile::readInt(std::string_view section, std::string_view key, int def) const {
  const auto value = readValue(path_, section, key);
  if (!value) return def;
  std::string_view s = trim(*value);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return def;
  long long number = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    number = std::min<long long>(number * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) number = -number;
  return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

std::string IniFile::readText(std::string_view section, std::string_view key, std::string_view def,
                              std::size_t bufferSize) const {
  const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
  const auto value = readValue(path_, section, key);
  return cut(value ? std::string_view(*value) : def, limit);
}

bool IniFile::writeText(std::string_view section, std::string_view key, std::string_view value) {
  if (!writable(section, key, value)) return false;
  // A file that is present but cannot be read or written (read-only) is kept as it is:
  // the rename would otherwise replace a file its owner protected.
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  if (exists && ::access(path_.c_str(), R_OK | W_OK) != 0) return false;
  auto content = readFile(path_);
  if (!content) {
    if (exists) return false;
    content.emplace();
  }
  const auto lines = parse(*content);
  const Place place = locate(lines, *content, section, key);
  std::string text = std::move(*content);
  if (place.key) {
    const Line& line = lines[*place.key];
    const std::string replacement = std::string(line.name) + "=" + std::string(value);
    text.replace(line.begin, line.end - line.begin, replacement);
  } else if (place.section) {
    const Line& after = lines[place.lastContent];
    const std::size_t at = after.hasBreak ? after.end + (text[after.end] == '\r' ? 2 : 1) : text.size();
    std::string insert = (after.hasBreak ? "" : "\n") + std::string(trim(key)) + "=" + std::string(value) + "\n";
    text.insert(at, insert);
  } else {
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (!text.empty()) text += '\n';
    text += "[" + std::string(trim(section)) + "]\n" + std::string(trim(key)) + "=" + std::string(value) + "\n";
  }
  // The temporary is mxl.ini.partial-XXXXXX (ReplaceFile.h), a name the next start
  // recognises as an interrupted write (Leftovers.h) and a user's own copy
  // ("mxl.ini.backup") never has; the file keeps its permission bits.
  return replaceFile(path_, text).ok();
}

bool IniFile::writeInt(std::string_view section, std::string_view key, int value) {
  return writeText(section, key, std::to_string(value));
}
