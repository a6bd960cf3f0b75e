// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/songlist/SongListPrinter.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>

#include <array>

#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "ui/TextIds.h"
#include "windows/songlist/SongColumns.h"
#include "windows/songlist/SongListModel.h"

namespace {

// Prints the library's songs in the view's current order, with a title, a page number and column
// headers on each page. The dialogs put the user's choices into one printer object, which is laid
// out again when printing starts, because its paper or resolution may have changed. Page layout
// and drawing share one line height, so the rows counted for a page are the rows that fit on it.
// Cell texts come from a song list model made for the print run, so a filter in the window has no
// effect on paper.
constexpr int kPrintTextCapacity = 259;
constexpr int kCaptionCapacity = 49;
constexpr int kButtonCapacity = 49;
constexpr int kHeaderLines = 2;  // the header line and the column headers
constexpr double kPointSize = 10;
constexpr double kLineSpacing = 1.25;

QFont printFont(bool bold) {
  QFont font = QApplication::font();
  font.setPointSizeF(kPointSize);
  font.setBold(bold);
  return font;
}

// Measured with the bold font for plain lines too, so each line on a page has the same height. The
// device is passed because the result is in its own units: a spacing of 100 gives lines of 125.
double lineHeight(const QPaintDevice& device) {
  return QFontMetricsF(printFont(true), &device).lineSpacing() * kLineSpacing;
}

using Cells = std::array<QString, kSongColumns.size()>;
using Edges = std::array<double, kSongColumns.size() + 1>;

// The left edges of the four columns and the right edge of the last. A column gets what
// its header and, for the short fields (genre, year), its fullest text need; the others
// share the rest of the page's width as wide as they are in the song list.
Edges columnEdges(double pageWidth, const QFontMetricsF& bold, const Cells& headers) {
  constexpr std::size_t kShortField = 10;
  const double gap = bold.averageCharWidth();
  std::array<double, kSongColumns.size()> widths{};
  double rest = pageWidth;
  double shared = 0;
  for (std::size_t c = 0; c < kSongColumns.size(); ++c) {
    const SongColumn& column = kSongColumns[c];
    // Short fields are measured as a full row of zeros: a capacity of 4 reserves the width of
    // "0000", or of the header if that is wider. Long fields start from their header alone.
    const double full = column.capacity <= kShortField
                            ? bold.horizontalAdvance(QString(static_cast<qsizetype>(column.capacity), QLatin1Char('0')))
                            : 0;
    widths[c] = std::max(bold.horizontalAdvance(headers[c]), full) + gap;
    // Short columns take their width off the page first; the long ones only add their song list
    // width to the sum that divides the rest.
    if (column.capacity <= kShortField) rest -= widths[c];
    else shared += column.width;
  }
  for (std::size_t c = 0; c < kSongColumns.size(); ++c)
    if (kSongColumns[c].capacity > kShortField) widths[c] = std::max(widths[c], rest * kSongColumns[c].width / shared);
  Edges edges{};
  // A running sum from 0: widths 400, 200, 50, 50 give edges 0, 400, 600, 650, 700.
  for (std::size_t c = 0; c < widths.size(); ++c) edges[c + 1] = edges[c] + widths[c];
  return edges;
}

// One line of four cells, each cut with an ellipsis to its column less a gap.
void drawCells(QPainter& painter, const Edges& edges, double top, double height, const Cells& cells) {
  // The metrics follow the painter's font, so the caller must set the font before calling.
  const QFontMetricsF metrics(painter.font(), painter.device());
  const double gap = metrics.averageCharWidth();
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const QRectF cell(edges[c], top, edges[c + 1] - edges[c], height);
    const QString text = metrics.elidedText(cells[c], Qt::ElideRight, cell.width() - gap);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
  }
}

// Each dialog opens with every page chosen, collated, one copy; the printer and the paper
// stay as last chosen.
void startDialog(QPrinter& printer, int pages) {
  // The printer object outlives each dialog, so the page range and copies of the last run would
  // otherwise come back.
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(1, pages);
  printer.setCollateCopies(true);
  printer.setCopyCount(1);
}

}  // namespace

SongListPrinter::SongListPrinter(const LibraryView& view, const LanguagePack& pack)
    : view_(view), pack_(pack), printer_(QPrinter::HighResolution) {}

// Depends on the given printer's page height and resolution, so a result holds only until its
// settings change.
SongPrintLayout SongListPrinter::layout(QPrinter& printer) const {
  return SongPrintLayout::forPage(printer.height(), lineHeight(printer), kHeaderLines, view_.store().count());
}

