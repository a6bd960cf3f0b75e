// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/help/HelpHtml.h"

#include "ui/help/HelpFile.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Builds each page as one HTML string for a rich-text view. The page functions put an escaped
// title before bodyHtml(), which feeds the body line by line to a BodyWriter. The writer tracks
// the one block now open and passes each line's text through inlineHtml(), which escapes, marks
// bold and leaves links to linkTopics(). topicHref() and contextOfHref() share this scheme, so an
// anchor written here can be turned back into its context number.
const QLatin1String kTopicScheme("topic:");

// [[60]] or [[60|text]] in escaped text: a link to topic 60.
QString linkTopics(const QString& escaped, const HelpFile& file) {
  // At most five digits, so toInt() below cannot overflow; [[123456]] does not match and stays as
  // plain text.
  static const QRegularExpression link(QStringLiteral(R"(\[\[(\d{1,5})(?:\|([^\]]*))?\]\])"));
  QString out;
  // End of the text already copied. In "see [[60]] now" the match spans 4 to 10: "see " is copied,
  // the link added, and " now" follows after the loop.
  qsizetype last = 0;
  for (auto it = link.globalMatch(escaped); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += escaped.mid(last, match.capturedStart() - last);
    const int context = match.captured(1).toInt();
    QString text = match.captured(2);
    // True for both [[60]] and [[60|]]. A title comes raw from the file and is escaped here, while
    // text given in the link was escaped with its line. An unknown topic shows its number.
    if (text.isEmpty()) {
      const HelpTopic* target = file.topic(context);
      text = target != nullptr ? target->title.toHtmlEscaped() : match.captured(1);
    }
    out += QStringLiteral("<a href=\"%1\">%2</a>").arg(topicHref(context), text);
    last = match.capturedEnd();
  }
  return out + escaped.mid(last);
}

// Escapes the line, then **bold** and topic links.
QString inlineHtml(const QString& text, const HelpFile& file) {
  static const QRegularExpression bold(QStringLiteral(R"(\*\*([^*]+)\*\*)"));
  QString escaped = text.toHtmlEscaped();
  // Must follow the escaping, or the <b> tags would be escaped too: "**a<b**" becomes
  // "<b>a&lt;b</b>".
  escaped.replace(bold, QStringLiteral("<b>\\1</b>"));
  return linkTopics(escaped, file);
}

// Builds the blocks of a body: paragraphs, lists, tables and headings.
class BodyWriter {
 public:
  explicit BodyWriter(const HelpFile& file) : file_(file) {}

  void line(const QString& raw) {
    const QString text = raw.trimmed();
    // A blank line ends the block, so list items on both sides of it form two lists.
    if (text.isEmpty()) return close();
    if (text.startsWith(QLatin1String("== "))) {
      close();
      html_ += QStringLiteral("<h3>%1</h3>").arg(inlineHtml(text.mid(3), file_));
    } else if (text.startsWith(QLatin1String("- "))) {
      open(Block::List);
      html_ += QStringLiteral("<li>%1</li>").arg(inlineHtml(text.mid(2), file_));
    } else if (text.startsWith(QLatin1Char('|'))) {
      open(Block::Table);
      row(text);
    } else {
      open(Block::Paragraph);
      // The space keeps the last word of this line apart from the first of the next, as both share
      // one <p>.
      html_ += inlineHtml(text, file_) + QLatin1Char(' ');
    }
  }

  QString finish() {
    close();
    return html_;
  }

 private:
  enum class Block { None, Paragraph, List, Table };

  void row(const QString& text) {
    QStringList cells = text.split(QLatin1Char('|'));
    // "| a | b |" splits into "", " a ", " b ", "": the empty ends go, two cells remain.
    cells.removeFirst();
    if (!cells.isEmpty() && cells.last().trimmed().isEmpty()) cells.removeLast();
    html_ += QStringLiteral("<tr>");
    for (const QString& cell : cells)
      html_ += QStringLiteral("<td>%1</td>").arg(inlineHtml(cell.trimmed(), file_));
    html_ += QStringLiteral("</tr>");
  }

  void open(Block block) {
    // Neighbouring lines of one kind share a block; another kind closes the old one first.
    if (block_ == block) return;
    close();
    block_ = block;
    if (block == Block::Paragraph) html_ += QStringLiteral("<p>");
    if (block == Block::List) html_ += QStringLiteral("<ul>");
    if (block == Block::Table) html_ += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">");
  }

  void close() {
    if (block_ == Block::Paragraph) html_ += QStringLiteral("</p>");
    if (block_ == Block::List) html_ += QStringLiteral("</ul>");
    if (block_ == Block::Table) html_ += QStringLiteral("</table>");
    block_ = Block::None;
  }

  const HelpFile& file_;
  QString html_;
  Block block_ = Block::None;
};

QString bodyHtml(const HelpFile& file, const QString& body) {
  BodyWriter writer(file);
  for (const QString& line : body.split(QLatin1Char('\n'))) writer.line(line);
  return writer.finish();
}

}  // namespace

QString topicHref(int context) { return kTopicScheme + QString::number(context); }

int contextOfHref(const QString& href) {
  if (!href.startsWith(kTopicScheme)) return -1;
  bool ok = false;
  const int context = href.mid(kTopicScheme.size()).toInt(&ok);
  return ok ? context : -1;
}

QString topicHtml(const HelpFile& file, const HelpTopic& topic) {
  return QStringLiteral("<h2>%1</h2>").arg(topic.title.toHtmlEscaped()) + bodyHtml(file, topic.body);
}

QString contentsHtml(const HelpFile& file) {
  QString html = QStringLiteral("<h2>%1</h2>").arg(file.title().toHtmlEscaped()) +
                 bodyHtml(file, file.contentsBody()) + QStringLiteral("<ul>");
  for (const HelpTopic& topic : file.topics())
    html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(topicHref(topic.context), topic.title.toHtmlEscaped());
  return html + QStringLiteral("</ul>");
}

QString messageHtml(const QString& message) { return QStringLiteral("<p>%1</p>").arg(message.toHtmlEscaped()); }
