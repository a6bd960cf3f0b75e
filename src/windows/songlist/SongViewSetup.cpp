// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/songlist/SongViewSetup.h"

#include <QHeaderView>
#include <QPalette>
#include <QTableView>
#include <algorithm>

#include "windows/songlist/SongColumns.h"

// Configures a table view as a single-selection report list with fixed row heights. setUpSongView
// sets the height through fitRowHeight, and rowsPerPage reads it back from the vertical header to
// count rows in the viewport.
void setUpSongView(QTableView* view) {
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setDragEnabled(false);
  view->setAcceptDrops(false);
  view->setShowGrid(false);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setSortingEnabled(false);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setFrameStyle(static_cast<int>(QFrame::StyledPanel) | static_cast<int>(QFrame::Sunken));
  view->setFocusPolicy(Qt::StrongFocus);
  view->setTabKeyNavigation(false);  // Tab moves the focus on, as in a dialog

  QPalette palette = view->palette();
  // The inactive colour group takes the active highlight colours, so the selected row does not
  // fade when the focus goes elsewhere.
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  view->setPalette(palette);

  QHeaderView* rows = view->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  fitRowHeight(view);

  QHeaderView* columns = view->horizontalHeader();
  columns->setSectionsClickable(false);
  columns->setSectionsMovable(false);
  columns->setHighlightSections(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Stretching would widen the last column beyond its width in kSongColumns.
  columns->setStretchLastSection(false);
  for (std::size_t c = 0; c < kSongColumns.size(); ++c) {
    columns->setSectionResizeMode(static_cast<int>(c), QHeaderView::Interactive);
    columns->resizeSection(static_cast<int>(c), kSongColumns[c].width);
  }
}

void fitRowHeight(QTableView* view) {
  // One default size serves all rows, so none is measured; a font height of 16 gives rows of 19
  // pixels.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 3);
}

int rowsPerPage(const QTableView* view) {
  const int rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
  // Integer division drops a partly shown row: 300 pixels at 19 per row give 15. The minimum of 1
  // keeps TagEditor's page keys moving in a very low viewport.
  return std::max(1, view->viewport()->height() / rowHeight);
}
