// The scan dialog on the pack's "SCANDLG" template, over a real library and a song tree in
// temporary folders: the roots offered, scan and removal ending in the commit with its
// three status texts, keyboard selection of a root, and cancel leaving the files untouched.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "SongTree.h"
#include "LibraryBuilder.h"
#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"
#include "library/SongDatabase.h"
#include "windows/scan/ScanDialog.h"

namespace {

using namespace control::scan;

// Null when no modal widget is up or when it is not a QDialog.
QDialog* openDialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

// Null when the control is not a button. The tests click the result directly, so the id has to
// name a button of the dialog.
QAbstractButton* buttonOf(QDialog* dialog, int id) { return qobject_cast<QAbstractButton*>(findControl(dialog, id)); }

// Runs the dialog and, once it is up, does `act` on it; returns every status text shown.
QStringList runScan(SongDatabase& db, const std::vector<std::string>& roots, const std::function<void(QDialog*)>& act) {
  const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
  ScanDialog scan(db, pack);
  scan.setVolumeRoots(roots);
  QStringList shown;
  QObject::connect(&scan, &ScanDialog::statusShown, [&](const QString& text) { shown << text; });
  // run() blocks until the dialog closes, so the action has to be queued beforehand. The zero
  // timer fires inside the dialog's own event loop, when the dialog is already the active modal
  // widget. The action must lead to the dialog closing, or runScan() does not return.
  QTimer::singleShot(0, [&] {
    QDialog* dialog = openDialog();
    if (dialog) act(dialog);
  });
  // A result other than 0 adds a marker to the texts, so a test that compares the end of the list
  // sees it. commitSteps() filters the marker out.
  const int result = scan.run(nullptr);
  if (result != 0) shown << QStringLiteral("<no dialog>");
  return shown;
}

// Sets or clears each row, so afterwards the selection is exactly the given items, whatever was
// selected before. Texts that match no row are ignored.
void select(QDialog* dialog, const QStringList& items) {
  auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
  for (int row = 0; row < drives->count(); ++row)
    drives->item(row)->setSelected(items.contains(drives->item(row)->text()));
}

// Gives the selected rows from top to bottom, not in the order they were selected, so expected
// lists are written in row order.
QStringList selectedRoots(QListWidget* drives) {
  QStringList selected;
  for (int row = 0; row < drives->count(); ++row)
    if (drives->item(row)->isSelected()) selected << drives->item(row)->text();
  return selected;
}

// Drops the live progress texts, whose number depends on the scan, and keeps order and repeats. A
// step shown twice therefore fails the comparison with kCommitSteps.
QStringList commitSteps(const QStringList& shown) {
  QStringList steps;
  for (const QString& text : shown)
    if (text == "Erstelle Indizes" || text == "Sortiere" || text == "Schreibe Dateien") steps << text;
  return steps;
}

// The wording has to match the filter in commitSteps() as well as the language pack: a text
// changed only here would be filtered out and never compare equal.
const QStringList kCommitSteps{"Erstelle Indizes", "Sortiere", "Schreibe Dateien"};

}  // namespace

// Each test fills the two trees, runs the dialog through runScan() and then checks the status
// texts, the database in memory and often the bytes on disk. The checks stand after runScan()
// because a failing QCOMPARE inside the lambda would return from the lambda alone and leave the
// dialog open.
class ScanDialogTest : public QObject {
  Q_OBJECT

  SongTree* music = nullptr;
  // Kept apart from the music tree so that a scan of the music does not walk through the library's
  // own files.
  SongTree* data = nullptr;
  std::string dataFolder() const { return data->path("Data"); }

 private slots:
  // Qt Test calls init() and cleanup() by name around each test function and around each data row,
  // so no row sees the files of another.
  void init() {
    music = new SongTree;
    data = new SongTree;
  }
  // Also runs after a failed check has returned early from a test. The test's local database is
  // gone by then, so its folder can be removed.
  void cleanup() {
    delete music;
    delete data;
  }

