// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The program's file dialogs in every pack: the Size, Type and Date columns show their
// whole texts, and the dates and sizes are written in the pack's way, not the system's.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "Packs.h"
#include "ui/FileDialogFit.h"
#include "ui/UiFont.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/PackLocale.h"

// Opens a file dialog on a folder with one file and one subfolder, once per language pack, and
// compares the drawn width of the texts with the column widths. The pack's locale is set up before
// the dialog, since the expected dates and sizes come from the default QLocale. The dialog fills
// its list and settles its columns from the event loop, so the checks on rows and widths retry
// instead of looking once.
class FileDialogFitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    applyUiFont();
    QVERIFY(QDir::setCurrent(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR)));  // the packs
  }

  void columnsFitAndSpeakThePacksLanguage_data() {
    QTest::addColumn<QString>("pack");
    for (const PackRow& row : kPacks) QTest::newRow(row.language) << QString::fromUtf8(row.file);
  }

  void columnsFitAndSpeakThePacksLanguage() {
    QFETCH(QString, pack);
    const LanguagePack language = LanguagePack::load(pack);
    QVERIFY(language.isLoaded());
    const PackLocale locale(language);
    QTemporaryDir folder;
    {
      // The inner scope closes the file, so all 123456 bytes are written before the dialog reads
      // its size.
      QFile file(folder.filePath(QStringLiteral("Samstagabend mit langem Namen.mxp")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(123456, 'x'));
    }
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Older")));
    QFileDialog dialog(nullptr, QString(), folder.path(), QStringLiteral("Mixtrel (*.mxp)"));
    fitFileDialog(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view != nullptr);
    // The file system model loads in the background; the loops below index both rows and need them
    // present.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
    const QFontMetrics metrics(view->font());
    // An item view keeps this much air on each side of a cell's text before it elides it.
    const int air = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // Returns the texts that do not fit, so a failure names them. With a focus margin of 2, `air`
    // is 2 * (2 + 1) = 6, and a text 60 pixels wide needs a section of 66.
    const auto cutTexts = [&] {
      QStringList cut;
      for (int row = 0; row < 2; ++row) {
        // Column 0 is left out here: a long file name may be elided, while size, type and date may
        // not.
        for (int column = 1; column <= 3; ++column) {
          const QString text = view->model()->index(row, column, view->rootIndex()).data().toString();
          if (metrics.horizontalAdvance(text) + air > view->header()->sectionSize(column))
            cut << QStringLiteral("%1 (%2 in %3)").arg(text).arg(metrics.horizontalAdvance(text)).arg(view->header()->sectionSize(column));
        }
      }
      for (int column = 0; column <= 3; ++column) {
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        if (metrics.horizontalAdvance(title) + air > view->header()->sectionSize(column)) cut << title;
      }
      return cut;
    };
    QTRY_VERIFY2(cutTexts().isEmpty(), qPrintable(cutTexts().join(QStringLiteral(" | "))));
    // The name column must still have room for the first three words of the name.
    QVERIFY(view->header()->sectionSize(0) >= metrics.horizontalAdvance(QStringLiteral("Samstagabend mit langem")));
    // The date and the size as the pack writes them (its language is QLocale's default).
    const QFileInfo info(folder.filePath(QStringLiteral("Samstagabend mit langem Namen.mxp")));
    // The file may be in either row; "Older" does not start with S, so the first letter tells them
    // apart.
    const QModelIndex file = view->model()->index(1, 0, view->rootIndex()).data().toString().startsWith('S')
                                 ? view->model()->index(1, 0, view->rootIndex())
                                 : view->model()->index(0, 0, view->rootIndex());
    QCOMPARE(file.siblingAtColumn(3).data().toString(),
             QLocale().toString(info.lastModified(), QLocale::ShortFormat));
    QCOMPARE(file.siblingAtColumn(1).data().toString(), QLocale().formattedDataSize(123456));
    // Shows that the date check above means something: outside English, the pack's format must
    // differ from the American one.
    if (pack != QLatin1String("leng.dll"))
      QVERIFY(QLocale().toString(info.lastModified(), QLocale::ShortFormat) !=
              QLocale(QLocale::English, QLocale::UnitedStates).toString(info.lastModified(), QLocale::ShortFormat));
  }
};

QTEST_MAIN(FileDialogFitTest)
#include "FileDialogFitTest.moc"
