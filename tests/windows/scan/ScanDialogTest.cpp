// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The scan dialog on the pack's "SCANDLG" template, over a real library and a song tree in
// temporary folders: the roots offered, scan and removal ending in the commit with its
// three status texts in each pack's words, a commit that cannot be written and its message,
// keyboard selection of a root, cancel leaving the files untouched, and the main list's
// view left alone.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "SongTree.h"
#include "LibraryBuilder.h"
#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/WriteMessages.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "settings/IniFile.h"
#include "windows/scan/ScanDialog.h"

namespace {

using namespace control::scan;

// ScanDialog::run blocks in its own event loop, so the tests reach the dialog from outside, as the
// modal widget on top. The cast gives null when no modal widget is up or when it is not a QDialog.
QDialog* openDialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

// The tests click the result without a check, so the id must belong to a button of the template.
QAbstractButton* buttonOf(QDialog* dialog, int id) { return qobject_cast<QAbstractButton*>(findControl(dialog, id)); }

// Runs the dialog and, once it is up, does `act` on it; returns every status text shown.
QStringList runScan(SongDatabase& db, const std::vector<std::string>& roots, const std::function<void(QDialog*)>& act,
                    const QString& packFile = QStringLiteral("leng.dll")) {
  const LanguagePack pack = LanguagePack::load(packFile);
  ScanDialog scan(db, pack);
  scan.setVolumeRoots(roots);
  QStringList shown;
  // No context object is given, so the lambda runs directly at each emit and the texts are kept in
  // the order they were shown.
  QObject::connect(&scan, &ScanDialog::statusShown, [&](const QString& text) { shown << text; });
  // Queued before run() because run() does not return while the dialog is open; the zero timer
  // fires as soon as the dialog's event loop turns. `act` has to cancel the dialog or start work
  // that ends it, or run() would wait on.
  QTimer::singleShot(0, [&] {
    QDialog* dialog = openDialog();
    if (dialog) act(dialog);
  });
  const int result = scan.run(nullptr);
  // The mark goes in last, so a failed run also breaks the tests that compare the final three
  // texts with the commit steps.
  if (result != 0) shown << QStringLiteral("<no dialog>");
  return shown;
}

// Sets the state of every row, so a row not named in `items` loses its selection. The match is on
// the whole row text: a root shown with a volume label is not found by its bare path.
void select(QDialog* dialog, const QStringList& items) {
  auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
  for (int row = 0; row < drives->count(); ++row)
    drives->item(row)->setSelected(items.contains(drives->item(row)->text()));
}

// The result is in row order, whatever order the rows were selected in, so it can be compared with
// a fixed list.
QStringList selectedRoots(QListWidget* drives) {
  QStringList selected;
  for (int row = 0; row < drives->count(); ++row)
    if (drives->item(row)->isSelected()) selected << drives->item(row)->text();
  return selected;
}

// The commit's three steps as the English pack words them.
const QStringList kCommitSteps{"Building indexes", "Sorting", "Writing files"};

// Repeats and order are kept, so equality with the steps proves that each was shown exactly once
// and in sequence; filtering out duplicates here would hide a second commit.
QStringList commitSteps(const QStringList& shown, const QStringList& steps = kCommitSteps) {
  QStringList seen;
  for (const QString& text : shown)
    if (steps.contains(text)) seen << text;
  return seen;
}

// The text of the message box named NotWritable that `run` brings up (closed at once).
QString notWritableMessage(const std::function<void()>& run) {
  QString message;
  // `run` blocks in nested modal loops, so the box can only be caught from a timer that those
  // loops keep serving. If it never appears, the message stays empty and the caller's comparison
  // fails.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // While the scan dialog itself is the active modal widget its name does not match, and the
    // next tick looks again.
    if (!modal || modal->objectName() != QLatin1String("NotWritable")) return;
    // Qt gives this object name to the text label inside a QMessageBox.
    message = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
    // Closing the box lets the code that showed it go on, so that `run` can return.
    modal->close();
  });
  watch.start(20);
  run();
  return message;
}

}  // namespace

class ScanDialogTest : public QObject {
  Q_OBJECT

