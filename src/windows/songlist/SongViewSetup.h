// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The look shared by the song list and the tag editor's list: a report list with the four
// columns and widths of SongColumns.h, one row selectable, whole rows highlighted, the
// selection shown also without the focus, headers that cannot be clicked, fixed row
// heights (so a million rows cost nothing to lay out), a sunken edge, no grid.
// UI thread only.

class QTableView;

// Call after the view has its model (the columns must exist).
void setUpSongView(QTableView* view);

// Row height for the view's current font (call again after a font change).
void fitRowHeight(QTableView* view);

// The number of whole rows that fit in the view's visible area (at least 1).
int rowsPerPage(const QTableView* view);
