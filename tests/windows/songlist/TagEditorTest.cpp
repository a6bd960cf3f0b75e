// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The tag editor over a real library whose songs are real files in a temporary folder:
// commits write the record, Data.sdb and the file's ID3v1 tag; the cell editor's keys;
// closing rebuilds the indexes only after an edit.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <filesystem>

#include "SongTree.h"
#include "LibraryBuilder.h"
#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/TextCodec.h"
#include "windows/songlist/TagEditor.h"

namespace {

// Rows run from 0 to 7. With one digit per number, "Artist 0" to "Artist 7" sort as text in the
// same order as by number, so row i shows song i; an eleventh song would put "Artist 10" ahead of
// "Artist 2" and break the tests that expect "Title 3" in row 3.
constexpr int kSongs = 8;
const char* const kIndexFiles[] = {"a.sdx", "s.sdx", "g.sdx", "y.sdx", "Data.sdb"};

// A library of eight songs with the editor open over it, built anew by each test so that no edit
// reaches another. Member order matters: the folders come before the database, the database before
// its view, and all of them before `owner`, so destruction in reverse order takes the windows down
// while the data they were given still exists.
class Fixture {
 public:
  explicit Fixture(const char* packFile = "leng.dll")
      : database(data.path("Data")), view(database), pack(LanguagePack::load(QString::fromLatin1(packFile))) {
    database.load();
    std::vector<SongRecord> records;
    for (int i = 0; i < kSongs; ++i) {
      const std::string artist = "Artist " + std::to_string(i);
      const std::string file = "song" + std::to_string(i) + ".mp3";
      // The file and its record get the same four values: song 3 is "Artist 3", "Title 3", "Rock",
      // "1993" in both.
      music.writeSong(file, {artist, "Title " + std::to_string(i), "Rock", std::to_string(1990 + i)});
      records.push_back(songRecord(artist, "Title " + std::to_string(i), "Rock", std::to_string(1990 + i), music.path(file)));
    }
    commitLibrary(database, records);
    view.setSortKey("Artist");
    owner.resize(300, 200);
    owner.show();
    editor = new TagEditor(database, view, pack, &owner);
    // open() returns at once, where exec() would block here; the wait after it makes sure the
    // cells have a place on screen before a test clicks one.
    editor->open();
    QVERIFY(QTest::qWaitForWindowExposed(editor.data()));
  }

  // Reads the file from disk on each call, so a test sees what was really written and not what the
  // database holds in memory.
  std::string file(const char* name) const { return SongTree::readAll(database.folder() + "/" + name); }
  // Columns are 0 artist, 1 title, 2 genre and 3 year. visualRect gives viewport coordinates, so
  // the click must go to the viewport and not to the table itself.
  void press(int row, int column) {
    QTableView* list = editor->list();
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Null while no cell is open. Ask again after each key that moves, as the open cell may have
  // changed.
  QLineEdit* cell() const { return editor->cellEditor(); }
  // Row and record number are different things: a row's record can change once the indexes are
  // rebuilt. Tests therefore take the number before they edit and look the record up by it
  // afterwards.
  int recordAt(int row) const { return view.recordNumberAt(row); }

  SongTree music;
  SongTree data;
  SongDatabase database;
  LibraryView view;  // the main list's view
  LanguagePack pack;
  QWidget owner;
  // Becomes null when the editor is deleted, which is how the closing tests notice the end of a
  // close.
  QPointer<TagEditor> editor;
};

// Closes the next message box the program shows (from inside its modal loop) and tells
// its object name through `seen`.
void closeNextMessage(QString* seen) {
  // Must be called before the key that brings up the message: that key press does not return until
  // the message is closed, so only a timer running inside the modal loop can close it. `seen` has
  // to live until then, because the timer writes through it.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, seen] {
    QWidget* modal = QApplication::activeModalWidget();
    // The tag editor is itself the active modal window, so its name is passed over and the timer
    // goes on polling until something else is on top.
    if (!modal || modal->objectName() == QLatin1String("IdEdit")) return;
    *seen = modal->objectName();
    modal->close();
    // The timer is still running its own slot here, so it is deleted later, from the event loop.
    timer->deleteLater();
  });
  timer->start(20);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

class TagEditorTest : public QObject {
  Q_OBJECT

