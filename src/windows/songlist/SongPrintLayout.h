// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The arithmetic of a printed song list, without Qt: how many rows fit on a page under
// its header lines, how many pages the list takes, which rows a page holds and which pages
// a chosen page range prints. Lengths are in any one unit (the printer's pixels).
//
// Pages are numbered from 1. Every list takes at least one page (an empty library prints
// its header), and every page holds at least one row, however short the page.
//
// Threads: a value type; any thread.

#include <utility>

struct SongPrintLayout {
  int rowCount = 0;     // rows of the whole list (>= 0)
  int rowsPerPage = 1;  // >= 1

  // The rows that fit below `headerLines` lines of `lineHeight` on a page `pageHeight`
  // high; a line height <= 0 counts as one row per page.
  static SongPrintLayout forPage(double pageHeight, double lineHeight, int headerLines, int rowCount);

  int pageCount() const;
  // The first row of `page` (1..pageCount()), and how many rows it holds (0 outside).
  int firstRow(int page) const;
  int rowsOn(int page) const;

  // The pages a print dialog's range asks for, first and last, inside 1..pageCount():
  // from = to = 0 means every page (QPrinter's "all pages"); a range beyond the last page
  // prints nothing (first > last).
  std::pair<int, int> pagesToPrint(int from, int to) const;
};
