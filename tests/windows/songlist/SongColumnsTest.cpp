// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2027 Mixtrel developers

// The song list's columns of the analysis store ("Length", "Loudness", "BPM") on a small
// library and a map of analyses: hidden at first; their texts in the pack's language; a
// song without a row shows empty cells until its row is stored; a press on their header
// orders the list by the column, songs without a value last, while a press on the four
// others changes nothing; a search box orders the list by its column again.
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "LibraryBuilder.h"
#include "SongTree.h"
#include "analysis/MapAnalysisLookup.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "ui/lang/LanguagePack.h"
#include "windows/songlist/SongList.h"

namespace {

// Songs by path /m/1000.mp3 ... with these artists; the analyses of some of them.
struct Analysed {
  int song;
  double durationS, lufs;
  std::optional<double> bpm;
};

std::string pathOf(int song) { return "/m/" + std::to_string(1000 + song) + ".mp3"; }

class Fixture {
 public:
  explicit Fixture(const QString& packFile = QStringLiteral("leng.dll"))
      : database(folder.path("Data")), view(database), pack(LanguagePack::load(packFile)) {
    database.load();
    const char* artists[] = {"Delta", "Alpha", "Echo", "Bravo", "Charlie"};
    std::vector<SongRecord> records;
    for (int n = 0; n < 5; ++n) records.push_back(songRecord(artists[n], "title", "genre", "2000", pathOf(n)));
    commitLibrary(database, records);
    view.setSortKey("Artist");
    auto* layout = new QVBoxLayout(&window);
    for (auto& box : boxes) layout->addWidget(box = new QLineEdit(&window));
    list = new SongList(view, pack, &window);
    layout->addWidget(list);
    list->attachSearchBoxes(boxes);
    list->setAnalysisLookup(&lookup);
    window.resize(700, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  ~Fixture() { list->setAnalysisLookup(nullptr); }

  void store(const Analysed& a) {
    SongAnalysis row = fakeAnalysis(pathOf(a.song), a.durationS, a.bpm, a.lufs);
    lookup.store(row);
  }
  QString cell(int row, int column) const { return list->model()->index(row, column).data().toString(); }
  QString header(int column) const { return list->model()->headerData(column, Qt::Horizontal).toString(); }
  void click(int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 1)).center());
  }
  void pressHeader(int column) {
    QHeaderView* header = list->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    QTRY_VERIFY(!list->sortPending());
  }
  // The artists in the list's order.
  QStringList artists() const {
    QStringList names;
    for (int r = 0; r < list->rowCount(); ++r) names << cell(r, 0);
    return names;
  }

  SongTree folder;
  SongDatabase database;
  LibraryView view;
  LanguagePack pack;
  MapAnalysisLookup lookup;
  QWidget window;
  std::array<QLineEdit*, 4> boxes{};
  SongList* list = nullptr;
};

constexpr int kLength = 4, kLoudness = 5, kBpm = 6;

}  // namespace

class SongColumnsTest : public QObject {
  Q_OBJECT

 private slots:
  void hiddenAtFirstThenShown();
  void textsInThePacksLanguage_data();
  void textsInThePacksLanguage();
  void aRowStoredLaterShowsAtOnce();
  void aPressOnTheirHeaderOrdersTheList_data();
  void aPressOnTheirHeaderOrdersTheList();
  void theOtherHeadersAndTheSearchBoxesAsBefore();
  void aLargeLibraryIsReadInSlices();
};

void SongColumnsTest::hiddenAtFirstThenShown() {
  Fixture f;
  for (AnalysisColumn c : {AnalysisColumn::Length, AnalysisColumn::Loudness, AnalysisColumn::Bpm}) {
    QVERIFY(!f.list->analysisColumnShown(c));
    QVERIFY(f.list->isColumnHidden(kLength + static_cast<int>(c)));
  }
  f.list->setAnalysisColumnShown(AnalysisColumn::Loudness, true);
  QVERIFY(f.list->analysisColumnShown(AnalysisColumn::Loudness));
  QVERIFY(!f.list->isColumnHidden(kLoudness));
  QVERIFY(f.list->isColumnHidden(kLength));
  QVERIFY(f.list->isColumnHidden(kBpm));
}