  void listsTheRootsInOrder() {
    SongDatabase db(dataFolder());
    db.load();
    QStringList items;
    runScan(db, {"/", "/home/dj", "/media/usb"}, [&](QDialog* dialog) {
      auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
      for (int row = 0; row < drives->count(); ++row) items << drives->item(row)->text();
      buttonOf(dialog, kCancel)->click();
    });
    QCOMPARE(items, (QStringList{"/", "/home/dj", "/media/usb"}));
    // Nothing has been committed in this folder, so this is the key the database has without a
    // stored library.
    QCOMPARE(QString::fromStdString(db.sortKey()), QString("Path"));
  }

  // The song of folder b is written first and still comes second in the library. No click closes
  // the dialog here: it has to close by itself after the commit. The extension "MP3" in capitals
  // counts as a song.
  void scanCommitsWithTheThreeStepsInOrder() {
    music->writeSong("b/Song.mp3", {"Beta", "Two", "Rock", "1999"});
    music->writeSong("a/song.MP3", {"Alpha", "One", "Pop", "2000"});
    SongDatabase db(dataFolder());
    db.load();
    const QStringList shown = runScan(db, {music->root()}, [&](QDialog* dialog) {
      select(dialog, {QString::fromStdString(music->root())});
      buttonOf(dialog, kScanButton)->click();
    });
    // The first check proves that each step came once and in order, the second that no other text
    // followed them.
    QCOMPARE(commitSteps(shown), kCommitSteps);
    QCOMPARE(shown.mid(shown.size() - 3), kCommitSteps);  // after the live progress
    QVERIFY(shown.front().contains(QString::fromStdString(music->root())));
    QCOMPARE(db.count(), 2);
    // A second database on the same folder proves that the songs reached the files and not just
    // the first object's memory.
    SongDatabase reread(dataFolder());
    reread.load();
    QCOMPARE(reread.count(), 2);
    QCOMPARE(QString::fromStdString(std::string(reread.record(0).artistText())), QString("Alpha"));
    QCOMPARE(QString::fromStdString(std::string(reread.record(1).pathText())),
             QString::fromStdString(music->path("b/Song.mp3")));
  }

