// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Printing the song list: the page arithmetic, and the list printed to a PDF file and read
// back with pdftotext (poppler-utils), in the order of the sort key, page by page.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <string>
#include <vector>

#include "LibraryBuilder.h"
#include "NextModal.h"
#include "TempFolder.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"
#include "windows/songlist/SongListPrinter.h"
#include "windows/songlist/SongPrintLayout.h"

namespace {

// A long artist, cut with an ellipsis in its column; sorts last by artist, first by year.
const QString kLongArtist = QStringLiteral("Artist 999 has a long long name");

// A library of `extra` songs more than one page holds ("Artist 100", "Artist 101", ...,
// years falling as the names rise) and the long artist, printed on A6 paper.
class Fixture {
 public:
  explicit Fixture(const QString& packFile = QStringLiteral("leng.dll"))
      : folder("print"), database(folder.file("Data")), view(database), pack(LanguagePack::load(packFile)),
        printer(view, pack) {
    database.load();
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageSize(QPageSize(QPageSize::A6));
    pdf.setOutputFileName(QString::fromStdString(folder.file("list.pdf")));
    rowsPerPage = printer.layout(pdf).rowsPerPage;
  }

  void fill(int extra) {
    std::vector<SongRecord> records;
    for (int i = 0; i < rowsPerPage + extra - 1; ++i)
      records.push_back(songRecord(artist(i).toStdString(), "Song " + std::to_string(i), "Pop",
                                   std::to_string(2080 - i), "/m/" + std::to_string(i) + ".mp3"));
    records.push_back(songRecord(kLongArtist.toStdString(), "Last", "Rock", "1990", "/m/long.mp3"));
    QVERIFY(commitLibrary(database, records));
  }
  static QString artist(int i) { return QStringLiteral("Artist %1").arg(100 + i); }

  // The PDF's pages as pdftotext lays them out (the test's PDF file, or `file`).
  QStringList pages(const QString& file = QString()) const {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), file.isEmpty() ? pdf.outputFileName() : file, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
      qWarning("pdftotext failed (poppler-utils, scripts/deps.sh): %s", tool.readAllStandardError().constData());
      return {};
    }
    QStringList result = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!result.isEmpty() && result.back().trimmed().isEmpty()) result.removeLast();
    return result;
  }

  TempFolder folder;
  SongDatabase database;
  LibraryView view;  // the main list's view, whose order is printed
  LanguagePack pack;
  SongListPrinter printer;
  QPrinter pdf;
  int rowsPerPage = 0;
};

// The page that holds `text` (1-based), 0 when none; each name is on one page only.
int pageOf(const QStringList& pages, const QString& text) {
  for (int p = 0; p < pages.size(); ++p)
    if (pages[p].contains(text)) return p + 1;
  return 0;
}

}  // namespace

class SongListPrinterTest : public QObject {
  Q_OBJECT

 private slots:
  void layoutTable_data() {
    QTest::addColumn<double>("pageHeight");
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("onLast");
    QTest::newRow("empty list: one page of headers") << 100.0 << 10.0 << 0 << 8 << 1 << 0;
    QTest::newRow("exactly full pages") << 100.0 << 10.0 << 16 << 8 << 2 << 8;
    QTest::newRow("one row over") << 100.0 << 10.0 << 17 << 8 << 3 << 1;
    QTest::newRow("a part line does not count") << 109.9 << 10.0 << 17 << 8 << 3 << 1;
    QTest::newRow("page shorter than its header") << 15.0 << 10.0 << 3 << 1 << 3 << 1;
    QTest::newRow("no line height") << 100.0 << 0.0 << 2 << 1 << 2 << 1;
    QTest::newRow("a million songs") << 1000.0 << 10.0 << 1000000 << 98 << 10205 << 1000000 - 10204 * 98;
  }

  void layoutTable() {
    QFETCH(double, pageHeight);
    QFETCH(double, lineHeight);
    QFETCH(int, rows);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    QFETCH(int, onLast);
    const SongPrintLayout layout = SongPrintLayout::forPage(pageHeight, lineHeight, 2, rows);
    QCOMPARE(layout.rowsPerPage, perPage);
    QCOMPARE(layout.pageCount(), pages);
    QCOMPARE(layout.rowsOn(pages), onLast);
    QCOMPARE(layout.firstRow(pages), (pages - 1) * perPage);
    QCOMPARE(layout.rowsOn(pages + 1), 0);
    QCOMPARE(layout.rowsOn(0), 0);
  }

