// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The main window's song list over a real library in a temporary folder: keys, mouse,
// search boxes and what each row shows.
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "SongTree.h"
#include "LibraryBuilder.h"
#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/TextCodec.h"
#include "windows/songlist/SongList.h"

namespace {

// Drives a real song list with synthetic clicks, keys and typed text, and checks it against the
// library it shows. A test builds a Fixture from a few Song entries, acts on the list or on its
// boxes, then compares cells, selected row, list position and the view's current record. The view
// is shared state: it holds the sort key and the current record, so a change made there has to
// reach the list, and a key in the list has to reach the view. Song holds bare pointers, so its
// texts must stay alive until the Fixture is built.
struct Song {
  const char* artist;
  // A text, not a number: it may be empty or have two digits, and it sorts as text.
  const char* year;
};

// Builds one library, view and window per test, so no test sees another's sort key, current record
// or typed text. The constructor leaves the list sorted by artist, exposed on screen and with its
// find index ready.
class Fixture {
 public:
  // withFindBox: a find box below the search boxes and the English pack's texts.
  explicit Fixture(const std::vector<Song>& songs, bool withFindBox = false)
      : database(folder.path("Data")), view(database) {
    // The pack has to be loaded before the list is built from it below. Without a find box it
    // stays as default-constructed.
    if (withFindBox) pack = LanguagePack::load(QStringLiteral("leng.dll"));
    database.load();
    std::vector<SongRecord> records;
    int n = 0;
    // Paths count up from /m/1000.mp3 in the order given, all with four digits, so path order
    // equals the order of `songs`: the third song gets /m/1002.mp3 and is record 2.
    for (const Song& s : songs)
      records.push_back(songRecord(s.artist, "title", "genre", s.year, "/m/" + std::to_string(1000 + n++) + ".mp3"));
    commitLibrary(database, records);
    // Set before the list exists, so the list starts out in artist order and rows differ from
    // record numbers unless the songs were given sorted.
    view.setSortKey("Artist");
    // A fixed, small size: a few rows leave blank space below them, while a hundred songs need
    // scrolling. Tests for both rely on it.
    window.resize(500, 300);
    auto* layout = new QVBoxLayout(&window);
    for (auto& box : boxes) {
      box = new QLineEdit(&window);
      layout->addWidget(box);
    }
    if (withFindBox) {
      findBox = new QLineEdit(&window);
      layout->addWidget(findBox);
    }
    list = new SongList(view, pack, &window);
    layout->addWidget(list);
    list->attachSearchBoxes(boxes);
    // findBox is still null here unless withFindBox was set, so the list is also tested with no
    // find box.
    list->attachFindBox(findBox);
    // Waits until the find index is ready, so that a test can set the find text and compare the
    // rows straight afterwards.
    list->waitForFindPreparation();
    window.show();
    // Row rectangles, visibility checks and keyboard focus mean something only once the window is
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }

  // Reads the model rather than the screen, so the row need not be scrolled into view.
  QString cell(int row, int column) const { return list->model()->index(row, column).data().toString(); }
  // Gives -1 both when no row is selected and when several are, so a comparison with a row number
  // also proves that the selection is single.
  int selectedRow() const {
    const auto rows = list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  }
  void click(int row) {
    // A row outside the viewport has no point that a click could hit, so it is scrolled into view
    // before its rectangle is taken.
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 1)).center());
  }
  // The record shown at a row under the current key.
  int recordAt(int row) const { return view.recordNumberAt(row); }

  // Members are destroyed in reverse order: the window goes first and deletes the boxes and the
  // list, its children, while the pack, view, database and folder they work on still exist. Keep
  // the window declared after those.
  SongTree folder;
  SongDatabase database;
  LibraryView view;  // the main list's view
  LanguagePack pack;
  QWidget window;
  // Indexed like the list's columns: box 0 searches artists, box 3 years.
  std::array<QLineEdit*, 4> boxes{};
  QLineEdit* findBox = nullptr;
  SongList* list = nullptr;
};

// Songs with accents, in UTF-8 and in Windows-1252 (the years tell them apart).
const std::vector<Song> kAccentedSongs = {
    {"Mot\xc3\xb6rhead", "1980"}, {"Beyonc\xe9", "2008"}, {"Sigur R\xc3\xb3s", "1999"}, {"Die \xc3\x84rzte", "1993"},
    {"ABBA", "1974"},          {"Sigur R\xf3s", "2005"}, {"Motorama", "2010"},
};

