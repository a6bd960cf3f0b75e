// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The line format shared by the text resources of a language pack (string table, menus,
// accelerator tables): UTF-8, one entry per line; blank lines and lines whose first
// non-blank character is '#' are skipped. A line is a list of tokens separated by blanks:
// a bare word (no blank, no '"') or a quoted text "..." in which \" \\ \t \n stand for a
// quote, a backslash, a tab and a line break. A line with an unterminated quote or an
// unknown escape is left out as a whole.
// Threads: any; pure functions.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct ResourceToken {
  QString text;
  bool quoted = false;
};

using ResourceLine = QList<ResourceToken>;

// Every readable, non-empty line of `source`, in order.
QList<ResourceLine> readResourceLines(const QByteArray& source);

// `text` as a non-negative decimal number; -1 when it is not one (or above 65535).
int resourceNumber(const QString& text);