// Looks for the view's sort key among the printed columns first, then the analysis columns; the
// title names the match.
QString SongListPrinter::headerText() const {
  for (const SongColumn& column : kSongColumns)
    if (column.sortKey == view_.sortKey())
      return pack_.text(text::print::kSortedHeader, kPrintTextCapacity)
          .arg(pack_.text(column.headerText, kHeaderTextCapacity));
  // Ordered by a column of the analysis store (not printed itself): named all the same.
  for (const AnalysisSongColumn& column : kAnalysisSongColumns)
    if (column.sortKey == view_.sortKey())
      return pack_.text(text::print::kSortedHeader, kPrintTextCapacity)
          .arg(pack_.text(column.headerText, kHeaderTextCapacity));
  return pack_.text(text::print::kSongList, kPrintTextCapacity);
}

void SongListPrinter::drawPage(QPainter& painter, const SongListModel& rows, const SongPrintLayout& layout,
                               int page) const {
  const double line = lineHeight(*painter.device());
  const double width = painter.device()->width();
  painter.setFont(printFont(false));
  const QFontMetricsF plain(painter.font(), painter.device());
  const QString number = pack_.text(text::print::kPageNumber, kPrintTextCapacity).arg(page).arg(layout.pageCount());
  // The title shares its line with the page number and gives way to it: on a width of 1000, a
  // number 100 wide and characters averaging 10 leave 880.
  const double titleWidth = width - plain.horizontalAdvance(number) - 2 * plain.averageCharWidth();
  painter.drawText(QRectF(0, 0, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                   plain.elidedText(headerText(), Qt::ElideRight, titleWidth));
  painter.drawText(QRectF(0, 0, width, line), Qt::AlignRight | Qt::AlignVCenter, number);
  Cells cells;
  for (std::size_t c = 0; c < cells.size(); ++c)
    cells[c] = rows.headerData(static_cast<int>(c), Qt::Horizontal).toString();
  painter.setFont(printFont(true));
  // Worked out with the bold font, which the headers are drawn in; the song rows below reuse the
  // same edges.
  const Edges edges = columnEdges(width, QFontMetricsF(painter.font(), painter.device()), cells);
  drawCells(painter, edges, line, line, cells);
  // Drawn at the bottom of the two header lines, so it must move if kHeaderLines changes.
  painter.drawLine(QPointF(0, 2 * line), QPointF(width, 2 * line));
  painter.setFont(printFont(false));
  const int first = layout.firstRow(page);
  for (int i = 0; i < layout.rowsOn(page); ++i) {
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = rows.cellText(first + i, static_cast<int>(c));
    // Rows start below the header lines: row 0 of the page is drawn at 2 * line, row 1 at 3 *
    // line.
    drawCells(painter, edges, (kHeaderLines + i) * line, line, cells);
  }
}

bool SongListPrinter::printTo(QPrinter& printer) const {
  const SongPrintLayout pages = layout(printer);
  // The from and to pages count only when a page range was chosen; startDialog fills them in
  // advance, so they alone don't show a choice.
  const auto [first, last] = printer.printRange() == QPrinter::PageRange
                                 ? pages.pagesToPrint(printer.fromPage(), printer.toPage())
                                 : pages.pagesToPrint(0, 0);
  // Checked before the painter begins, so an empty range starts no print job.
  if (first > last) return false;
  printer.setDocName(pack_.text(text::print::kSongList, kPrintTextCapacity));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Needs no row count: without a filter, cellText takes the row as the list position and checks
  // it against the store. With no analysis columns set, only the four song columns exist.
  const SongListModel rows(view_, pack_);
  for (int page = first; page <= last; ++page) {
    // Beginning the painter already opens the first page, so pages 2 to 4 need two calls, not
    // three.
    if (page > first && !printer.newPage()) return false;
    drawPage(painter, rows, pages, page);
  }
  // Ending the painter finishes the job, so its result counts as part of success.
  return painter.end();
}

bool SongListPrinter::runPrintDialog(QWidget* owner) {
  // This count only limits the dialog's page range; printTo counts again with the printer and
  // paper chosen there.
  const int pages = layout(printer_).pageCount();
  startDialog(printer_, pages);
  QPrintDialog dialog(&printer_, owner);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setMinMax(1, pages);
  // Cancelling returns false just as a failed print does, but without the message.
  if (dialog.exec() != QDialog::Accepted) return false;
  if (printTo(printer_)) return true;
  QMessageBox box(QMessageBox::Warning, pack_.text(text::kCaption, kCaptionCapacity),
                  pack_.text(text::print::kFailed, kPrintTextCapacity),
                  QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("PrintFailed"));
  box.exec();
  return false;
}

bool SongListPrinter::runSetupDialog(QWidget* owner) {
  startDialog(printer_, layout(printer_).pageCount());
  QPrintDialog dialog(&printer_, owner);
  dialog.setObjectName(QStringLiteral("PrintSetupDialog"));
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // The button is relabelled only if the dialog has a button box among its children; otherwise it
  // keeps its own text.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
    if (QPushButton* confirm = buttons->button(QDialogButtonBox::Ok))
      confirm->setText(pack_.text(text::kOk, kButtonCapacity));
  // Nothing is printed here: the accepted choices stay in printer_, where runPrintDialog finds
  // them.
  return dialog.exec() == QDialog::Accepted;
}
