// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Prints the song list: every song of the library in the order of the view's sort key of
// the moment (the order the song list shows), four columns as in SongColumns.h (their
// headers are the pack's texts 910-913, a text too long for its column is cut with an
// ellipsis), page after page. Each page starts with a header line (text 3300 with the sort
// column's header, or 3302 when the list is in no column's order, and "Page n of m",
// text 3301) and the column headers. Rows are read from the library store through the
// view's index as each page is drawn (SongListModel's cells): nothing is copied, so a library of
// a million songs prints one page at a time, and only the pages asked for are read.
//
// The printer it keeps is the one "Print setup..." sets up and "Print..." prints on, so
// the printer and paper chosen in either stay for the next one while the program runs;
// each dialog opens with every page chosen, collated, one copy. No print job stays open.
//
// Threads: UI thread only. Ownership: the view and its store must outlive the object (the pack is
// a shared handle, kept); the dialogs belong to the calls that show them.

#include <QPrinter>

#include "ui/lang/LanguagePack.h"
#include "windows/songlist/SongPrintLayout.h"

class QPainter;
class LibraryView;
class QWidget;
class SongListModel;

class SongListPrinter {
 public:
  SongListPrinter(const LibraryView& view, const LanguagePack& pack);
  SongListPrinter(const SongListPrinter&) = delete;
  SongListPrinter& operator=(const SongListPrinter&) = delete;

  // The printer both dialogs work on.
  QPrinter& printer() { return printer_; }

  // "Print...": the print dialog on the kept printer, its page range 1..page count (all
  // pages chosen); when confirmed, prints the chosen pages. A printer that cannot be
  // started is reported in a message box (text 3303). Returns true when pages were printed.
  bool runPrintDialog(QWidget* owner);

  // "Print setup...": the print dialog on the kept printer, its confirm button reading the
  // pack's OK (text 918); confirmed, the printer and page chosen stay in the printer for
  // the next print; nothing is printed. Returns true when confirmed.
  bool runSetupDialog(QWidget* owner);

  // How the list falls into pages on `printer`'s paper, with this printer's font.
  SongPrintLayout layout(QPrinter& printer) const;

  // Prints the pages of the printer's range (fromPage()..toPage(), 0 = all) on `printer`,
  // which may be any printer (a PDF file in the tests). False when the printer could not
  // be started or the range holds no page.
  bool printTo(QPrinter& printer) const;

 private:
  void drawPage(QPainter& painter, const SongListModel& rows, const SongPrintLayout& layout, int page) const;
  QString headerText() const;

  const LibraryView& view_;
  LanguagePack pack_;
  QPrinter printer_;
};
