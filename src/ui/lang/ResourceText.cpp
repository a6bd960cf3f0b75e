// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/ResourceText.h"

#include <QStringView>

#include <optional>

namespace {

// Turns a resource text into lines of tokens: readResourceLines splits and trims the lines and
// hands them to tokenize, which calls readQuoted at an opening quote, which calls unescape after a
// backslash. A nullopt from a helper travels up and drops the whole line, so a returned line has
// at least one token. resourceNumber stands apart and converts the text of one token.
std::optional<QChar> unescape(QChar c) {
  switch (c.unicode()) {
    case '"': return QChar('"');
    case '\\': return QChar('\\');
    case 't': return QChar('\t');
    case 'n': return QChar('\n');
    default: return std::nullopt;
  }
}

// Reads the quoted text that starts after the opening quote at `pos`; moves pos past
// the closing quote. nullopt when the text is unterminated or has a bad escape.
std::optional<QString> readQuoted(QStringView line, qsizetype& pos) {
  QString text;
  while (pos < line.size()) {
    const QChar c = line[pos++];
    if (c == QLatin1Char('"')) return text;
    if (c != QLatin1Char('\\')) {
      text += c;
      continue;
    }
    if (pos >= line.size()) return std::nullopt;
    const auto escaped = unescape(line[pos++]);
    if (!escaped) return std::nullopt;
    text += *escaped;
  }
  return std::nullopt;
}

std::optional<ResourceLine> tokenize(QStringView line) {
  ResourceLine tokens;
  qsizetype pos = 0;
  while (pos < line.size()) {
    if (line[pos].isSpace()) {
      ++pos;
      continue;
    }
    if (line[pos] == QLatin1Char('"')) {
      ++pos;
      auto text = readQuoted(line, pos);
      if (!text) return std::nullopt;
      tokens.append({*text, true});
      continue;
    }
    // A quote ends a bare word even without a blank: ab"c" gives the bare token ab and the quoted
    // token c.
    const qsizetype start = pos;
    while (pos < line.size() && !line[pos].isSpace() && line[pos] != QLatin1Char('"')) ++pos;
    tokens.append({line.mid(start, pos - start).toString(), false});
  }
  return tokens;
}

}  // namespace

QList<ResourceLine> readResourceLines(const QByteArray& source) {
  QList<ResourceLine> lines;
  const QString text = QString::fromUtf8(source);
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    // Trimming also removes the carriage return of a CRLF line end.
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    if (auto tokens = tokenize(trimmed); tokens && !tokens->isEmpty()) lines.append(*tokens);
  }
  return lines;
}

int resourceNumber(const QString& text) {
  // Five digits keep value at 99999 or less, so the sum below cannot overflow; "00042" gives 42
  // and "65536" fails the final range check.
  if (text.isEmpty() || text.size() > 5) return -1;
  int value = 0;
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    value = value * 10 + (c.unicode() - '0');
  }
  return value <= 65535 ? value : -1;
}
