// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/help/HelpFile.h"

#include <QFile>
#include <QStringView>

namespace {

// Turns help source text into a title, viewer labels, a contents page and numbered topics, in one
// pass over the lines. parse() drops comment lines, sends lines starting with '@' to
// readDirective() and the others to appendText(). The two share target_, the page now being
// filled, so the order of lines in the source decides where text lands. read() puts file loading
// and a size limit in front of parse().
bool startsWithWord(const QString& line, QLatin1String word) {
  return line.startsWith(word) && (line.size() == word.size() || line.at(word.size()).isSpace());
}

QString restAfter(const QString& line, QLatin1String word) { return line.mid(word.size()).trimmed(); }

// "@label NAME text": one of the viewer's texts.
void readLabel(const QString& rest, HelpLabels& labels) {
  const qsizetype space = rest.indexOf(QLatin1Char(' '));
  // A label without text is ignored and keeps the value it had.
  if (space <= 0) return;
  const QString name = rest.left(space);
  const QString text = rest.mid(space + 1).trimmed();
  if (name == QLatin1String("contents")) labels.contents = text;
  else if (name == QLatin1String("index")) labels.index = text;
  else if (name == QLatin1String("search")) labels.search = text;
  else if (name == QLatin1String("back")) labels.back = text;
  else if (name == QLatin1String("notopic") && text.contains(QLatin1String("%1"))) labels.noTopic = text;
}

}  // namespace

void HelpFile::appendText(const QString& line) {
  // Text before the first page, or after a refused topic, matches neither branch and is dropped.
  if (target_ == kContents) contents_ += line + QLatin1Char('\n');
  else if (target_ >= 0) topics_[target_].body += line + QLatin1Char('\n');
}

// Directives start with '@'; @contents and @topic choose where following lines go.
void HelpFile::readDirective(const QString& line) {
  if (startsWithWord(line, QLatin1String("@title"))) {
    title_ = restAfter(line, QLatin1String("@title"));
  } else if (startsWithWord(line, QLatin1String("@contents"))) {
    target_ = kContents;
  } else if (startsWithWord(line, QLatin1String("@label"))) {
    readLabel(restAfter(line, QLatin1String("@label")), labels_);
  } else if (startsWithWord(line, QLatin1String("@keywords"))) {
    // Keywords belong to the topic being filled; several @keywords lines add up.
    if (target_ < 0) return;
    for (const QString& keyword : restAfter(line, QLatin1String("@keywords")).split(QLatin1Char(';'))) {
      if (!keyword.trimmed().isEmpty()) topics_[target_].keywords << keyword.trimmed();
    }
  } else if (startsWithWord(line, QLatin1String("@topic"))) {
    const QString rest = restAfter(line, QLatin1String("@topic"));
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    bool ok = false;
    // "@topic 20 Deck window" gives context 20 and the title "Deck window"; "@topic 20" alone
    // gives an empty title.
    const int context = rest.left(space < 0 ? rest.size() : space).toInt(&ok);
    // topic() searches the topics read so far, so the first one with a given number wins.
    if (!ok || context <= 0 || topic(context) != nullptr) {
      target_ = kNoTarget;  // an unreadable or repeated topic is left out with its text
      return;
    }
    topics_.append({context, space < 0 ? QString() : rest.mid(space + 1).trimmed(), {}, {}});
    target_ = static_cast<int>(topics_.size() - 1);
  } else {
    appendText(line);  // not a directive we know: keep it as text
  }
}

HelpFile HelpFile::parse(const QByteArray& source) {
  HelpFile file;
  file.valid_ = true;
  const QString text = QString::fromUtf8(source);
  for (QStringView view : QStringView(text).split(QLatin1Char('\n'))) {
    QString line = view.toString();
    // Splitting at '\n' leaves the '\r' of CRLF line ends behind.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('@'))) {
      file.readDirective(line);
      continue;
    }
    file.appendText(line);
  }
  return file;
}

HelpFile HelpFile::read(const QString& path) {
  QFile file(path);
  // The size is checked before readAll(), so an oversized file is never loaded; only parse() sets
  // valid_.
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) return {};
  return parse(file.readAll());
}

// The pointer leads into topics_, so it must not outlive this object or a change to its topics.
const HelpTopic* HelpFile::topic(int context) const {
  for (const HelpTopic& entry : topics_)
    if (entry.context == context) return &entry;
  return nullptr;
}