 private slots:
  // The title is the pack's: the English one as it always was, the others their own.
  void titleInEachPack_data() {
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "leng.dll" << "Id3Editor";
    QTest::newRow("Deutsch") << "lger.dll" << "Tag-Editor";
    QTest::newRow("Français") << "lfra.dll" << QString::fromUtf8("\u00c9diteur de tags");
    QTest::newRow("Italiano") << "lita.dll" << "Editor dei tag";
    QTest::newRow("Español") << "lesp.dll" << "Editor de etiquetas";
  }
  void titleInEachPack() {
    QFETCH(QString, pack);
    QFETCH(QString, title);
    Fixture f(pack.toLatin1().constData());
    // Checked first, so that a pack that failed to load is not reported as a wrong title.
    QVERIFY(f.pack.isLoaded());
    QCOMPARE(f.editor->windowTitle(), title);
  }

  void windowAndModality() {
    Fixture f;
    QCOMPARE(f.editor->windowTitle(), QString("Id3Editor"));
    QCOMPARE(f.editor->objectName(), QString("IdEdit"));
    QCOMPARE(f.editor->size(), QSize(500, 300));
    QCOMPARE(QApplication::activeModalWidget(), f.editor.data());
    QCOMPARE(f.editor->list()->model()->rowCount(), kSongs);
  }

  void genreTypedInRow5AndTabWritesEverywhere() {
    Fixture f;
    f.press(5, 2);
    QVERIFY(f.cell());
    QCOMPARE(f.cell()->objectName(), QString::number(control::tags::kEditor));
    QCOMPARE(f.cell()->text(), QString("Rock"));
    const int record = f.recordAt(5);
    // Nothing is cleared first: a cell opens with its text selected, so the first letter replaces
    // "Rock".
    QTest::keyClicks(f.cell(), "Jazz");
    QTest::keyClick(f.cell(), Qt::Key_Tab);

    const SongRecord& stored = f.database.record(record);
    QCOMPARE(QByteArray(stored.genre), QByteArray("Jazz"));
    const std::string sdb = f.file("Data.sdb");
    // Records of 360 bytes follow 8 leading bytes, with the genre 68 bytes into each: record 5's
    // genre starts at 8 + 1800 + 68 = 1876. The comparison reads up to the first zero byte, so it
    // also proves that nothing of a longer old text trails behind.
    QCOMPARE(QByteArray(sdb.data() + 8 + record * 360 + 68), QByteArray("Jazz"));
    const std::string tag = SongTree::lastBytes(stored.path);
    // In an ID3v1 tag the 30 bytes at 97 are the comment, which is where the genre's text goes;
    // the artist's 30 bytes start at 33. Both are filled up with spaces, not zeros.
    QCOMPARE(QByteArray::fromStdString(tag.substr(97, 30)), QByteArray("Jazz").leftJustified(30, ' '));
    QCOMPARE(QByteArray::fromStdString(tag.substr(33, 30)), QByteArray(stored.artist).leftJustified(30, ' '));
    // The editor moved on to the year of the same row, showing the stored year.
    QCOMPARE(f.editor->editedRow(), 5);
    QCOMPARE(f.editor->editedColumn(), 3);
    QCOMPARE(f.cell()->text(), QString(stored.year));
  }