  SongTree* music = nullptr;
  // The library lives in a tree of its own, apart from the songs, so a scan of the music root does
  // not walk over the library's files.
  SongTree* data = nullptr;
  std::string dataFolder() const { return data->path("Data"); }

 private slots:
  // Qt Test calls init and cleanup around each test function and again for each data row, so no
  // row sees the files of another.
  void init() {
    music = new SongTree;
    data = new SongTree;
  }
  // A failed QCOMPARE returns from the test at once, but cleanup still runs, which is why the
  // trees are freed here and not at the end of the tests.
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
      // Without this click run() would not come back and the test would hang.
      buttonOf(dialog, kCancel)->click();
    });
    QCOMPARE(items, (QStringList{"/", "/home/dj", "/media/usb"}));
  }

  // The scan works on the records in path order by number: the main list's order and
  // current record stay as they were, and its listeners hear nothing, through the commit.
  void theScanLeavesTheMainViewAlone() {
    music->writeSong("b/Song.mp3", {"Beta", "Two", "Rock", "1999"});
    music->writeSong("a/song.MP3", {"Alpha", "One", "Pop", "2000"});
    SongDatabase db(dataFolder());
    LibraryView main(db);
    db.load();
    commitLibrary(db, {songRecord("Cher", "", "Dance", "", "/m/c.mp3"), songRecord("Abba", "", "Pop", "", "/m/a.mp3")});
    main.setSortKey("Genre");
    main.setCurrent(1);
    int calls = 0;
    // Added after the sort key and the current record are set, so the setup is not counted. The
    // address of `calls` is the key that removes the listener again below.
    main.addChangeListener(&calls, [&calls] { ++calls; });
    runScan(db, {music->root()}, [&](QDialog* dialog) {
      select(dialog, {QString::fromStdString(music->root())});
      buttonOf(dialog, kScanButton)->click();
    });
    // Two committed records and two scanned songs make four: the scan adds to the library and does
    // not drop the /m songs, which lie outside the root.
    QCOMPARE(db.count(), 4);  // the scan ran to its commit
    QCOMPARE(QString::fromStdString(main.sortKey()), QString("Genre"));
    QCOMPARE(main.current(), 1);
    QCOMPARE(calls, 0);
    main.removeChangeListener(&calls);
  }

  void scanCommitsWithTheThreeStepsInOrder() {
    music->writeSong("b/Song.mp3", {"Beta", "Two", "Rock", "1999"});
    music->writeSong("a/song.MP3", {"Alpha", "One", "Pop", "2000"});
    SongDatabase db(dataFolder());
    db.load();
    const QStringList shown = runScan(db, {music->root()}, [&](QDialog* dialog) {
      select(dialog, {QString::fromStdString(music->root())});
      buttonOf(dialog, kScanButton)->click();
    });
    QCOMPARE(commitSteps(shown), kCommitSteps);
    // The check above finds the steps anywhere in the list; this one adds that no status follows
    // them.
    QCOMPARE(shown.mid(shown.size() - 3), kCommitSteps);  // after the live progress
    // The first live status names the folder being walked, and the walk begins at the root itself.
    QVERIFY(shown.front().contains(QString::fromStdString(music->root())));
    QCOMPARE(db.count(), 2);
    // A second database on the same folder has only the files to go by, so it shows that the
    // commit reached the disk and not just the memory of `db`.
    SongDatabase reread(dataFolder());
    reread.load();
    QCOMPARE(reread.count(), 2);
    // Alpha was written second but is record 0, because a/song.MP3 comes before b/Song.mp3 in path
    // order. It also shows that the extension is accepted in capitals.
    QCOMPARE(QString::fromStdString(std::string(reread.record(0).artistText())), QString("Alpha"));
    QCOMPARE(QString::fromStdString(std::string(reread.record(1).pathText())),
             QString::fromStdString(music->path("b/Song.mp3")));
  }

  void aCommitThatCannotBeWrittenSaysSoInThePacksWords() {
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("A", "", "", "", "/m/a.mp3")});
    // Read after the setup's own commit and before the failing one, so a changed byte can only
    // come from the scan.
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    // A folder under that name makes opening it for writing fail with EISDIR, even for a user whom
    // file permissions would not stop.
    std::filesystem::create_directory(dataFolder() + "/Data.sdb.new");  // the new file cannot be made
    // No root is selected, so the scan goes straight to the commit, where the write fails.
    const QString message = notWritableMessage(
        [&] { runScan(db, {music->root()}, [](QDialog* dialog) { buttonOf(dialog, kScanButton)->click(); }); });
    // The file that failed and the reason for its errno, both in the pack's words.
    QCOMPARE(message, QString::fromStdString(dataFolder() + "/Data.sdb.new") +
                          QStringLiteral(" cannot be written: the system reported error %1. Nothing was changed.").arg(EISDIR));
    QCOMPARE(db.count(), 1);
    QCOMPARE(SongTree::readAll(dataFolder() + "/Data.sdb"), before);
  }

  // The words of a failed write for the common errno values, as the message box says them.
  void writeFailureInThePacksWords_data() {
    // The rows use the errno names because their numbers differ between systems.
    QTest::addColumn<QString>("pack");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("English, disk full") << "leng.dll" << ENOSPC
        << "Data/Data.sdb.new cannot be written: the disk is full. Nothing was changed.";
    QTest::newRow("Deutsch, disk full") << "lger.dll" << ENOSPC
        << QString::fromUtf8("Data/Data.sdb.new kann nicht geschrieben werden: Der Datentr\u00e4ger ist voll. "
                             "Es wurde nichts ge\u00e4ndert.");
    QTest::newRow("English, read-only") << "leng.dll" << EROFS
        << "Data/Data.sdb.new cannot be written: the disk is read-only. Nothing was changed.";
    QTest::newRow("English, no permission") << "leng.dll" << EACCES
        << "Data/Data.sdb.new cannot be written: you may not write there. Nothing was changed.";
    QTest::newRow("English, quota") << "leng.dll" << EDQUOT
        << "Data/Data.sdb.new cannot be written: your disk quota is used up. Nothing was changed.";
    QTest::newRow("English, input/output") << "leng.dll" << EIO
        << "Data/Data.sdb.new cannot be written: the disk reported a read or write error. Nothing was changed.";
    // EXDEV has no wording of its own in the pack, so the general sentence with the number is
    // expected.
    QTest::newRow("English, other") << "leng.dll" << EXDEV
        << QStringLiteral("Data/Data.sdb.new cannot be written: the system reported error %1. Nothing was changed.")
               .arg(EXDEV);
    QTest::newRow("Español, disk full") << "lesp.dll" << ENOSPC
        << QString::fromUtf8("No se puede escribir Data/Data.sdb.new: el disco est\u00e1 lleno. No se ha cambiado nada.");
  }
  void writeFailureInThePacksWords() {
    QFETCH(QString, pack);
    QFETCH(int, error);
    QFETCH(QString, message);
    const LanguagePack language = LanguagePack::load(pack);
    // The failure is built by hand, so the test needs no full or read-only disk.
    const FileStatus failure = FileStatus::failed("create", "Data/Data.sdb.new", error);
    // First the text as the function returns it, then the same text read back from the box that
    // showWriteFailed opens.
    QCOMPARE(writeFailureText(language, failure), message);
    QCOMPARE(notWritableMessage([&] { showWriteFailed(nullptr, language, failure, QStringLiteral("Data/Data.sdb")); }),
             message);
  }

  // Each pack words the live count and the commit steps in its own language.
  void statusInEachPack_data() {
    QTest::addColumn<QString>("pack");
    // The pattern is anchored at both ends, so a word left over from another language fails it.
    QTest::addColumn<QString>("count");  // the live count under the folder, as a pattern
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("English") << "leng.dll" << "^\\d+ folders, \\d+ songs$" << kCommitSteps;
    QTest::newRow("Deutsch") << "lger.dll" << "^\\d+ Ordner, \\d+ Titel$"
                             << QStringList{"Erstelle Indizes", "Sortiere", "Schreibe Dateien"};
    QTest::newRow("Français") << "lfra.dll" << "^\\d+ dossiers, \\d+ morceaux$"
                              << QStringList{QString::fromUtf8("Cr\u00e9ation des index"), "Tri",
                                             QString::fromUtf8("\u00c9criture des fichiers")};
    QTest::newRow("Italiano") << "lita.dll" << "^\\d+ cartelle, \\d+ brani$"
                              << QStringList{"Creazione degli indici", "Ordinamento", "Scrittura dei file"};
    QTest::newRow("Español") << "lesp.dll" << "^\\d+ carpetas, \\d+ canciones$"
                             << QStringList{QString::fromUtf8("Creando los \u00edndices"), "Ordenando",
                                            "Escribiendo los archivos"};
  }
  void statusInEachPack() {
    QFETCH(QString, pack);
    QFETCH(QString, count);
    QFETCH(QStringList, steps);
    music->writeSong("a/one.mp3", {"One", "", "", ""});
    SongDatabase db(dataFolder());
    db.load();
    const QStringList shown = runScan(
        db, {music->root()},
        [&](QDialog* dialog) {
          select(dialog, {QString::fromStdString(music->root())});
          buttonOf(dialog, kScanButton)->click();
        },
        pack);
    QCOMPARE(shown.mid(shown.size() - 3), steps);
    // What comes before the three steps is the live progress: for ten texts, the first seven.
    const QStringList live = shown.mid(0, shown.size() - 3);
    // The loop below would pass on an empty list, so at least one live text is required first.
    QVERIFY2(!live.isEmpty(), "no live count shown");
    // The text has the folder on its first line and the count after it; section(..., 1) drops the
    // first line, so "/x/a\n2 folders, 1 songs" leaves "2 folders, 1 songs".
    for (const QString& text : live)
      QVERIFY2(QRegularExpression(count).match(text.section(QLatin1Char('\n'), 1)).hasMatch(), qPrintable(text));
    QCOMPARE(db.count(), 1);
  }

  // With nothing selected there is no walk, but the commit still runs all its steps. Both records
  // stay although their files do not exist, since dropping missing songs is left to the removal
  // button.
  void noRootSelectedRewritesTheLibrary() {
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("Z", "", "", "", "/m/z.mp3"), songRecord("A", "", "", "", "/m/a.mp3")});
    const QStringList shown = runScan(db, {music->root()}, [](QDialog* dialog) { buttonOf(dialog, kScanButton)->click(); });
    QCOMPARE(commitSteps(shown), kCommitSteps);
    QCOMPARE(db.count(), 2);
    // Z was handed over first, but the records are numbered by path, so /m/a.mp3 is record 0.
    QCOMPARE(QString::fromStdString(std::string(db.record(0).pathText())), QString("/m/a.mp3"));
  }

  // When no file of the library is found, the removal keeps all the records and starts no commit,
  // so an absent drive does not empty the library.
  void removalWithEveryFileMissingWritesNothing() {
    SongDatabase db(dataFolder());
    db.load();
    // The folder exists but neither file was written to it, so both records count as missing.
    commitLibrary(db, {songRecord("A", "", "", "", music->path("gone1.mp3")),
                       songRecord("B", "", "", "", music->path("gone2.mp3"))});
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    // The roots are empty because the removal goes through the records' own paths and not through
    // the list.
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
    const QStringList shown = runScan(db, {}, [](QDialog* dialog) { buttonOf(dialog, kRemoveButton)->click(); });
    QCOMPARE(commitSteps(shown), kCommitSteps);
    // The status counts the records checked against the total before the removal, so the total is
    // 2 although one record is about to go.
    QVERIFY(QRegularExpression("^\\d / 2 songs$").match(shown.front().section(QLatin1Char('\n'), 1)).hasMatch());
    QCOMPARE(db.count(), 1);
    QCOMPARE(QString::fromStdString(std::string(db.record(0).artistText())), QString("Here"));
  }

  // The list as a system offers it with its root folder a mount point, and without (a
  // container or chroot: only home and music); a root chosen by typing its path or with
  // the arrow keys, then Space, is the one selected and the one scanned.
  void keyboardSelectsOneRoot_data() {
    QTest::addColumn<bool>("rootMounted");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("musicFolder");  // else the home folder, a prefix of it
    // Eight combinations less the one left out below give seven rows.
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
    // The home path is a prefix of the music path, so a match that stopped too early would pick
    // the wrong row.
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
        // The row is also the number of presses: with "/" mounted the music folder is row 2 and
        // takes two, while without it the home folder is row 0 and takes none.
        const int row = int(std::find(roots.begin(), roots.end(), chosen.toStdString()) - roots.begin());
        for (int i = 0; i < row; ++i) QTest::keyClick(drives, Qt::Key_Down);
      }
      QTest::keyClick(drives, Qt::Key_Space);
      selected = selectedRoots(drives);
      // Scan is pressed only if the right root is selected; otherwise a wrong choice could walk
      // the whole real file system from "/".
      buttonOf(dialog, selected == QStringList{chosen} ? kScanButton : kCancel)->click();
    });
    QCOMPARE(selected, QStringList{chosen});
    // The music folder holds a.mp3 and, one level down, b.mp3; the home folder adds Other/c.mp3.
    QCOMPARE(db.count(), musicFolder ? 2 : 3);
  }

  void spaceTogglesAndTypingKeepsTheSelection() {
    SongDatabase db(dataFolder());
    db.load();
    QStringList afterTyping, afterSecondSpace;
    runScan(db, {"/home/dj", "/home/dj/Music", "/media/usb"}, [&](QDialog* dialog) {
      auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
      drives->selectionModel()->setCurrentIndex(drives->model()->index(0, 0), QItemSelectionModel::NoUpdate);
      QTest::keyClick(drives, Qt::Key_Space);
      // The first "/" moves to /home/dj/Music and the "m" on to /media/usb. Only the current row
      // moves; the selection made by Space stays.
      QTest::keyClicks(drives, "/media");
      QTest::keyClick(drives, Qt::Key_Space);
      afterTyping = selectedRoots(drives);
      // Up leads to /home/dj/Music, which is not selected; the two Spaces select it and clear it
      // again, so the selection must end as it was.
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
    // In the first row Cancel comes before any work, in the second while the walk is under way.
    QTest::addColumn<bool>("startWalkFirst");
    QTest::newRow("after opening") << false;
    QTest::newRow("during a walk") << true;
  }

  void cancelLeavesTheFilesUntouched() {
    QFETCH(bool, startWalkFirst);
    // So many folders keep the walk going until the Cancel click that follows at once; a walk that
    // had already ended would have gone on to the commit.
    for (int i = 0; i < 400; ++i) music->writeUntagged("f" + std::to_string(i) + "/s.mp3");
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("Kept", "", "", "", "/m/kept.mp3")});
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    // The index file is compared as well as the data file, since a commit also builds the indexes.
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

  // "Add folder..." lists the chosen folder selected, the scan walks it alone, and the
  // next showing lists it again from mxl.ini.
  void anAddedFolderIsScannedAndKept() {
    music->writeSong("home/a.mp3", {"Home", "", "", ""});
    music->writeSong("srv/music/b.mp3", {"Outside", "", "", ""});
    SongDatabase db(dataFolder());
    db.load();
    // One settings file serves both dialogs and is the link by which the second learns of the
    // folder.
    IniFile ini(data->path("mxl.ini"));
    const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
    const QString added = QString::fromStdString(music->path("srv/music"));
    QStringList listed;
    QString title;
    {
      // The block destroys the first dialog before the second is made, so the folder cannot be
      // carried over in the dialog's memory.
      ScanDialog scan(db, pack);
      scan.setVolumeRoots({music->path("home")});
      scan.setFolderSettings(&ini);
      // Stands in for the system's folder dialog. It notes the title it is asked to show and
      // returns the path with a slash at the end, which must be gone in the list and in the
      // settings.
      scan.setFolderChooser([&](QWidget*, const QString& asked) {
        title = asked;
        return added + QLatin1Char('/');
      });
      QTimer::singleShot(0, [&] {
        QDialog* dialog = openDialog();
        buttonOf(dialog, control::find::kAddFolderButton)->click();
        // Read before the scan starts, to show that adding the folder selects it and nothing else.
        listed = selectedRoots(qobject_cast<QListWidget*>(findControl(dialog, kDriveList)));
        buttonOf(dialog, kScanButton)->click();
      });
      QCOMPARE(scan.run(nullptr), 0);
    }
    QCOMPARE(title, QString("Choose a folder to scan"));
    QCOMPARE(listed, QStringList{added});
    // Only the song under srv/music was added; the home folder is listed but not selected, so its
    // song stays out.
    QCOMPARE(db.count(), 1);
    QCOMPARE(QString::fromStdString(std::string(db.record(0).artistText())), QString("Outside"));
    QCOMPARE(QString::fromStdString(ini.readText("Scan", "Folder1", "", 4096)), added);

    QStringList items;
    ScanDialog again(db, pack);
    again.setVolumeRoots({music->path("home")});
    again.setFolderSettings(&ini);
    QTimer::singleShot(0, [&] {
      QDialog* dialog = openDialog();
      auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
      for (int row = 0; row < drives->count(); ++row) items << drives->item(row)->text();
      dialog->reject();
    });
    again.run(nullptr);
    // The kept folder comes after the volume roots.
    QCOMPARE(items, (QStringList{QString::fromStdString(music->path("home")), added}));
  }

  void labelsShowBesideTheirRoots() {
    SongDatabase db(dataFolder());
    db.load();
    const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
    ScanDialog scan(db, pack);
    // A labelled volume shows its path, two spaces and the label in brackets; an empty label
    // leaves the path alone.
    scan.setVolumes({{music->root(), "USB STICK"}, {"/", ""}});
    QStringList items;
    QTimer::singleShot(0, [&] {
      QDialog* dialog = openDialog();
      auto* drives = qobject_cast<QListWidget*>(findControl(dialog, kDriveList));
      for (int row = 0; row < drives->count(); ++row) items << drives->item(row)->text();
      // Selected by row, because the row's text carries the label and would not equal the bare
      // path.
      drives->item(0)->setSelected(true);
      buttonOf(dialog, kScanButton)->click();  // the label is not part of the path walked
    });
    scan.run(nullptr);
    QCOMPARE(items, (QStringList{QString::fromStdString(music->root()) + "  (USB STICK)", "/"}));
  }

  void countsInThePacksNumberFormat_data() {
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("count");
    // The 1,200 folders made below and the root itself give 1,201, enough to need the thousands
    // separator. The word for songs keeps its plural even for one.
    QTest::newRow("English") << "leng.dll" << "1,201 folders, 1 songs";
    QTest::newRow("Deutsch") << "lger.dll" << "1.201 Ordner, 1 Titel";
  }
  void countsInThePacksNumberFormat() {
    QFETCH(QString, pack);
    QFETCH(QString, count);
    for (int i = 0; i < 1200; ++i) std::filesystem::create_directories(music->path("f" + std::to_string(i)));
    // The song goes into a folder that already exists, so it does not change the folder count.
    music->writeSong("f0/one.mp3", {"One", "", "", ""});
    SongDatabase db(dataFolder());
    db.load();
    const QStringList shown = runScan(
        db, {music->root()},
        [&](QDialog* dialog) {
          select(dialog, {QString::fromStdString(music->root())});
          buttonOf(dialog, kScanButton)->click();
        },
        pack);
    // The last three texts are the commit steps, so the fourth from the end is the final live
    // count, taken when the walk had seen everything.
    QCOMPARE(shown.at(shown.size() - 4).section(QLatin1Char('\n'), 1), count);  // the last live count
  }

  void escapeCancelsToo() {
    SongDatabase db(dataFolder());
    db.load();
    commitLibrary(db, {songRecord("Kept", "", "", "", "/m/kept.mp3")});
    const std::string before = SongTree::readAll(dataFolder() + "/Data.sdb");
    // QDialog answers the Escape key by calling reject(), so the call takes the same way out
    // without sending a key.
    runScan(db, {music->root()}, [](QDialog* dialog) { dialog->reject(); });
    QCOMPARE(SongTree::readAll(dataFolder() + "/Data.sdb"), before);
  }
};

// Supplies main() with the QApplication that the widgets need. The moc file is included below
// because a class with Q_OBJECT declared in a .cpp needs its generated code in the same unit.
QTEST_MAIN(ScanDialogTest)
#include "ScanDialogTest.moc"
