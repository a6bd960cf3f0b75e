// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/songlist/SongPrintLayout.h"

#include <algorithm>
#include <cmath>

// Turns page and line heights into whole rows per page, then derives page count, row spans and
// print range from that by integer arithmetic, which relies on rowsPerPage being at least 1.
SongPrintLayout SongPrintLayout::forPage(double pageHeight, double lineHeight, int headerLines, int rowCount) {
  SongPrintLayout layout;
  layout.rowCount = std::max(0, rowCount);
  if (lineHeight > 0) {
    const double rows = std::floor(pageHeight / lineHeight) - std::max(0, headerLines);
    layout.rowsPerPage = rows >= 1 ? static_cast<int>(std::min(rows, 1e9)) : 1;
  }
  return layout;
}

int SongPrintLayout::pageCount() const {
  // Adding rowsPerPage - 1 rounds up: 101 rows at 50 per page give 150 / 50 = 3 pages.
  return std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);
}

int SongPrintLayout::firstRow(int page) const {
  return std::clamp(page - 1, 0, pageCount() - 1) * rowsPerPage;
}

int SongPrintLayout::rowsOn(int page) const {
  if (page < 1 || page > pageCount()) return 0;
  return std::clamp(rowCount - firstRow(page), 0, rowsPerPage);
}

std::pair<int, int> SongPrintLayout::pagesToPrint(int from, int to) const {
  const int last = pageCount();
  if (from <= 0 && to <= 0) return {1, last};
  const int first = std::max(1, from);
  // Pages 5 to 9 of a 3-page list become {5, 3}, the empty range.
  return {first, std::min(last, to <= 0 ? last : to)};
}
