// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "library/FindText.h"

#include "base/Utf8.h"

namespace {

// U+00C0 .. U+00FF without accents; '#' is a character kept as it is (× ÷), upper case
// letters lead to two-letter forms below.
constexpr std::string_view kLatin1 =
    "aaaaaaAceeeeiiiidnooooo#ouuuuyTSaaaaaaAceeeeiiiidnooooo#ouuuuyTy";
// U+0100 .. U+017F; 'J' is "ij", 'O' is "oe".
constexpr std::string_view kLatinA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiJJjjkkkllllllllllnnnnnnnnnooooooOOrrrrrrssssss"
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kLatin1.size() == 0x40);
static_assert(kLatinA.size() == 0x80);

// The Latin letter's plain form, appended; false when the character has none.
bool appendPlainLatin(char32_t c, std::string& out) {
  char plain = 0;
  if (c >= 0xC0 && c <= 0xFF) plain = kLatin1[c - 0xC0];
  else if (c >= 0x100 && c <= 0x17F) plain = kLatinA[c - 0x100];
  else return false;
  switch (plain) {
    case '#': return false;
    case 'A': out += "ae"; break;
    case 'T': out += "th"; break;
    case 'S': out += "ss"; break;
    case 'J': out += "ij"; break;
    case 'O': out += "oe"; break;
    default: out += plain;
  }
  return true;
}

// Greek and Cyrillic capitals to small letters; quotes to ASCII; else the character.
char32_t smallOther(char32_t c) {
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c == 0x2018 || c == 0x2019) return U'\'';
  if (c == 0x201C || c == 0x201D) return U'"';
  return c;
}

void appendFoldedAscii(unsigned char b, std::string& out) {
  if (b < 0x20 || b == 0x7F) out += ' ';
  else if (b >= 'A' && b <= 'Z') out += static_cast<char>(b + 0x20);
  else out += static_cast<char>(b);
}

}  // namespace

void appendFolded(std::string_view utf8, std::string& out) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      appendFoldedAscii(b, out);
      ++i;
      continue;
    }
    char32_t c = 0;
    const int length = utf8SequenceAt(utf8, i, c);
    if (length <= 0) {  // not UTF-8: the byte as it is
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
    if (c >= 0x300 && c <= 0x36F) continue;
    if (c == 0xA0) {
      out += ' ';
      continue;
    }
    if (!appendPlainLatin(c, out)) appendUtf8(out, smallOther(c));
  }
}

std::string foldedForFind(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  appendFolded(utf8, out);
  return out;
}

std::vector<std::string> findWords(std::string_view typedUtf8) {
  const std::string folded = foldedForFind(typedUtf8);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < folded.size()) {
    std::size_t end = folded.find(' ', start);
    if (end == std::string::npos) end = folded.size();
    if (end > start) words.emplace_back(folded, start, end - start);
    start = end + 1;
  }
  return words;
}