  void pageRanges_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("all pages") << 0 << 0 << 1 << 5;
    QTest::newRow("a range") << 2 << 3 << 2 << 3;
    QTest::newRow("a range past the end") << 4 << 9 << 4 << 5;
    QTest::newRow("from a page on") << 3 << 0 << 3 << 5;
    QTest::newRow("beyond the last page: nothing") << 7 << 9 << 7 << 5;
  }

  void pageRanges() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, first);
    QFETCH(int, last);
    const SongPrintLayout layout = SongPrintLayout::forPage(100, 10, 2, 40);  // 5 pages of 8
    QCOMPARE(layout.pagesToPrint(from, to), std::make_pair(first, last));
  }

  // The songs in the sort key's order, page after page, with the headers and page numbers.
  void printsTheListInSortOrder_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("byArtist");
    QTest::newRow("by artist") << "Artist" << true;
    QTest::newRow("by year") << "Year" << false;
  }

  void printsTheListInSortOrder() {
    QFETCH(QString, key);
    QFETCH(bool, byArtist);
    Fixture f;
    QVERIFY(f.pack.isLoaded());
    QVERIFY2(f.rowsPerPage >= 10 && f.rowsPerPage <= 60, "an A6 page holds a few dozen rows");
    f.fill(7);
    f.view.setSortKey(key.toStdString());
    QCOMPARE(f.printer.layout(f.pdf).pageCount(), 2);
    QVERIFY(f.printer.printTo(f.pdf));
    const QStringList pages = f.pages();
    QCOMPARE(pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
      QVERIFY(pages[p].contains(QStringLiteral("Song list, sorted by %1").arg(byArtist ? "Artist" : "Year")));
      QVERIFY(pages[p].contains(QStringLiteral("Page %1 of 2").arg(p + 1)));
      QVERIFY2(pages[p].contains(QRegularExpression(QStringLiteral("Artist +Song +Genre +Year"))), qPrintable(pages[p]));
    }
    // In order: by artist the numbered artists rise and the long one ends the list; by
    // year it starts the list (1990) and the numbered artists fall.
    std::vector<QString> order;
    const int numbered = f.database.count() - 1;
    for (int i = 0; i < numbered; ++i) order.push_back(Fixture::artist(byArtist ? i : numbered - 1 - i));
    order.insert(byArtist ? order.end() : order.begin(), QStringLiteral("Artist 999"));
    const QString all = pages.join(QString());
    qsizetype at = -1;
    for (std::size_t row = 0; row < order.size(); ++row) {
      const qsizetype next = all.indexOf(QRegularExpression(order[row] + QStringLiteral("\\b")), at + 1);
      QVERIFY2(next > at, qPrintable(order[row] + QStringLiteral(" follows the row before it")));
      at = next;
      QCOMPARE(pageOf(pages, order[row]), static_cast<int>(row) / f.rowsPerPage + 1);
    }
    QVERIFY(all.contains(QRegularExpression(QStringLiteral("Artist 10[0-9] +Song [0-9]+ +Pop +20[0-9][0-9]"))));
    // The long artist is cut to its column.
    QVERIFY(!all.contains(kLongArtist));
    QVERIFY(all.contains(QStringLiteral("Artist 999") ) && all.contains(QChar(0x2026)));
  }

  void printsOnlyTheChosenPages() {
    Fixture f;
    f.fill(3);
    f.view.setSortKey("Artist");
    f.pdf.setPrintRange(QPrinter::PageRange);
    f.pdf.setFromTo(2, 2);
    QVERIFY(f.printer.printTo(f.pdf));
    const QStringList pages = f.pages();
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QStringLiteral("Page 2 of 2")));
    QVERIFY(pages[0].contains(Fixture::artist(f.rowsPerPage)));
    QVERIFY(!pages[0].contains(Fixture::artist(f.rowsPerPage - 1)));
    f.pdf.setFromTo(3, 4);
    QVERIFY(!f.printer.printTo(f.pdf));  // no such page: nothing printed, and said so
  }

  // A list ordered by a column of the analysis store prints in that order under its name.
  void printsTheOrderOfAnAnalysisColumn() {
    Fixture f;
    f.fill(1);
    std::vector<int> reversed;
    for (int r = f.database.count() - 1; r >= 0; --r) reversed.push_back(r);
    f.view.setGivenOrder("Loudness", reversed);
    QVERIFY(f.printer.printTo(f.pdf));
    const QString all = f.pages().join(QString());
    QVERIFY(all.contains(QStringLiteral("Song list, sorted by Loudness")));
    const auto artistOf = [&f](int record) {
      const std::string_view text = f.database.record(record).artistText();
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + QStringLiteral(" ");
    };
    const qsizetype early = all.indexOf(artistOf(f.database.count() - 2));  // the path order's last numbered song
    const qsizetype late = all.indexOf(artistOf(0));                        // and its first
    QVERIFY2(early >= 0 && late > early, qPrintable(all.left(600)));
  }

  // The pack's texts on the page, and a list in no column's order.
  void germanPackUnsorted() {
    Fixture f(QStringLiteral("lger.dll"));
    f.fill(1);
    f.view.setSortKey("Path");
    QVERIFY(f.printer.printTo(f.pdf));
    const QStringList pages = f.pages();
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("Songliste")));
    QVERIFY(!pages[0].contains(QStringLiteral("sortiert")));
    QVERIFY(pages[1].contains(QStringLiteral("Seite 2 von 2")));
    QVERIFY(pages[0].contains(QRegularExpression(QStringLiteral("Interpret +Titel +Genre +Jahr"))));
  }

  // "Print setup..." confirms with the pack's OK and keeps what was chosen in it (here the
  // file a PDF printer writes) in the printer that "Print..." then prints on.
  void setupAndPrintShareOnePrinter() {
    Fixture f;
    f.fill(2);
    f.view.setSortKey("Artist");
    QPrinter& kept = f.printer.printer();
    kept.setOutputFormat(QPrinter::PdfFormat);
    kept.setOutputFileName(f.pdf.outputFileName());
    kept.setPageSize(QPageSize(QPageSize::A6));
    const QString chosen = QString::fromStdString(f.folder.file("chosen.pdf"));
    QString confirmText;
    QPrinter* shown = nullptr;
    onNextModal([&](QWidget* dialog) {
      auto* print = qobject_cast<QPrintDialog*>(dialog);
      QVERIFY(print);
      shown = print->printer();
      if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        confirmText = buttons->button(QDialogButtonBox::Ok)->text();
      auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      QVERIFY(file);
      file->setText(chosen);
      print->accept();
    });
    QVERIFY(f.printer.runSetupDialog(nullptr));
    QCOMPARE(shown, &kept);
    QCOMPARE(confirmText, f.pack.text(text::kOk, 49));
    QCOMPARE(kept.outputFileName(), chosen);
    QVERIFY(!QFileInfo::exists(chosen));  // set up, nothing printed
    int maxPage = 0;
    onNextModal([&](QWidget* dialog) {
      auto* print = qobject_cast<QPrintDialog*>(dialog);
      QVERIFY(print);
      shown = print->printer();
      maxPage = print->maxPage();
      print->accept();
    });
    QVERIFY(f.printer.runPrintDialog(nullptr));
    QCOMPARE(shown, &kept);
    QCOMPARE(maxPage, 2);
    QVERIFY(!QFileInfo::exists(f.pdf.outputFileName()));
    const QStringList pages = f.pages(chosen);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[1].contains(QStringLiteral("Artist 999")));
  }

  // Cancelled, neither dialog prints or changes the printer.
  void cancelledDialogsPrintNothing() {
    Fixture f;
    f.fill(2);
    QPrinter& kept = f.printer.printer();
    kept.setOutputFormat(QPrinter::PdfFormat);
    kept.setOutputFileName(f.pdf.outputFileName());
    for (const bool setup : {true, false}) {
      onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
      QVERIFY(!(setup ? f.printer.runSetupDialog(nullptr) : f.printer.runPrintDialog(nullptr)));
    }
    QCOMPARE(kept.outputFileName(), f.pdf.outputFileName());
    QVERIFY(!QFileInfo::exists(f.pdf.outputFileName()));
  }
};

QTEST_MAIN(SongListPrinterTest)
#include "SongListPrinterTest.moc"