  // The keyboard opens a cell as a click does: F2 and Enter on the list's current cell
  // with its text selected; a typed character replaces the text and is stored by Tab.
  void keysOpenTheCurrentCell_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  }
  void keysOpenTheCurrentCell() {
    QFETCH(int, key);
    Fixture f;
    QTableView* list = f.editor->list();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(3, 1));
    // Making a cell current does not open it; only the key that follows does.
    QVERIFY(!f.cell());
    QTest::keyClick(list, static_cast<Qt::Key>(key));
    QVERIFY(f.cell());
    QCOMPARE(f.editor->editedRow(), 3);
    QCOMPARE(f.editor->editedColumn(), 1);
    QCOMPARE(f.cell()->text(), QString("Title 3"));
    QCOMPARE(f.cell()->selectedText(), QString("Title 3"));
    QVERIFY(f.cell()->hasFocus());
  }
  void typingOpensTheCurrentCellWithTheCharacter() {
    Fixture f;
    QTableView* list = f.editor->list();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(2, 2));
    const int record = f.recordAt(2);
    QTest::keyClick(list, Qt::Key_P, Qt::NoModifier);
    QVERIFY(f.cell());
    QCOMPARE(f.cell()->text(), QString("p"));
    // These letters join the "p" instead of replacing it, so a cell opened by typing must not have
    // its text selected.
    QTest::keyClicks(f.cell(), "op");
    QTest::keyClick(f.cell(), Qt::Key_Tab);
    QCOMPARE(QByteArray(f.database.record(record).genre), QByteArray("pop"));
    // Escape closes the window, committing what the open cell holds.
    QTest::keyClicks(f.cell(), "90");
    QTest::keyClick(f.cell(), Qt::Key_Escape);
    // Closing may hide the window before it is deleted, so either state counts as closed.
    QTRY_VERIFY(f.editor.isNull() || !f.editor->isVisible());
    QCOMPARE(QByteArray(f.database.record(record).year), QByteArray("90"));
  }

  void typedTextIsStoredAsWindows1252() {
    Fixture f;
    f.press(0, 0);
    const int record = f.recordAt(0);
    // Each character is sent with its text given outright, so "ö" arrives as one character. Its
    // two UTF-8 bytes C3 B6 become the single stored byte F6, which makes the name five bytes long
    // in the record and in the tag.
    for (const QChar c : QString::fromUtf8("Bj\xC3\xB6rk"))
      QTest::sendKeyEvent(QTest::Click, f.cell(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(f.cell(), Qt::Key_Down);
    QCOMPARE(QByteArray(f.database.record(record).artist), QByteArray("Bj\xF6rk"));
    QCOMPARE(QByteArray::fromStdString(SongTree::lastBytes(f.database.record(record).path).substr(33, 5)),
             QByteArray("Bj\xF6rk"));
  }

  void edgesStayPutAfterTheCommit_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("shift");
    QTest::newRow("Tab on the last row's year") << kSongs - 1 << 3 << false;
    QTest::newRow("Shift+Tab on the first row's artist") << 0 << 0 << true;
  }

  // With no next or previous cell to go to, Tab still commits and the same cell stays open with
  // the stored text. Up and Down differ: at their edges they commit nothing.
  void edgesStayPutAfterTheCommit() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, shift);
    Fixture f;
    f.press(row, column);
    const int record = f.recordAt(row);
    QTest::keyClicks(f.cell(), "77");
    QTest::keyClick(f.cell(), Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(f.editor->editedRow(), row);
    QCOMPARE(f.editor->editedColumn(), column);
    const SongRecord& stored = f.database.record(record);
    QCOMPARE(QByteArray(column == 3 ? stored.year : stored.artist), QByteArray("77"));
    QCOMPARE(f.cell()->text(), QString("77"));
  }

  void upOnFirstAndDownOnLastLeaveThePendingText_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::newRow("Up on the first row") << 0 << int(Qt::Key_Up);
    QTest::newRow("Down on the last row") << kSongs - 1 << int(Qt::Key_Down);
  }

  void upOnFirstAndDownOnLastLeaveThePendingText() {
    QFETCH(int, row);
    QFETCH(int, key);
    Fixture f;
    f.press(row, 1);
    const int record = f.recordAt(row);
    QLineEdit* before = f.cell();
    QTest::keyClicks(f.cell(), "pending");
    QTest::keyClick(f.cell(), Qt::Key(key));
    // The same widget, not merely an equal one: the key must not close and reopen the cell, which
    // would lose or store the pending text.
    QCOMPARE(f.cell(), before);
    QCOMPARE(f.cell()->text(), QString("pending"));
    QCOMPARE(f.editor->editedRow(), row);
    QVERIFY(QByteArray(f.database.record(record).songname) != QByteArray("pending"));
  }

  void downAndTabWalkTheCells() {
    Fixture f;
    f.press(2, 1);
    QTest::keyClick(f.cell(), Qt::Key_Down);
    QCOMPARE(f.editor->editedRow(), 3);
    // The main list's current song follows the edited row.
    QCOMPARE(f.view.current(), f.recordAt(3));
    QTest::keyClick(f.cell(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(f.editor->editedColumn(), 0);
    QTest::keyClick(f.cell(), Qt::Key_Tab, Qt::ShiftModifier);
    // Shift+Tab from column 0 of row 3 wraps to the last column of row 2.
    QCOMPARE(f.editor->editedRow(), 2);
    QCOMPARE(f.editor->editedColumn(), 3);
    QTest::keyClick(f.cell(), Qt::Key_PageDown);
    QCOMPARE(f.editor->editedRow(), kSongs - 1);
    QTest::keyClick(f.cell(), Qt::Key_PageUp);
    QCOMPARE(f.editor->editedRow(), 0);
  }

  // A cell takes what its field will store: bytes of the stored encoding, so a text is
  // never cut after it was accepted.
  void cellLimitsCountTheStoredBytes_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<int>("storedBytes");
    const QString omega = QString::fromUtf8("\xCE\xA9");
    const QString eAcute = QString::fromUtf8("\xC3\xA9");
    // An omega takes two stored bytes and an e-acute one. The artist's 30 bytes hold 15 omegas,
    // the title's 30 e-acutes. The genre has 10: after nine letters an omega would need an
    // eleventh byte, so it is refused whole and nine bytes remain.
    QTest::newRow("20 omegas in the artist") << 0 << omega.repeated(20) << omega.repeated(15) << 30;
    QTest::newRow("31 e-acutes in the title") << 1 << eAcute.repeated(31) << eAcute.repeated(30) << 30;
    QTest::newRow("an omega after 9 letters of genre") << 2 << QString(9, 'a') + omega << QString(9, 'a') << 9;
    QTest::newRow("omegas in the genre") << 2 << omega.repeated(6) << omega.repeated(5) << 10;
  }

  void cellLimitsCountTheStoredBytes() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, accepted);
    QFETCH(int, storedBytes);
    Fixture f;
    f.press(0, column);
    const int record = f.recordAt(0);
    f.cell()->clear();
    // Sent one by one, so each character is accepted or refused against what the cell already
    // holds.
    for (const QChar c : typed) QTest::sendKeyEvent(QTest::Click, f.cell(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(f.cell()->text(), accepted);
    QTest::keyClick(f.cell(), Qt::Key_Down);
    // A copy, which keeps the bytes alive that `field` points into.
    const SongRecord stored = f.database.record(record);
    const std::string_view field = column == 0 ? stored.artistText() : column == 1 ? stored.songnameText() : stored.genreText();
    QCOMPARE(static_cast<int>(field.size()), storedBytes);
    QCOMPARE(QString::fromStdString(displayUtf8(field)), accepted);
  }

  void aFifthYearCharacterIsRefused() {
    Fixture f;
    f.press(1, 3);
    QTest::keyClicks(f.cell(), "12345");
    QCOMPARE(f.cell()->text(), QString("1234"));
  }

  void closingWithAPendingChangeCommitsAndRebuilds() {
    Fixture f;
    f.press(0, 0);
    const int record = f.recordAt(0);
    QTest::keyClicks(f.cell(), "Zappa");
    QCOMPARE(f.recordAt(0), record);  // the row keeps its place while the window is open
    const std::string before = f.file("a.sdx");
    f.editor->close();
    // The deletion needs the event loop, so this waits for it; the indexes are compared only
    // afterwards.
    QTRY_VERIFY(f.editor.isNull());
    QCOMPARE(QByteArray(f.database.record(record).artist), QByteArray("Zappa"));
    QVERIFY(f.file("a.sdx") != before);
    QCOMPARE(f.view.recordNumberAt(kSongs - 1), record);  // Zappa sorts last now
    // A second database reads the folder afresh, which proves that the new order is on disk and
    // not just in the open view.
    SongDatabase reread(f.database.folder());
    LibraryView rereadView(reread);
    QCOMPARE(reread.load(), SongDatabase::LoadResult::Loaded);
    rereadView.setSortKey("Artist");
    QCOMPARE(rereadView.recordNumberAt(kSongs - 1), record);
  }

  // A program killed from the first commit on finds no index files at its next start, so
  // it rebuilds them from the records; the close writes them again.
  void theFirstCommitRemovesTheIndexFilesUntilTheClose() {
    Fixture f;
    f.press(2, 0);
    const int record = f.recordAt(2);
    QTest::keyClicks(f.cell(), "Zed");
    QTest::keyClick(f.cell(), Qt::Key_Tab);
    for (const char* name : {"a.sdx", "s.sdx", "g.sdx", "y.sdx"}) QVERIFY(!exists(f.database.folder() + "/" + name));
    QCOMPARE(SongTree::lastBytes(f.database.record(record).path).substr(33, 3), std::string("Zed"));
    {
      SongDatabase killed(f.database.folder());  // what a start right now would find
      // The records load even without indexes, and the committed edit is among them.
      QCOMPARE(killed.load(), SongDatabase::LoadResult::IndexesMissing);
      QCOMPARE(QByteArray(killed.record(record).artist), QByteArray("Zed"));
    }
    f.editor->close();
    QTRY_VERIFY(f.editor.isNull());
    SongDatabase reread(f.database.folder());
    LibraryView rereadView(reread);
    QCOMPARE(reread.load(), SongDatabase::LoadResult::Loaded);
    rereadView.setSortKey("Artist");
    QCOMPARE(rereadView.recordNumberAt(kSongs - 1), record);  // Zed sorts last
  }

  void aTagThatCannotBeWrittenLeavesTheRecordAndSaysSo() {
    Fixture f;
    f.press(1, 0);
    const int record = f.recordAt(1);
    const std::string path = f.database.record(record).path;
    std::filesystem::remove(path);  // the file is gone: its tag cannot be written
    const std::string stored = f.file("Data.sdb");
    QTest::keyClicks(f.cell(), "Gone");
    QString message;
    // Set up before the Tab, whose commit fails and shows the message.
    closeNextMessage(&message);
    QTest::keyClick(f.cell(), Qt::Key_Tab);
    QCOMPARE(message, QString("TagNotWritten"));
    // A failed tag write leaves the record in memory and Data.sdb as they were, so library and
    // file cannot disagree.
    QCOMPARE(QByteArray(f.database.record(record).artist), QByteArray("Artist 1"));
    QCOMPARE(f.file("Data.sdb"), stored);
    QVERIFY(!exists(path));  // nothing created in its place
  }

  void closingWithoutACommitLeavesTheIndexFiles() {
    Fixture f;
    std::vector<std::string> before;
    for (const char* name : kIndexFiles) before.push_back(f.file(name));
    f.press(3, 1);
    QTest::keyClick(f.cell(), Qt::Key_Tab);  // moving without a change commits nothing
    f.editor->close();
    QTRY_VERIFY(f.editor.isNull());
    // Data.sdb is compared too: moving through cells must not rewrite even the records.
    for (std::size_t i = 0; i < std::size(kIndexFiles); ++i) QCOMPARE(f.file(kIndexFiles[i]), before[i]);
  }

  void pressBelowTheLastRowCommitsAndOpensNothing() {
    Fixture f;
    f.press(kSongs - 1, 1);
    const int record = f.recordAt(kSongs - 1);
    QTest::keyClicks(f.cell(), "Last");
    const QRect last = f.editor->list()->visualRect(f.editor->list()->model()->index(kSongs - 1, 1));
    // A point 40 pixels under the last row lies on no cell, yet the press still commits the open
    // one.
    QTest::mouseClick(f.editor->list()->viewport(), Qt::LeftButton, {}, QPoint(50, last.bottom() + 40));
    QCOMPARE(QByteArray(f.database.record(record).songname), QByteArray("Last"));
  }
};

// The test class is declared in this source file, so moc's output has to be included after it;
// without that its meta-object is undefined and the program does not link.
QTEST_MAIN(TagEditorTest)
#include "TagEditorTest.moc"
