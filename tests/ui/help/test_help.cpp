// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The help file name of a pack, and the help viewer: a topic for every context in every
// language, the contents, the keyword index and a missing file.
#include "ui/help/Help.h"
#include "ui/help/HelpFile.h"
#include "ui/help/HelpViewer.h"
#include "ui/lang/LanguagePack.h"
#include "Packs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

const int kContexts[] = {20, 30, 40, 50, 60, 70, 80, 90};

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The contexts of the contents entries shown as selected.
QList<int> markedTopics(const HelpViewer& viewer) {
  QList<int> contexts;
  for (const QListWidgetItem* item : viewer.contentsList()->selectedItems()) contexts << item->data(Qt::UserRole).toInt();
  return contexts;
}

// The row of the index entry for `keyword` (alone, or followed by its topic's title);
// -1 when the index has none.
int indexRow(const HelpViewer& viewer, const QString& keyword) {
  for (int row = 0; row < viewer.indexList()->count(); ++row) {
    const QString text = viewer.indexList()->item(row)->text();
    if (text == keyword || text.startsWith(keyword + QStringLiteral(" \u2013 "))) return row;
  }
  return -1;
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QDir::setCurrent(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR)); }

  // ltest.dll's string 921 is "mxl_t.hlpXYZ": only its first 9 characters count.
  void helpNameUsesTheFirstNineCharacters_data() {
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file present") << true << "mxl_t.hlp";
    QTest::newRow("file missing") << false << "mxl_e.hlp";
  }

  void helpNameUsesTheFirstNineCharacters() {
    QFETCH(bool, fileThere);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    if (fileThere) writeFile(QStringLiteral("mxl_t.hlp"), "@title Test\n");
    const LanguagePack pack = LanguagePack::load(QStringLiteral("ltest.dll"));
    QVERIFY(pack.isLoaded());
    QCOMPARE(resolveHelpFileName(pack), expected);
  }

  void missingPackGivesTheEnglishHelp() {
    QCOMPARE(resolveHelpFileName(LanguagePack()), QStringLiteral("mxl_e.hlp"));
  }

  void everyContextHasATopicInEveryLanguage_data() {
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("helpFile");
    for (const PackRow& row : kPacks)
      QTest::newRow(row.language) << QString::fromUtf8(row.file) << QString::fromUtf8(row.helpFile);
  }

  void everyContextHasATopicInEveryLanguage() {
    QFETCH(QString, pack);
    QFETCH(QString, helpFile);
    QCOMPARE(resolveHelpFileName(LanguagePack::load(pack)), helpFile);
    HelpViewer viewer;
    QVERIFY(viewer.open(helpFile));
    const HelpFile file = HelpFile::read(helpFile);
    QCOMPARE(viewer.contentsList()->count(), 8);
    for (int context : kContexts) {
      viewer.showTopic(context);
      QCOMPARE(viewer.currentContext(), context);
      const HelpTopic* topic = file.topic(context);
      QVERIFY(topic != nullptr);
      QVERIFY(viewer.pageText().startsWith(topic->title));
      QVERIFY2(viewer.pageText().size() > 300, qPrintable(QString::number(context)));
      QVERIFY(!topic->keywords.isEmpty());
    }
    // The scan topic tells how to get the previous library back.
    viewer.showTopic(30);
    QVERIFY(viewer.pageText().contains(QLatin1String("Data/Backup")));
    // The main window's topic lists the deck keys.
    viewer.showTopic(60);
    for (const char* key : {"F2", "F3", "F4", "F6", "F7", "F8", "F9"})
      QVERIFY(viewer.pageText().contains(QLatin1String(key)));
  }

  void indexShowsItsEntriesInFull_data() {
    QTest::addColumn<QString>("helpFile");
    for (const PackRow& row : kPacks) QTest::newRow(row.language) << QString::fromUtf8(row.helpFile);
  }

  // The keyword index is as wide as its longest entry: no entry is cut.
  void indexShowsItsEntriesInFull() {
    QFETCH(QString, helpFile);
    HelpViewer viewer;
    QVERIFY(viewer.open(helpFile));
    viewer.show();
    viewer.showIndex();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.indexList()->doItemsLayout();
    QCOMPARE(viewer.indexList()->horizontalScrollBar()->maximum(), 0);
  }

  void contentsListsEveryTopic() {
    HelpViewer viewer;
    QVERIFY(viewer.open(QStringLiteral("mxl_e.hlp")));
    viewer.showContents();
    QCOMPARE(viewer.currentContext(), 0);
    const HelpFile file = HelpFile::read(QStringLiteral("mxl_e.hlp"));
    for (const HelpTopic& topic : file.topics()) QVERIFY(viewer.pageText().contains(topic.title));
  }

  void indexSearchFindsATopic() {
    HelpViewer viewer;
    QVERIFY(viewer.open(QStringLiteral("mxl_e.hlp")));
    viewer.showIndex();
    QVERIFY(viewer.searchField()->text().isEmpty());
    const int all = viewer.indexList()->count();
    QVERIFY(all > 20);
    QTest::keyClicks(viewer.searchField(), QStringLiteral("cross-f"));
    int shown = 0;
    for (int row = 0; row < viewer.indexList()->count(); ++row) shown += viewer.indexList()->item(row)->isHidden() ? 0 : 1;
    QVERIFY(shown >= 1 && shown < all);
    QTest::keyClick(viewer.searchField(), Qt::Key_Return);
    QCOMPARE(viewer.currentContext(), 70);
  }

  // The index follows the alphabet of the help file's language: Spanish "ñ" is a letter
  // of its own after "n", German umlauts sort with their plain vowels.
  void indexFollowsTheLanguagesAlphabet_data() {
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("later");
    QTest::newRow("es: l before ñ") << "mxl_s.hlp" << "alemán" << "añadir canciones";
    QTest::newRow("es: añadir before año") << "mxl_s.hlp" << "añadir canciones" << "año";
    QTest::newRow("es: ñ before r") << "mxl_s.hlp" << "año" << "archivos MP3";
    QTest::newRow("es: año before auriculares") << "mxl_s.hlp" << "año" << "auriculares";
    QTest::newRow("de: Ü after T") << "mxl_g.hlp" << "Titelliste" << "Überblenden";
    QTest::newRow("de: Üb before Um") << "mxl_g.hlp" << "Übersetzung" << "Umschalten";
    QTest::newRow("de: ö as o") << "mxl_g.hlp" << "Titel löschen" << "Titelleiste";
  }

  void indexFollowsTheLanguagesAlphabet() {
    QFETCH(QString, helpFile);
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    HelpViewer viewer;
    QVERIFY(viewer.open(helpFile));
    const int first = indexRow(viewer, earlier);
    const int second = indexRow(viewer, later);
    QVERIFY2(first >= 0 && second >= 0, qPrintable(earlier + QStringLiteral(" / ") + later));
    QVERIFY2(first < second, qPrintable(earlier + QStringLiteral(" / ") + later));
  }

  // A file of made-up keywords: the whole order, with umlauts and case, in German.
  void germanIndexSortsUmlautsWithTheirVowels() {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    writeFile(QStringLiteral("mxl_g.hlp"),
              "@title T\n@topic 60 Haupt\n@keywords Zeit; Übersicht; Uhr; Ärger; Auto; Arger; öffnen; Ordner; ändern\n"
              "Text.\n");
    HelpViewer viewer;
    QVERIFY(viewer.open(QStringLiteral("mxl_g.hlp")));
    QStringList shown;
    for (int row = 0; row < viewer.indexList()->count(); ++row) shown << viewer.indexList()->item(row)->text();
    const QStringList expected = {QStringLiteral("ändern"), QStringLiteral("Arger"),     QStringLiteral("Ärger"),
                                  QStringLiteral("Auto"),   QStringLiteral("öffnen"),    QStringLiteral("Ordner"),
                                  QStringLiteral("Übersicht"), QStringLiteral("Uhr"),    QStringLiteral("Zeit")};
    QCOMPARE(shown, expected);
  }

  void linkOpensItsTopic() {
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    writeFile(QStringLiteral("mxl_e.hlp"),
              "@title T\n@topic 60 Main\nSee [[70]] and <b>not bold</b>.\n@topic 70 Mixer\nFader.\n");
    HelpViewer viewer;
    QVERIFY(viewer.open(QStringLiteral("mxl_e.hlp")));
    viewer.showTopic(60);
    QVERIFY(viewer.pageText().contains(QLatin1String("See Mixer and <b>not bold</b>.")));
  }

  void backReturnsToThePreviousPage() {
    HelpViewer viewer;
    QVERIFY(viewer.open(QStringLiteral("mxl_e.hlp")));
    QVERIFY(!viewer.canGoBack());
    viewer.showTopic(60);
    viewer.showTopic(70);
    viewer.showContents();
    viewer.back();
    QCOMPARE(viewer.currentContext(), 70);
    QCOMPARE(markedTopics(viewer), QList<int>{70});
    viewer.back();
    QCOMPARE(viewer.currentContext(), 60);
    QCOMPARE(markedTopics(viewer), QList<int>{60});
    QVERIFY(!viewer.canGoBack());
  }

  // The contents list marks the page shown, and nothing when that is the contents page.
  void contentsMarkFollowsBack() {
    HelpViewer viewer;
    QVERIFY(viewer.open(QStringLiteral("mxl_e.hlp")));
    viewer.showContents();
    viewer.showTopic(40);  // a link on the contents page
    QCOMPARE(markedTopics(viewer), QList<int>{40});
    viewer.back();
    QCOMPARE(viewer.currentContext(), 0);
    QCOMPARE(markedTopics(viewer), QList<int>{});
  }

  void unknownContextShowsTheContents() {
    HelpViewer viewer;
    QVERIFY(viewer.open(QStringLiteral("mxl_e.hlp")));
    viewer.showTopic(55);
    QCOMPARE(viewer.currentContext(), 0);
    QVERIFY(viewer.pageText().contains(QLatin1String("55")));
  }

  // A help file that cannot be read is reported inside the viewer, in the words of the pack
  // an object offering help resolved its help file with.
  void missingHelpFileIsReportedInTheViewer() {
    const QString runtime = QDir::currentPath();
    const LanguagePack german = LanguagePack::load(QStringLiteral("lger.dll"));
    QVERIFY(german.isLoaded());
    resolveHelpFileName(german);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QWidget owner;
    showHelpTopic(&owner, QStringLiteral("mxl_x.hlp"), 60);
    auto* viewer = owner.findChild<HelpViewer*>();
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->isWindow());
    QVERIFY(!viewer->hasFile());
    QVERIFY(viewer->pageText().contains(QLatin1String("mxl_x.hlp")));
    QVERIFY2(viewer->pageText().contains(QStringLiteral("Die Hilfedatei „mxl_x.hlp“ ist nicht zu finden")),
             qPrintable(viewer->pageText()));
    // The same owner reuses its viewer.
    showHelpIndex(&owner, QStringLiteral("mxl_x.hlp"));
    QCOMPARE(owner.findChildren<HelpViewer*>().size(), 1);
    QDir::setCurrent(runtime);
  }
};

QTEST_MAIN(HelpTest)
#include "test_help.moc"