  void aCommitThatCannotBeWrittenSaysSoInThePacksWords() {
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("A", "", "", "", "/m/a.mp3")});
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    // A folder in the new file's place blocks its creation even for root, which permission bits
    // would not.
    std::filesystem::create_directory(dataFolder() + "/Data.sdb.new");  // the new file cannot be made
    QString message;
    QTimer watch;
    // The message box opens its own event loop inside the scan dialog's, so a repeating timer
    // looks for it. The scan dialog is modal too, hence the test of the object name.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() != QLatin1String("NotWritable")) return;
      // "qt_msgbox_label" is the name QMessageBox gives its text label. The text is taken before
      // close(), which lets the scan dialog go on and runScan() return.
      message = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      modal->close();
    });
    // Started before runScan(), which blocks until the message box has been closed.
    watch.start(20);
    runScan(db, {music->root()}, [](QDialog* dialog) { buttonOf(dialog, kScanButton)->click(); });
    QCOMPARE(message, QString::fromStdString(dataFolder() + "/Data.sdb") +
                          " cannot be written: the disk is read-only or full, or you may not write there. Nothing was "
                          "changed.");
    // The failed commit leaves both sides as they were: one song in memory and the same bytes on
    // disk.
    QCOMPARE(db.count(), 1);
    QCOMPARE(SongTree::readAll(dataFolder() + "/Data.sdb"), before);
  }

  // With no root selected the scan button still runs the commit. The two songs have no files made
  // by this test and stay in the library, so a scan does not drop missing songs; that is the
  // remove button's work.
  void noRootSelectedRewritesTheLibrary() {
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("Z", "", "", "", "/m/z.mp3"), songRecord("A", "", "", "", "/m/a.mp3")});
    const QStringList shown = runScan(db, {music->root()}, [](QDialog* dialog) { buttonOf(dialog, kScanButton)->click(); });
    QCOMPARE(commitSteps(shown), kCommitSteps);
    QCOMPARE(db.count(), 2);
    QCOMPARE(QString::fromStdString(std::string(db.record(0).pathText())), QString("/m/a.mp3"));
  }

  // Neither path has a file in the music tree. When removal would empty the library, it commits
  // nothing and both songs stay; with one file present, as in the next test, the missing song
  // goes.
  void removalWithEveryFileMissingWritesNothing() {
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("A", "", "", "", music->path("gone1.mp3")),
                       songRecord("B", "", "", "", music->path("gone2.mp3"))});
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    const QStringList shown = runScan(db, {}, [](QDialog* dialog) { buttonOf(dialog, kRemoveButton)->click(); });
    QVERIFY(commitSteps(shown).isEmpty());
    QCOMPARE(db.count(), 2);
    QCOMPARE(SongTree::readAll(dataFolder() + "/Data.sdb"), before);
  }

  void removalDropsTheMissingSong() {
    music->writeSong("here.mp3", {"Here", "", "", ""});
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("Here", "", "", "", music->path("here.mp3")),
                       songRecord("Gone", "", "", "", music->path("gone.mp3"))});
    // The root list is empty: removal checks the library's own paths and needs no root.
    const QStringList shown = runScan(db, {}, [](QDialog* dialog) { buttonOf(dialog, kRemoveButton)->click(); });
    QCOMPARE(commitSteps(shown), kCommitSteps);
    QCOMPARE(db.count(), 1);
    QCOMPARE(QString::fromStdString(std::string(db.record(0).artistText())), QString("Here"));
  }

  // The list as a system offers it with its root folder a mount point, and without (a
  // container or chroot: only home and music); a root chosen by typing its path or with
  // the arrow keys, then Space, is the one selected and the one scanned.
  void keyboardSelectsOneRoot_data() {
    // Seven rows result: four with the root folder mounted and three without, where the typed home
    // path is left out.
    QTest::addColumn<bool>("rootMounted");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("musicFolder");  // else the home folder, a prefix of it
    for (bool rootMounted : {true, false}) {
      const char* system = rootMounted ? "root mounted" : "no root mount";
      for (bool typed : {true, false})
        for (bool musicFolder : {true, false})
          // A new type-ahead begins below the current row (the first), so the typed home
          // path lands on the music folder when home is the first row: left out.
          if (rootMounted || !typed || musicFolder)
            QTest::addRow("%s, %s, %s", system, typed ? "typed" : "arrows", musicFolder ? "music" : "home")
              << rootMounted << typed << musicFolder;
    }
  }

  void keyboardSelectsOneRoot() {
    QFETCH(bool, rootMounted);
    QFETCH(bool, typed);
    QFETCH(bool, musicFolder);
    music->writeSong("Music/a.mp3", {"A", "", "", ""});
    music->writeSong("Music/Rock/b.mp3", {"B", "", "", ""});
    music->writeSong("Other/c.mp3", {"C", "", "", ""});
    // The home path is a prefix of the music path, so a search that stopped at the first match
    // would select the wrong row. With "/" in front the rows are 0 for "/", 1 for home and 2 for
    // music.
    std::vector<std::string> roots = {music->root(), music->path("Music")};
    if (rootMounted) roots.insert(roots.begin(), "/");
    const QString chosen = QString::fromStdString(musicFolder ? music->path("Music") : music->root());
    SongDatabase db(dataFolder());
    db.load();
    QStringList selected;
    runScan(db, roots, [&](QDialog* dialog) {
      auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
      drives->setFocus();
      // The first row is current and nothing selected, as when the list takes the focus.
      drives->selectionModel()->setCurrentIndex(drives->model()->index(0, 0), QItemSelectionModel::NoUpdate);
      if (typed) {
        QTest::keyClicks(drives, chosen);
      } else {
        // The row number is the number of Down presses from row 0. With "/" mounted the music
        // folder takes two; home without it takes none, as it is already current.
        const int row = int(std::find(roots.begin(), roots.end(), chosen.toStdString()) - roots.begin());
        for (int i = 0; i < row; ++i) QTest::keyClick(drives, Qt::Key_Down);
      }
      QTest::keyClick(drives, Qt::Key_Space);
      selected = selectedRoots(drives);
      // Scans only when the selection is right. Otherwise the dialog is cancelled, so a wrong row
      // such as "/" is not walked and the comparison below reports the failure.
      buttonOf(dialog, selected == QStringList{chosen} ? kScanButton : kCancel)->click();
    });
    QCOMPARE(selected, QStringList{chosen});
    // The music folder holds a.mp3 and Rock/b.mp3, which makes 2; the home folder adds
    // Other/c.mp3, which makes 3.
    QCOMPARE(db.count(), musicFolder ? 2 : 3);
  }

  void spaceTogglesAndTypingKeepsTheSelection() {
    SongDatabase db(dataFolder());
    db.load();
    QStringList afterTyping, afterSecondSpace;
    runScan(db, {"/home/dj", "/home/dj/Music", "/media/usb"}, [&](QDialog* dialog) {
      auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
      drives->selectionModel()->setCurrentIndex(drives->model()->index(0, 0), QItemSelectionModel::NoUpdate);
      // Space selects row 0. Typing "/media" moves the current row to 2 without clearing that
      // selection, and the next Space adds row 2 to it.
      QTest::keyClick(drives, Qt::Key_Space);
      QTest::keyClicks(drives, "/media");
      QTest::keyClick(drives, Qt::Key_Space);
      afterTyping = selectedRoots(drives);
      // Up leads to row 1, which is not selected. The first Space selects it and the second takes
      // it out again, so the list ends as it was after typing.
      QTest::keyClick(drives, Qt::Key_Up);
      QTest::keyClick(drives, Qt::Key_Space);
      QTest::keyClick(drives, Qt::Key_Space);
      afterSecondSpace = selectedRoots(drives);
      buttonOf(dialog, kCancel)->click();
    });
    QCOMPARE(afterTyping, (QStringList{"/home/dj", "/media/usb"}));
    QCOMPARE(afterSecondSpace, afterTyping);
  }

  void cancelLeavesTheFilesUntouched_data() {
    QTest::addColumn<bool>("startWalkFirst");
    QTest::newRow("after opening") << false;
    QTest::newRow("during a walk") << true;
  }

  void cancelLeavesTheFilesUntouched() {
    QFETCH(bool, startWalkFirst);
    // 400 folders with one file each give the walk enough work to be still under way when the
    // cancel click follows the scan click in the same handler.
    for (int i = 0; i < 400; ++i) music->writeUntagged("f" + std::to_string(i) + "/s.mp3");
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("Kept", "", "", "", "/m/kept.mp3")});
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    // The index file is compared as well as the song file, so a cancel that rewrote just one of
    // them would show.
    const std::string index = SongTree::readAll(dataFolder() + "/a.sdx");
    const QStringList shown = runScan(db, {music->root()}, [&](QDialog* dialog) {
      if (startWalkFirst) {
        select(dialog, {QString::fromStdString(music->root())});
        buttonOf(dialog, kScanButton)->click();
      }
      buttonOf(dialog, kCancel)->click();
    });
    QVERIFY(commitSteps(shown).isEmpty());
    QCOMPARE(db.count(), 1);
    QCOMPARE(SongTree::readAll(dataFolder() + "/Data.sdb"), before);
    QCOMPARE(SongTree::readAll(dataFolder() + "/a.sdx"), index);
  }

  // QDialog answers the Escape key with reject(), so the test calls it directly and needs no
  // keyboard focus.
  void escapeCancelsToo() {
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("Kept", "", "", "", "/m/kept.mp3")});
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    runScan(db, {music->root()}, [](QDialog* dialog) { dialog->reject(); });
    QCOMPARE(SongTree::readAll(dataFolder() + "/Data.sdb"), before);
  }
};

// Supplies main() with the QApplication the widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ScanDialogTest)
#include "ScanDialogTest.moc"