void SongColumnsTest::textsInThePacksLanguage_data() {
  QTest::addColumn<QString>("pack");
  QTest::addColumn<QStringList>("headers");
  QTest::addColumn<QStringList>("cells");  // Alpha's row: 245.9 s, -9.84 LUFS, 124 BPM
  QTest::newRow("English") << "leng.dll" << QStringList{"Length", "Loudness", "BPM"}
                           << QStringList{"4:05", "-9.8 LUFS", "124.0"};
  QTest::newRow("German") << "lger.dll" << QStringList{"Länge", "Lautheit", "BPM"}
                          << QStringList{"4:05", "-9,8 LUFS", "124,0"};
  QTest::newRow("French") << "lfra.dll" << QStringList{"Durée", "Intensité", "BPM"}
                          << QStringList{"4:05", "-9,8 LUFS", "124,0"};
  QTest::newRow("Italian") << "lita.dll" << QStringList{"Durata", "Intensità", "BPM"}
                           << QStringList{"4:05", "-9,8 LUFS", "124,0"};
  QTest::newRow("Spanish") << "lesp.dll" << QStringList{"Duración", "Sonoridad", "BPM"}
                           << QStringList{"4:05", "-9,8 LUFS", "124,0"};
}

void SongColumnsTest::textsInThePacksLanguage() {
  QFETCH(QString, pack);
  QFETCH(QStringList, headers);
  QFETCH(QStringList, cells);
  Fixture f(pack);
  f.store({1, 245.9, -9.84, 124.0});
  f.store({0, 3725.0, -23.06, std::nullopt});  // over an hour; no tempo
  QCOMPARE(f.cell(0, 0), QStringLiteral("Alpha"));
  QCOMPARE(f.cell(3, 0), QStringLiteral("Delta"));
  for (int c = 0; c < 3; ++c) {
    QCOMPARE(f.header(kLength + c), headers[c]);
    QCOMPARE(f.cell(0, kLength + c), cells[c]);
  }
  QCOMPARE(f.cell(3, kLength), QStringLiteral("62:05"));
  QVERIFY(f.cell(3, kLoudness).startsWith(QStringLiteral("-23")));
  QCOMPARE(f.cell(3, kBpm), QString());
  for (int c = kLength; c <= kBpm; ++c) QCOMPARE(f.cell(1, c), QString());  // Bravo: no row
}

void SongColumnsTest::aRowStoredLaterShowsAtOnce() {
  Fixture f;
  f.list->setAnalysisColumnShown(AnalysisColumn::Length, true);
  QCOMPARE(f.cell(1, kLength), QString());  // Bravo (song 3) not analysed yet
  const int findsBefore = f.lookup.finds;
  QCOMPARE(f.cell(1, kLength), QString());
  QCOMPARE(f.lookup.finds, findsBefore);  // looked up once, not at every paint
  f.store({3, 61.0, -12.0, std::nullopt});
  QCOMPARE(f.cell(1, kLength), QStringLiteral("1:01"));
  f.store({3, 75.0, -12.0, std::nullopt});  // analysed again
  QCOMPARE(f.cell(1, kLength), QStringLiteral("1:15"));
}

void SongColumnsTest::aPressOnTheirHeaderOrdersTheList_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<QStringList>("artists");
  QTest::newRow("Length") << kLength << QStringList{"Charlie", "Echo", "Alpha", "Delta", "Bravo"};
  QTest::newRow("Loudness") << kLoudness << QStringList{"Alpha", "Echo", "Charlie", "Delta", "Bravo"};
  QTest::newRow("BPM") << kBpm << QStringList{"Echo", "Charlie", "Delta", "Alpha", "Bravo"};
}

