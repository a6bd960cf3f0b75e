// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A help file in the program's text form (see help/README.md): a title, a contents page,
// labels for the viewer, and topics by context number, each with a title, keywords and
// a body in a small markup (paragraphs, "- " list items, "== " headings, "| a | b |"
// table rows, [[60]] or [[60|text]] links to other topics).
// Threads: any thread; plain value type.
// Failure: read() of a missing or unreadable file gives a file with isValid() false;
// lines it cannot read are kept as body text, so a damaged file still shows.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct HelpTopic {
  int context = 0;
  QString title;
  QStringList keywords;
  QString body;  // markup, see above
};

// The viewer's own texts, given by the help file so they are in its language.
struct HelpLabels {
  QString contents = QStringLiteral("Contents");
  QString index = QStringLiteral("Index");
  QString search = QStringLiteral("Search:");
  QString back = QStringLiteral("Back");
  QString noTopic = QStringLiteral("There is no help topic %1 in this help file.");
};

class HelpFile {
 public:
  // Files larger than this are not help files of ours and are refused.
  static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

  static HelpFile parse(const QByteArray& source);
  // Reads the file at `path`; isValid() is false when it cannot be read.
  static HelpFile read(const QString& path);

  bool isValid() const { return valid_; }
  const QString& title() const { return title_; }
  const QString& contentsBody() const { return contents_; }
  const HelpLabels& labels() const { return labels_; }
  const QList<HelpTopic>& topics() const { return topics_; }
  // The topic of `context`; nullptr when the file has none.
  const HelpTopic* topic(int context) const;

 private:
  static constexpr int kNoTarget = -2;
  static constexpr int kContents = -1;
  void readDirective(const QString& line);
  void appendText(const QString& line);
  int target_ = kNoTarget;  // where body lines go: nowhere, the contents, or topic index
  bool valid_ = false;
  QString title_;
  QString contents_;
  HelpLabels labels_;
  QList<HelpTopic> topics_;
};
