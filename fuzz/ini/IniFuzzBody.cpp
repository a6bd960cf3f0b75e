// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "IniFuzzBody.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/IniFile.h"
#include "../common/FuzzSupport.h"

namespace {

void check(bool ok, int line = __builtin_LINE()) { fuzz::check(ok, "mxl.ini promise", "IniFuzzBody.cpp", line); }

using fuzz::Pieces;

struct Key {
  std::string section;
  std::string key;
};

// Keys the program itself reads and writes.
const Key kProgramKeys[] = {
    {"MainWnd", "Language"}, {"MainWnd", "Left"}, {"Mixer", "Fadetime"}, {"Mixer", "Visible"},
    {"Devices", "Count"},    {"Player", "Count"}, {"Player1", "Left"},
};

constexpr std::string_view kAbsentA = "\x01" "absent";
constexpr std::string_view kAbsentB = "\x02" "absent";
constexpr std::size_t kWholeValue = 1 << 20;

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What a read gives for a value that was written: blanks around it and one pair of
// enclosing quotes removed.
std::string_view asRead(std::string_view value) {
  value = trim(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// What readInt promises for a value: blanks, an optional sign, then the leading digits,
// clamped to the int range; nothing when there are no leading digits.
std::optional<int> leadingNumber(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  const std::string_view digits = s.substr(0, s.find_first_not_of("0123456789"));
  if (digits.empty()) return std::nullopt;
  long long n = 0;
  for (const char c : digits) n = std::min(n * 10 + (c - '0'), 1LL << 32);
  return static_cast<int>(std::clamp(negative ? -n : n, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

// The key's whole value, or kAbsentA when the key is missing.
std::string valueOf(const IniFile& ini, const Key& k) {
  const std::string a = ini.readText(k.section, k.key, kAbsentA, kWholeValue);
  const std::string b = ini.readText(k.section, k.key, kAbsentB, kWholeValue);
  const bool absent = a == kAbsentA && b == kAbsentB;
  check(absent || a == b);
  return absent ? std::string(kAbsentA) : a;
}

// Every read of a key agrees with the others: the default only when the key is missing,
// each buffer size a prefix of the whole value, no NUL in a value.
void checkReads(const IniFile& ini, const Key& k, std::size_t bufferSize) {
  const std::string whole = valueOf(ini, k);
  const bool absent = whole == kAbsentA;
  if (!absent) check(whole.find('\0') == std::string::npos);
  if (whole.find('\r') == std::string::npos) {  // whether a CR counts as a blank is left open
    const std::optional<int> number = absent ? std::nullopt : leadingNumber(whole);
    check(ini.readInt(k.section, k.key, 7) == number.value_or(7));
    check(ini.readInt(k.section, k.key, -7) == number.value_or(-7));
  }
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}, bufferSize}) {
    const std::string cut = ini.readText(k.section, k.key, kAbsentA, size);
    check(cut.size() <= (size == 0 ? 0 : size - 1));
    check(whole.compare(0, cut.size(), cut) == 0);
  }
}

// After a write of `written`, every other key reads as before.
void checkOthersKept(const IniFile& ini, const Key& written, const std::vector<std::string>& before) {
  for (std::size_t i = 0; i < std::size(kProgramKeys); ++i) {
    const Key& k = kProgramKeys[i];
    if (sameName(k.section, trim(written.section)) && sameName(k.key, trim(written.key))) continue;
    check(valueOf(ini, k) == before[i]);
  }
}

void checkWrite(IniFile& ini, const Key& k, std::string_view value) {
  std::vector<std::string> before;
  for (const Key& p : kProgramKeys) before.push_back(valueOf(ini, p));
  const std::string fileBefore = readFile(ini.path());
  if (!ini.writeText(k.section, k.key, value)) {
    check(readFile(ini.path()) == fileBefore);  // a refused write leaves the file as it was
    return;
  }
  check(ini.readText(k.section, k.key, kAbsentA, kWholeValue) == asRead(value));
  checkOthersKept(ini, k, before);
  // Writing the same value again changes nothing.
  const std::string fileAfter = readFile(ini.path());
  check(ini.writeText(k.section, k.key, value));
  check(readFile(ini.path()) == fileAfter);
}

void checkWriteInt(IniFile& ini, const Key& k, int value) {
  if (ini.writeInt(k.section, k.key, value)) check(ini.readInt(k.section, k.key, value ^ 1) == value);
}

}  // namespace

void fuzzIniFile(const std::uint8_t* data, std::size_t size, const std::string& folder) {
  Pieces in{std::string_view(reinterpret_cast<const char*>(data), size)};
  const std::size_t lengths[3] = {in.number(1) & 0x3F, in.number(1) & 0x3F, in.number(1) & 0x3F};
  Key own;
  own.section = in.take(lengths[0]);
  own.key = in.take(lengths[1]);
  const std::string value(in.take(lengths[2]));
  const std::size_t bufferSize = in.number(1);
  const int number = static_cast<int>(in.number(4));

  const std::string path = folder + "/mxl.ini";
  writeFile(path, in.rest);
  IniFile ini(path);
  check(ini.isPresent());
  for (const Key& k : kProgramKeys) checkReads(ini, k, bufferSize);
  checkReads(ini, own, bufferSize);

  checkWrite(ini, own, value);
  checkWrite(ini, Key{"Mixer", own.key}, value);
  checkWriteInt(ini, own, number);
  checkReads(ini, own, bufferSize);
}