void SongColumnsTest::aPressOnTheirHeaderOrdersTheList() {
  QFETCH(int, column);
  QFETCH(QStringList, artists);
  Fixture f;
  // Songs 0 Delta, 1 Alpha, 2 Echo, 3 Bravo (no row), 4 Charlie.
  f.store({0, 300, -8.0, 128.0});
  f.store({1, 240, -20.0, std::nullopt});
  f.store({2, 200, -14.0, 90.0});
  f.store({4, 100, -9.0, 120.0});
  for (AnalysisColumn c : {AnalysisColumn::Length, AnalysisColumn::Loudness, AnalysisColumn::Bpm})
    f.list->setAnalysisColumnShown(c, true);
  f.click(0);  // Alpha, the first row under "Artist"
  QCOMPARE(f.view.current(), 1);
  f.pressHeader(column);
  QCOMPARE(f.artists(), artists);
  // The current song stays the highlighted one, in its new row.
  const int row = static_cast<int>(artists.indexOf(QStringLiteral("Alpha")));
  QCOMPARE(f.view.recordNumberAt(row), 1);
  QCOMPARE(f.list->selectionModel()->selectedRows().value(0).row(), row);
}

void SongColumnsTest::theOtherHeadersAndTheSearchBoxesAsBefore() {
  Fixture f;
  f.store({0, 100, -8.0, 128.0});
  f.list->setAnalysisColumnShown(AnalysisColumn::Length, true);
  const QStringList byArtist{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
  for (int c = 0; c < 4; ++c) {
    f.pressHeader(c);
    QCOMPARE(f.view.sortKey(), std::string("Artist"));
    QCOMPARE(f.artists(), byArtist);
  }
  f.pressHeader(kLength);
  QCOMPARE(f.view.sortKey(), std::string("Length"));
  QCOMPARE(f.artists().front(), QStringLiteral("Delta"));
  f.boxes[0]->setFocus();
  QTRY_COMPARE(f.view.sortKey(), std::string("Artist"));
  QCOMPARE(f.artists(), byArtist);
}

// A library larger than one slice of lookups: the order waits for every value, the window
// answers meanwhile, and a search box chosen before the values are read wins.
void SongColumnsTest::aLargeLibraryIsReadInSlices() {
  SongTree folder;
  SongDatabase database(folder.path("Data"));
  database.load();
  std::vector<SongRecord> records;
  constexpr int kSongs = 7000;
  for (int n = 0; n < kSongs; ++n) records.push_back(songRecord("A" + std::to_string(n), "t", "g", "2000", pathOf(n)));
  commitLibrary(database, records);
  LibraryView view(database);
  view.setSortKey("Artist");
  MapAnalysisLookup lookup;
  for (int n = 0; n < kSongs; ++n) lookup.rows[pathOf(n)] = fakeAnalysis(pathOf(n), 1000 - n % 1000, std::nullopt);
  SongList list(view, LanguagePack::load(QStringLiteral("leng.dll")));
  list.setAnalysisLookup(&lookup);
  list.sortByAnalysisColumn(AnalysisColumn::Length);
  QVERIFY(list.sortPending());
  QCOMPARE(view.sortKey(), std::string("Artist"));
  QTRY_VERIFY(!list.sortPending());
  QCOMPARE(view.sortKey(), std::string("Length"));
  QCOMPARE(view.recordNumberAt(0), 999);      // 1 s
  QCOMPARE(view.recordNumberAt(1), 1999);     // 1 s, the next path
  QCOMPARE(view.recordNumberAt(kSongs - 1), 6000);  // 1000 s
  QCOMPARE(lookup.finds, kSongs);             // each row read once

  list.searchFocused(1);  // a new order by the song name...
  lookup.store(fakeAnalysis(pathOf(5), 3, std::nullopt));
  list.setRowCount(kSongs);  // ...and every value to read again (a commit)
  list.sortByAnalysisColumn(AnalysisColumn::Loudness);
  QVERIFY(list.sortPending());
  list.searchFocused(0);  // the artist box, before the values are read
  QVERIFY(!list.sortPending());
  QTest::qWait(50);
  QCOMPARE(view.sortKey(), std::string("Artist"));
  list.setAnalysisLookup(nullptr);
}

QTEST_MAIN(SongColumnsTest)
#include "SongColumnsTest.moc"