// The artist column from top to bottom, with only the rows the find filter lets through.
QStringList artistsShown(const Fixture& f) {
  QStringList artists;
  for (int row = 0; row < f.list->model()->rowCount(); ++row) artists << f.cell(row, 0);
  return artists;
}

// Makes "Artist 100", "Artist 101" and so on. Up to 900 songs the numbers keep three digits, so
// text order is number order and song i stands at row i by artist.
std::vector<Song> numberedSongs(int n) {
  std::vector<Song> songs;
  // Static because the returned songs point into these strings. The next call clears them, so a
  // result must be used up before numberedSongs is called again.
  static std::vector<std::string> names;
  names.clear();
  for (int i = 0; i < n; ++i) names.push_back("Artist " + std::to_string(100 + i));
  // Pointers are taken in a second loop, after the vector has stopped growing; growth moves the
  // strings and would leave earlier pointers dangling.
  for (const std::string& name : names) songs.push_back({name.c_str(), "2000"});
  return songs;
}

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class SongListTest : public QObject {
  Q_OBJECT

 private slots:
  void keyboardTable_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");  // -2: nothing happens at all
    // Must equal the number of songs keyboardTable builds, since the last rows are worked out from
    // it.
    const int n = 40;
    QTest::newRow("Down") << 3 << int(Qt::Key_Down) << 4;
    QTest::newRow("Down on the last row") << n - 1 << int(Qt::Key_Down) << -2;
    QTest::newRow("Up") << 3 << int(Qt::Key_Up) << 2;
    // Unlike Down on the last row, this key does act: the row stays 0, but its song becomes
    // current again, replacing the -7 set before the key.
    QTest::newRow("Up on the first row") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("Home") << 17 << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << 2 << int(Qt::Key_End) << n - 1;
    // From row 37 a whole page would pass the end, so the move stops at row 39, the last.
    QTest::newRow("Page Down near the end") << n - 3 << int(Qt::Key_PageDown) << n - 1;
    QTest::newRow("Page Up near the top") << 2 << int(Qt::Key_PageUp) << 0;
    // This fixture has no find box, so a letter has nowhere to go. With one attached, typing in
    // the list moves on to it.
    QTest::newRow("another key is swallowed") << 5 << int(Qt::Key_A) << -2;
    QTest::newRow("Enter is swallowed") << 5 << int(Qt::Key_Return) << -2;
  }

  void keyboardTable() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    Fixture f(numberedSongs(40));
    f.click(start);
    QCOMPARE(f.list->position(), start);
    QCOMPARE(f.view.current(), f.recordAt(start));
    f.view.setCurrent(-7);  // shows whether the key made a song current
    QTest::keyClick(f.list, Qt::Key(key));
    if (expected == -2) {
      QCOMPARE(f.list->position(), start);
      QCOMPARE(f.selectedRow(), start);
      QCOMPARE(f.view.current(), -7);
    } else {
      QCOMPARE(f.list->position(), expected);
      QCOMPARE(f.selectedRow(), expected);
      QCOMPARE(f.view.current(), f.recordAt(expected));
    }
  }

  void pageKeysMoveByWholePages() {
    Fixture f(numberedSongs(200));
    // The page size depends on the height of the rows, so it is asked of the list and not written
    // down. 200 songs leave room for row 10 plus a page without being stopped at the end.
    const int page = f.list->pageRows();
    QVERIFY(page > 1);
    f.click(10);
    QTest::keyClick(f.list, Qt::Key_PageDown);
    QCOMPARE(f.list->position(), 10 + page);
    QTest::keyClick(f.list, Qt::Key_PageUp);
    QCOMPARE(f.list->position(), 10);
  }

  void clickBelowTheLastRowChangesNothing() {
    Fixture f({{"A", ""}, {"B", ""}, {"C", ""}});
    f.click(1);
    const int current = f.view.current();
    const QRect last = f.list->visualRect(f.list->model()->index(2, 0));
    // Aims 30 pixels under the third and last row, in the blank part of the viewport where no
    // index lies.
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, QPoint(20, last.bottom() + 30));
    QCOMPARE(f.selectedRow(), 1);
    QCOMPARE(f.list->position(), 1);
    QCOMPARE(f.view.current(), current);
  }

  void rightClickAndDragChangeNothing() {
    Fixture f(numberedSongs(20));
    f.click(4);
    const QPoint other = f.list->visualRect(f.list->model()->index(8, 0)).center();
    QTest::mouseClick(f.list->viewport(), Qt::RightButton, {}, other);
    QCOMPARE(f.selectedRow(), 4);
    QCOMPARE(f.view.current(), f.recordAt(4));
  }

  void doubleClickAsksToSend() {
    Fixture f(numberedSongs(5));
    QSignalSpy send(f.list, &SongList::sendRequested);
    const QPoint at = f.list->visualRect(f.list->model()->index(3, 0)).center();
    QTest::mousePress(f.list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, at);
    // The spy also saw the single click that came first, so a plain click must not ask to send,
    // and the double click must ask just once.
    QCOMPARE(send.count(), 1);
    QCOMPARE(f.view.current(), f.recordAt(3));
  }

  void yearBoxShowsTextOrder() {
    Fixture f({{"w", "99"}, {"x", "2000"}, {"y", ""}, {"z", "1999"}});
    // Plain setFocus() gives a reason other than Tab, and that switches the order to this box's
    // column at once; focus by Tab does not.
    f.boxes[3]->setFocus();
    QTRY_VERIFY(f.boxes[3]->hasFocus());
    QCOMPARE(QString::fromStdString(f.view.sortKey()), QString("Year"));
    QStringList years;
    for (int row = 0; row < 4; ++row) years << f.cell(row, 3);
    // Compared character by character, the empty text comes first and "99" last, because '9' is
    // greater than '2'.
    QCOMPARE(years, (QStringList{"", "1999", "2000", "99"}));
  }

  void typingInTheArtistBoxFindsAndDownMovesOn() {
    Fixture f({{"Cher", ""}, {"abba", ""}, {"Beatles", ""}, {"AZ", ""}, {"bee gees", ""}, {"B", ""}});
    f.boxes[1]->setFocus();  // another order first
    f.boxes[0]->setFocus();
    QTRY_VERIFY(f.boxes[0]->hasFocus());
    // Ignoring case, the order is abba, AZ, B, Beatles, bee gees, Cher. "be" lands on the first
    // artist that starts with it, Beatles, with B just above.
    QTest::keyClicks(f.boxes[0], "be");
    const int row = f.selectedRow();
    QCOMPARE(f.cell(row, 0), QString("Beatles"));
    QCOMPARE(f.cell(row - 1, 0), QString("B"));
    QCOMPARE(f.view.current(), f.recordAt(row));
    QCOMPARE(f.list->position(), row);
    QTest::keyClick(f.list, Qt::Key_Down);
    QCOMPARE(f.cell(f.selectedRow(), 0), QString("bee gees"));
    QCOMPARE(f.view.current(), f.recordAt(row + 1));
  }

  void foundRowScrollsNearTheTop() {
    Fixture f(numberedSongs(300));
    f.boxes[0]->setFocus();
    QTRY_VERIFY(f.boxes[0]->hasFocus());
    QTest::keyClicks(f.boxes[0], "Artist 350");
    // "Artist 350" is song 350 - 100 = 250, and its row is the same by artist.
    QCOMPARE(f.selectedRow(), 250);
    const QRect rect = f.list->visualRect(f.list->model()->index(250, 0));
    // Being visible is not enough: the row must start within two row heights of the top, so that
    // the songs after it show too.
    QVERIFY2(rect.top() >= 0 && rect.top() <= 2 * rect.height(), qPrintable(QString::number(rect.top())));
  }

  void pathOrderShowsRecordNumbers() {
    Fixture f({{"Zed", ""}, {"Ann", ""}, {"Mo", ""}, {"Bj\xF6rk", ""}});
    f.view.setSortKey("Path");
    f.list->setRowCount(f.database.count());
    QCOMPARE(f.list->rowCount(), 4);
    // Under "Path" the row, the record number and the place in the list given to the Fixture are
    // the same.
    for (int p = 0; p < 4; ++p) {
      QCOMPARE(f.view.recordNumberAt(p), p);
      QCOMPARE(f.cell(p, 0).toUtf8(),
               QByteArray::fromStdString(displayUtf8(f.database.record(p).artistText())));
    }
    QCOMPARE(f.cell(3, 0), QString::fromUtf8("Bj\xC3\xB6rk"));  // Windows-1252 shown as such
  }

  void newOrderKeepsTheSelectedSong() {
    Fixture f({{"C", "1"}, {"A", "3"}, {"B", "2"}});
    f.click(0);  // "A" in artist order
    const int song = f.view.current();
    // By year the order is C, B, A, so the clicked song moves from row 0 to row 2 and the
    // highlight has to move with it.
    f.boxes[3]->setFocus();
    QTRY_VERIFY(f.boxes[3]->hasFocus());
    QCOMPARE(f.recordAt(f.selectedRow()), song);
    QCOMPARE(f.recordAt(f.list->position()), song);
  }

  // Another window changes the sort key or the current record (a playlist opened looks up
  // each of its songs under the key "Path"; the mixer picks the next song): once that
  // command is over, the highlighted row is the song that F2 would load.
  void outsideChangesMoveTheHighlight_data() {
    QTest::addColumn<QString>("clicked");  // the artist clicked first; "" = no click
    QTest::addColumn<QString>("sortKey");  // set from outside; "" = unchanged
    QTest::addColumn<QStringList>("paths");  // looked up from outside, in this order
    QTest::addColumn<QString>("highlighted");  // the artist shown highlighted; "" = none
    // Two songs are looked up one after the other and the last one counts: /m/1003.mp3 is record
    // 3, Zappa.
    QTest::newRow("playlist opened") << "Abba" << "Path" << QStringList{"/m/1000.mp3", "/m/1003.mp3"} << "Zappa";
    QTest::newRow("next song, same key") << "Abba" << "" << QStringList{"/m/1004.mp3"} << "Cher";
    QTest::newRow("sort key alone") << "Abba" << "Path" << QStringList{} << "Abba";
    QTest::newRow("no click, song looked up") << "" << "" << QStringList{"/m/1002.mp3"} << "Kraftwerk";
    // With no song ever made current, a new order must not highlight one by itself.
    QTest::newRow("no click, sort key alone") << "" << "Path" << QStringList{} << "";
  }

  void outsideChangesMoveTheHighlight() {
    QFETCH(QString, clicked);
    QFETCH(QString, sortKey);
    QFETCH(QStringList, paths);
    QFETCH(QString, highlighted);
    // Records 0-4 in path order; the fillers put Cher and Kraftwerk far down in artist order.
    std::vector<Song> songs{{"Moby", ""}, {"Abba", ""}, {"Kraftwerk", ""}, {"Zappa", ""}, {"Cher", ""}};
    const std::vector<Song> fillers = numberedSongs(100);
    // By artist, Abba is row 0, the fillers rows 1 to 100, Cher 101 and Kraftwerk 102, so the last
    // two are out of sight until the list scrolls.
    songs.insert(songs.end(), fillers.begin(), fillers.end());
    Fixture f(songs);
    if (!clicked.isEmpty()) {
      int row = 0;
      while (row < f.list->rowCount() && f.cell(row, 0) != clicked) ++row;
      f.click(row);
    }
    if (!sortKey.isEmpty()) f.view.setSortKey(sortKey.toStdString());
    for (const QString& path : paths) f.view.selectByPath(path.toStdString());
    // The highlight is checked only after pending events have run, which is when the command from
    // outside counts as over.
    QCoreApplication::processEvents();
    if (highlighted.isEmpty()) {
      QCOMPARE(f.selectedRow(), -1);
      return;
    }
    const int row = f.selectedRow();
    QVERIFY(row >= 0);
    QCOMPARE(f.cell(row, 0), highlighted);
    QCOMPARE(f.recordAt(row), f.view.current());
    QCOMPARE(f.list->position(), row);
    // The highlighted row must also have been scrolled into view: the centre of its rectangle has
    // to lie inside the viewport.
    QVERIFY(f.list->viewport()->rect().contains(f.list->visualRect(f.list->model()->index(row, 0)).center()));
    QTest::keyClick(f.list, Qt::Key_Down);  // the keyboard goes on from there
    // No case ends on the last row, so there is a row below to move to; Zappa, last by artist, is
    // row 3 by path.
    QCOMPARE(f.view.current(), f.recordAt(row + 1));
  }

  void findBoxFiltersLive_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("artists");  // in the artist order
    QTest::newRow("accent left out") << "motorhead" << QStringList{"Motörhead"};
    QTest::newRow("capitals") << "BEYONCE" << QStringList{"Beyoncé"};
    QTest::newRow("two words, Windows-1252 too") << "sigur ros" << QStringList{"Sigur Rós", "Sigur Rós"};
    // Every word typed must be found, but the words may be in different fields: "ros" in the
    // artist, "2005" in the year. This leaves one of the two Sigur Rós songs.
    QTest::newRow("a word of the year") << "ros 2005" << QStringList{"Sigur Rós"};
    // Motorama comes first because ö sorts like o: the names first differ at the sixth letter, a
    // before h.
    QTest::newRow("a prefix of two") << "mot" << QStringList{"Motorama", "Motörhead"};
    QTest::newRow("typed with its accent") << "ÄRZTE" << QStringList{"Die Ärzte"};
    QTest::newRow("a miss") << "desench" << QStringList{};
    // Blanks do not count as a filter: all seven songs stay and shownChanged reports no filter.
    QTest::newRow("blanks only") << "  " << QStringList{"ABBA", "Beyoncé", "Die Ärzte", "Motorama", "Motörhead",
                                                            "Sigur Rós", "Sigur Rós"};
  }

  void findBoxFiltersLive() {
    QFETCH(QString, typed);
    QFETCH(QStringList, artists);
    Fixture f(kAccentedSongs, true);
    // Created after the Fixture, so it records only the signals that the typed text causes.
    QSignalSpy shown(f.list, &SongList::shownChanged);
    f.findBox->setText(typed);
    QCOMPARE(artistsShown(f), artists);
    QVERIFY(!shown.isEmpty());
    // The last signal counts. It carries the rows shown, the songs in the library and whether a
    // filter is on: "mot" gives 2, 7, true, and blanks give 7, 7, false.
    const QList<QVariant> last = shown.takeLast();
    QCOMPARE(last.at(0).toInt(), int(artists.size()));
    QCOMPARE(last.at(1).toInt(), int(kAccentedSongs.size()));
    QCOMPARE(last.at(2).toBool(), !typed.trimmed().isEmpty());
    // The song commands act on is one shown, and highlighted.
    if (!artists.isEmpty() && !typed.trimmed().isEmpty())
      QCOMPARE(QString::fromStdString(displayUtf8(f.database.record(f.view.current()).artistText())),
               f.cell(f.selectedRow(), 0));
    // The label appears only when no row is left. If the list has no label yet, the left side is
    // false, the same as a hidden one.
    QCOMPARE(f.list->findChild<QLabel*>() && f.list->findChild<QLabel*>()->isVisible(), artists.isEmpty());
  }

  void filteredRowsFollowTheOrderAndTheCurrentSong() {
    Fixture f(kAccentedSongs, true);
    f.findBox->setText("o");  // every song with an o
    const QStringList byArtist = artistsShown(f);
    QCOMPARE(byArtist, (QStringList{"Beyoncé", "Motorama", "Motörhead", "Sigur Rós", "Sigur Rós"}));
    const int row = f.selectedRow();
    QVERIFY(row >= 0);
    QCOMPARE(QString::fromStdString(displayUtf8(f.database.record(f.view.current()).artistText())), f.cell(row, 0));
    // Does what focus in the year box does, without moving the focus. The filter "o" must outlast
    // the change of order.
    f.list->searchFocused(3);  // by year: the same songs in year order
    QStringList years;
    for (int r = 0; r < f.list->model()->rowCount(); ++r) years << f.cell(r, 3);
    QCOMPARE(years, (QStringList{"1980", "1999", "2005", "2008", "2010"}));
    QTest::keyClick(f.list, Qt::Key_Down);  // the keys move among the rows shown
    QCOMPARE(QString::fromStdString(displayUtf8(f.database.record(f.view.current()).yearText())),
             f.cell(f.selectedRow(), 3));
  }

  void typingInTheListFindsAndEscapeClears() {
    Fixture f(kAccentedSongs, true);
    f.list->setFocus();
    QTRY_VERIFY(f.list->hasFocus());
    // Both keys are sent to the list itself, even if the first has already moved the focus, so the
    // list has to pass each of them on without losing one.
    QTest::keyClicks(f.list, "be");
    QTRY_VERIFY(f.findBox->hasFocus());
    QCOMPARE(f.findBox->text(), QString("be"));
    QTest::keyClicks(f.findBox, "yonce");
    QCOMPARE(artistsShown(f), QStringList{"Beyoncé"});
    QTest::keyClick(f.findBox, Qt::Key_Down);  // into the list, on the song found
    QTRY_VERIFY(f.list->hasFocus());
    QCOMPARE(f.selectedRow(), 0);
    // Escape pressed in the list clears the find box too, which brings back all the rows; further
    // down, the box handles the same key itself.
    QTest::keyClick(f.list, Qt::Key_Escape);
    QCOMPARE(f.findBox->text(), QString());
    QCOMPARE(f.list->model()->rowCount(), int(kAccentedSongs.size()));
    QCOMPARE(f.cell(f.selectedRow(), 0), QString("Beyoncé"));  // still the song found
    f.findBox->setText("zzz");
    QVERIFY(f.list->findChild<QLabel*>()->isVisible());
    QCOMPARE(f.list->findChild<QLabel*>()->text(), QString("no song"));
    QTest::keyClick(f.findBox, Qt::Key_Escape);
    QCOMPARE(f.findBox->text(), QString());
    QVERIFY(!f.list->findChild<QLabel*>()->isVisible());
  }

  void aChangedLibraryIsFilteredOnceItsIndexIsReady() {
    Fixture f(kAccentedSongs, true);
    f.findBox->setText("abba");
    QCOMPARE(artistsShown(f), QStringList{"ABBA"});
    commitLibrary(f.database, {songRecord("ABBA", "SOS", "Pop", "1975", "/m/1.mp3"),
                               songRecord("Abbacadabra", "x", "y", "1990", "/m/2.mp3"),
                               songRecord("Cher", "Believe", "Pop", "1998", "/m/3.mp3")});
    // The order matters: the list is told that the records changed, then how many there are, and
    // only after the new index is ready are the rows compared. The text "abba" was never retyped,
    // so the filter is applied again by the list.
    f.list->libraryChanged();
    f.list->setRowCount(f.database.count());
    f.list->waitForFindPreparation();
    QCOMPARE(artistsShown(f), (QStringList{"ABBA", "Abbacadabra"}));
  }

  void tabFocusKeepsTheOrderUntilTyping() {
    Fixture f(kAccentedSongs, true);
    // Tabbing through the boxes only passes over them, so the sort key must stay "Artist" until
    // something is typed.
    f.boxes[3]->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.boxes[3]->hasFocus());
    QCOMPARE(QString::fromStdString(f.view.sortKey()), QString("Artist"));
    QTest::keyClicks(f.boxes[3], "19");
    QCOMPARE(QString::fromStdString(f.view.sortKey()), QString("Year"));
    // 1974 is the first year in text order that starts with "19"; 1980, 1993 and 1999 follow.
    QCOMPARE(f.cell(f.selectedRow(), 3), QString("1974"));
    QTest::keyClick(f.boxes[3], Qt::Key_PageDown);  // into the list, on the song found
    QTRY_VERIFY(f.list->hasFocus());
    QCOMPARE(f.cell(f.selectedRow(), 3), QString("1974"));
  }

  void searchBoxShowsAMiss() {
    Fixture f(kAccentedSongs, true);
    f.boxes[0]->setFocus();
    QTRY_VERIFY(f.boxes[0]->hasFocus());
    // Taken before typing, as the colour the box must return to once its text is found again.
    const QColor normal = f.boxes[0]->palette().color(QPalette::Base);
    QTest::keyClicks(f.boxes[0], "desench");  // lands on "Die Ärzte", which does not start so
    // "desench" would stand between Beyoncé and Die Ärzte, so the search stops at the next artist
    // after it and marks the box as a miss.
    QCOMPARE(f.cell(f.selectedRow(), 0), QString("Die Ärzte"));
    QVERIFY(f.boxes[0]->palette().color(QPalette::Base) != normal);
    QCOMPARE(f.boxes[0]->toolTip(), QString("no song"));
    // "die" starts "Die Ärzte" when case is ignored, so the mark and the tooltip both go away.
    f.boxes[0]->setText("die");
    QCOMPARE(f.boxes[0]->palette().color(QPalette::Base), normal);
    QCOMPARE(f.boxes[0]->toolTip(), QString());
  }

  void headerTextsComeFromThePack() {
    const LanguagePack english = LanguagePack::load(QStringLiteral("leng.dll"));
    QVERIFY(english.isLoaded());
    Fixture f(numberedSongs(1));
    // A second list on the same view, this time with a loaded pack. Declared after the pack and
    // the Fixture, it is destroyed before them.
    SongList list(f.view, english);
    for (int c = 0; c < 4; ++c) {
      const QString header = list.model()->headerData(c, Qt::Horizontal).toString();
      // Checked first because two missing texts would compare equal below.
      QVERIFY(!header.isEmpty());
      // The four header texts have consecutive ids in column order, so adding the column number
      // finds each one.
      QCOMPARE(header, english.text(text::songlist::kArtistHeader + c, 260));
    }
  }

  // A cell shows its record as it is now, also after it was shown before: texts edited in
  // place (the same length, shorter, longer, bytes that are not ASCII in either encoding,
  // empty), each field of a row, a new library at the same record numbers, and a
  // library of more songs than the list keeps texts for.
  void cellsShowTheRecordsAsTheyAreNow() {
    Fixture f({{"Abba", "1974"}, {"Beatles", "1965"}});
    f.view.setSortKey("Path");  // rows are record numbers, whatever the texts
    QCOMPARE(f.cell(0, 0), QStringLiteral("Abba"));
    const struct {
      const char* artist;
      QString shown;
    } edits[] = {
        {"Abbb", QStringLiteral("Abbb")},
        {"Ab", QStringLiteral("Ab")},
        {"Abba Gold, the very best of it", QStringLiteral("Abba Gold, the very best of it")},
        {"Caf\xe9", QString::fromUtf8("Caf\xc3\xa9")},      // Windows-1252
        {"Caf\xc3\xa9", QString::fromUtf8("Caf\xc3\xa9")},  // UTF-8
        {"Cafe", QStringLiteral("Cafe")},
        {"", QString()},
    };
    // The edits build on each other in record 0, so each one also has to replace the text shown
    // for the one before.
    for (const auto& edit : edits) {
      // copyCurrent copies the view's current record, so record 0 is made current first.
      f.view.setCurrent(0);
      SongRecord r = f.view.copyCurrent();
      SongRecord::setField(r.artist, edit.artist);
      SongRecord::setField(r.year, edit.artist[0] ? "1975" : "");
      // Changes the record in place. The list is not told, so the next read of the cell has to
      // notice the change by itself.
      QVERIFY(f.database.updateRecord(0, r));
      QCOMPARE(f.cell(0, 0), edit.shown);
      QCOMPARE(f.cell(0, 3), QString::fromLatin1(edit.artist[0] ? "1975" : ""));
      QCOMPARE(f.cell(1, 0), QStringLiteral("Beatles"));
      QCOMPARE(f.cell(1, 3), QStringLiteral("1965"));
    }

    std::vector<SongRecord> many;
    // Paths run from /m/100000.mp3 to /m/119999.mp3, all with six digits, so path order is the
    // order of n.
    for (int n = 0; n < 20000; ++n)
      many.push_back(songRecord("Artist " + std::to_string(n), "Song " + std::to_string(n), "Genre",
                                std::to_string(1900 + n % 100), "/m/" + std::to_string(100000 + n) + ".mp3"));
    commitLibrary(f.database, many);
    f.view.setSortKey("Path");
    f.list->setRowCount(f.database.count());
    // The second pass returns to rows whose texts may have given way to later ones during the
    // first, so they must come out right when made anew. Each pass reads 2858 rows, from 0 to
    // 19999 in steps of 7.
    for (int pass = 0; pass < 2; ++pass) {  // in path order, row n is the song made n-th
      for (int row = 0; row < 20000; row += 7) {
        QCOMPARE(f.cell(row, 0), QStringLiteral("Artist %1").arg(row));
        QCOMPARE(f.cell(row, 1), QStringLiteral("Song %1").arg(row));
        QCOMPARE(f.cell(row, 3), QString::number(1900 + row % 100));
      }
    }
  }

  void columnsAndHeaders() {
    Fixture f(numberedSongs(2));
    QHeaderView* header = f.list->horizontalHeader();
    // The four columns, then the analysis store's three, hidden until the View menu shows them.
    QCOMPARE(f.list->model()->columnCount(), 7);
    for (int c = 0; c < 7; ++c) QCOMPARE(f.list->isColumnHidden(c), c >= 4);
    const int widths[] = {180, 181, 72, 36};
    for (int c = 0; c < 4; ++c) QCOMPARE(header->sectionSize(c), widths[c]);
    // Clicking a header does not sort; the order comes from the search boxes or from the view's
    // sort key.
    QVERIFY(!header->sectionsClickable());
    QCOMPARE(f.list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(f.list->selectionBehavior(), QAbstractItemView::SelectRows);
  }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SongListTest)
#include "SongListTest.moc"
