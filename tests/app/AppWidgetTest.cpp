// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The application shell with real windows (QT_QPA_PLATFORM=offscreen): the main window
// frame, its modal commands, the language dialog and a missing language pack.
#include "LibraryBuilder.h"
#include "NextModal.h"
#include "ProgramFolder.h"
#include "app/App.h"
#include "windows/main/LanguageDialog.h"
#include "settings/IniFile.h"
#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/HelpViewer.h"
#include "ui/lang/LanguagePack.h"
#include "library/SongDatabase.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/songlist/SongList.h"
#include "library/SongRecord.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A fresh working directory for one test: the chosen language packs, an mxl.ini and a
// library of one song (so that start-up does not open the scan dialog).
class WorkingFolder : public ProgramFolder {
 public:
  // `packs` names the program files to put into the folder; the help test passes its help file the
  // same way.
  WorkingFolder(const QStringList& packs, const QString& ini)
      : ProgramFolder(packs, ini, {songRecord("Test Artist", "Test Song", "", "", "/nowhere/test.mp3")}) {}
};

// A missing button is recorded as a failure of the running test, but QVERIFY2 returns from this
// function only, not from the caller.
void click(QWidget* dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(findControl(dialog, id));
  QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(id)));
  button->click();
}

// The text ends inside [MainWnd], so keys appended to it, such as Left or Top, belong to that
// section.
const QString kEnglishIni = QStringLiteral("[MainWnd]\nLanguage=leng.dll\n");

}  // namespace

// Each private slot is one test, fed row by row from the _data slot of the same name where there
// is one. Modal dialogs block the code that opens them, so a test registers with onNextModal what
// to do in the dialog before it opens it.
class AppWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void languageDialogOffersPresentPacksInTableOrder();
  void languageDialogChoice_data();
  void languageDialogChoice();
  void storedLanguageChoosesThePack_data();
  void storedLanguageChoosesThePack();
  void mainWindowFrame();
  void titleAndOpenDialogInEachPack_data();
  void titleAndOpenDialogInEachPack();
  void spanishIsOfferedByItsName();
  void mainWindowOffEveryScreenComesBack();
  void modalCommandsAreOwnedByTheMainWindow_data();
  void modalCommandsAreOwnedByTheMainWindow();
  void helpTopics_data();
  void helpTopics();
  void missingPackRunsWithoutMenuOrTexts();
  void anIndexRejectedAfterTheWindowShowsIsRebuiltAndShown();
  void findBoxSitsInTheMenuBarAndCountsInTheTitle();
};

void AppWidgetTest::languageDialogOffersPresentPacksInTableOrder() {
  // The stored language differs from the pack the dialog is given below, which shows where the
  // preselected entry comes from.
  WorkingFolder folder({QStringLiteral("leng.dll"), QStringLiteral("lfra.dll")},
                       QStringLiteral("[MainWnd]\nLanguage=lfra.dll\n"));
  const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
  QStringList offered;
  QString preselected;
  // Registered before run, which returns only once this handler has closed the dialog. The
  // captured variables outlive the call, so they can be read afterwards.
  onNextModal([&](QWidget* dialog) {
    auto* combo = qobject_cast<QComboBox*>(findControl(dialog, control::language::kLanguageList));
    QVERIFY(combo);
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    preselected = combo->currentText();
    click(dialog, control::language::kCancel);
  });
  LanguageDialog dialog(pack);
  // run returns 0 after Cancel and 1 after OK.
  QCOMPARE(dialog.run(nullptr), 0);
  // Packs that are not in the folder are left out of the list. The string is split after \xA7
  // because the following "a" would otherwise be read as another hex digit.
  QCOMPARE(offered, (QStringList{QStringLiteral("English"), QString::fromUtf8("Fran\xC3\xA7" "ais")}));
  // The preselection follows mxl.ini, not the language of the pack whose texts the dialog shows.
  QCOMPARE(preselected, QString::fromUtf8("Fran\xC3\xA7" "ais"));
}

void AppWidgetTest::languageDialogChoice_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("language");  // [MainWnd] "Language" afterwards
  QTest::addColumn<bool>("notice");
  QTest::newRow("OK writes the choice and shows the notice") << control::language::kOk << "lger.dll" << true;
  QTest::newRow("Cancel writes nothing") << control::language::kCancel << "leng.dll" << false;
}

void AppWidgetTest::languageDialogChoice() {
  QFETCH(int, button);
  QFETCH(QString, language);
  QFETCH(bool, notice);
  WorkingFolder folder({QStringLiteral("leng.dll"), QStringLiteral("lger.dll")}, kEnglishIni);
  App app;
  app.createMainWindow();
  // Taken after the window is up, so the comparison below covers only what the language command
  // writes.
  const std::string before = WorkingFolder::ini();
  QString noticeText, noticeCaption;
  onNextModal([&](QWidget* dialog) {
    auto* combo = qobject_cast<QComboBox*>(findControl(dialog, control::language::kLanguageList));
    QVERIFY(combo);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Deutsch")));
    // The notice opens while the OK click is still being handled, so its handler has to be in
    // place before the click. After Cancel there is no notice, and a handler left waiting would
    // catch some later dialog.
    if (button == control::language::kOk)
      onNextModal([&](QWidget* box) {
        noticeText = static_cast<QMessageBox*>(box)->text();
        noticeCaption = box->windowTitle();
        static_cast<QMessageBox*>(box)->accept();
      });
    click(dialog, button);
  });
  app.dispatch(command::kLanguage);
  QCOMPARE(QString::fromStdString(app.ini().readText("MainWnd", "Language", "", 260)), language);
  // After Cancel the file must be the same byte for byte, not just hold the same language.
  if (!notice) QCOMPARE(WorkingFolder::ini(), before);
  // noticeText is filled only by the inner handler, so an empty text means that no notice came.
  QCOMPARE(!noticeText.isEmpty(), notice);
  if (notice) {
    QCOMPARE(noticeText, app.pack().text(text::mainwindow::kRestartNotice, 254));
    QCOMPARE(noticeCaption, app.pack().text(text::kCaption, 49));
  }
  // The pack in use stays until the next start.
  QCOMPARE(app.pack().text(text::mainwindow::kTitle, 259),
           LanguagePack::load(QStringLiteral("leng.dll")).text(text::mainwindow::kTitle, 259));
}

void AppWidgetTest::storedLanguageChoosesThePack_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<QString>("pack");  // the pack whose texts the program shows
  QTest::newRow("German") << "[MainWnd]\nLanguage=lger.dll\n" << "lger.dll";
  // Section and key are both written in another case here, and both must still be found.
  QTest::newRow("key case does not matter") << "[mainwnd]\nLANGUAGE=lfra.dll\n" << "lfra.dll";
  QTest::newRow("no Language key") << "[MainWnd]\nTop=10\n" << "leng.dll";
  QTest::newRow("empty value") << "[MainWnd]\nLanguage=\n" << "leng.dll";
  // A value with a folder part is refused and English used. lger.dll does lie in the working
  // folder, so a program that merely dropped the path would show German and fail this row.
  QTest::newRow("relative path") << "[MainWnd]\nLanguage=../lger.dll\n" << "leng.dll";
  QTest::newRow("absolute path") << "[MainWnd]\nLanguage=/tmp/lger.dll\n" << "leng.dll";
}

void AppWidgetTest::storedLanguageChoosesThePack() {
  QFETCH(QString, ini);
  QFETCH(QString, pack);
  // The packs of every row are present, so a fallback to English is caused by the stored value and
  // not by a missing file.
  WorkingFolder folder({QStringLiteral("leng.dll"), QStringLiteral("lger.dll"), QStringLiteral("lfra.dll")}, ini);
  App app;
  // The pack in use is recognised by one of its texts, compared with a freshly loaded copy of the
  // expected pack.
  QCOMPARE(app.pack().text(text::songlist::kArtistHeader, 259),
           LanguagePack::load(pack).text(text::songlist::kArtistHeader, 259));
  QCOMPARE(QString::fromStdString(WorkingFolder::ini()), ini);  // nothing written at start
}

void AppWidgetTest::mainWindowFrame() {
  WorkingFolder folder({QStringLiteral("leng.dll")},
                       kEnglishIni + QStringLiteral("Left=30\nTop=40\nWidth=600\nHeight=400\n"));
  App app;
  app.createMainWindow();
  auto* window = qobject_cast<QMainWindow*>(app.mainWindow());
  QVERIFY(window);
  QCOMPARE(window->objectName(), QStringLiteral("MainWnd"));
  // The title is the pack's text followed directly by the song count; the library holds one song.
  QCOMPARE(window->windowTitle(), app.pack().text(text::mainwindow::kTitle, 259) + QStringLiteral("1 Songs"));
  QCOMPARE(window->pos(), QPoint(30, 40));
  QVERIFY(window->menuWidget());
  QAction* mixerEntry = app.menuAction(command::kMixer);
  QVERIFY(mixerEntry && mixerEntry->isCheckable());
  // The menu entry and its key (F9) both run the mixer command, which sets the check mark.
  mixerEntry->trigger();
  QVERIFY(mixerEntry->isChecked());
  QVERIFY(app.mixer().isShown());
  // Key shortcuts reach only the active window, so the test waits until the window is active
  // before it sends F9.
  QApplication::setActiveWindow(window);
  QVERIFY(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_F9);
  QVERIFY(!mixerEntry->isChecked());
  QVERIFY(!app.mixer().isShown());
  // The mixer's close box runs the same command: hidden, the check mark off; F9 shows it again.
  mixerEntry->trigger();
  QVERIFY(app.mixer().isShown());
  // close() returns false because the dialog refuses to close. It is hidden by the mixer command
  // instead, which keeps the check mark in step with the window.
  QVERIFY(!app.mixer().dialog()->close());
  QVERIFY(!mixerEntry->isChecked());
  QVERIFY(!app.mixer().isShown());
  // The same dialog can be shown again after its close box was used.
  QTest::keyClick(window, Qt::Key_F9);
  QVERIFY(mixerEntry->isChecked());
  QVERIFY(app.mixer().isShown());
  QTest::keyClick(window, Qt::Key_F9);

  // The boxes stand one pixel apart: the first covers 0 to 179, the next starts at 181, and 181 +
  // 180 + 1 gives 362.
  const QRect boxes[] = {{0, 0, 180, 21}, {181, 0, 180, 21}, {362, 0, 71, 21}, {434, 0, 33, 21}};
  for (int i = 0; i < 4; ++i) {
    QLineEdit* box = app.searchBoxes()[static_cast<std::size_t>(i)];
    // The object name is the control's number, and the four boxes have consecutive numbers
    // starting at the artist box.
    QCOMPARE(box->objectName(), QString::number(control::mainwindow::kArtistSearch + i));
    QCOMPARE(box->geometry(), boxes[i]);
    QCOMPARE(box->font().pixelSize(), 11);
  }
  // Resizing moves only the song list, which keeps filling the client area under the boxes.
  window->resize(700, 500);
  // The resize reaches the layout through events, so they are processed before the geometry is
  // read.
  QApplication::processEvents();
  QWidget* client = app.songList()->parentWidget();
  // The list starts at 22, below the 21-pixel boxes and a gap of one, and takes the full width and
  // the rest of the height.
  QCOMPARE(app.songList()->geometry(), QRect(0, 22, client->width(), client->height() - 22));
  QCOMPARE(app.searchBoxes()[3]->geometry(), boxes[3]);
}

// The title's song count and the open dialog's filters in the pack's words; the patterns
// and the program's name stay.
void AppWidgetTest::titleAndOpenDialogInEachPack_data() {
  QTest::addColumn<QString>("pack");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("ownFilter");
  // The count keeps the plural word even for one song.
  QTest::newRow("English") << "leng.dll" << "1 Songs" << "Mixtrel Playlist (*.mxp)";
  QTest::newRow("Deutsch") << "lger.dll" << "1 Titel" << "Mixtrel-Playlist (*.mxp)";
  QTest::newRow("Français") << "lfra.dll" << "1 morceaux" << "Playlist Mixtrel (*.mxp)";
  QTest::newRow("Italiano") << "lita.dll" << "1 brani" << "Playlist Mixtrel (*.mxp)";
  QTest::newRow("Español") << "lesp.dll" << "1 canciones"
                           << QString::fromUtf8("Lista de reproducci\u00f3n de Mixtrel (*.mxp)");
}

void AppWidgetTest::titleAndOpenDialogInEachPack() {
  QFETCH(QString, pack);
  QFETCH(QString, count);
  QFETCH(QString, ownFilter);
  // Only the row's own pack is in the folder, so no word can come from another language.
  WorkingFolder folder({pack}, QStringLiteral("[MainWnd]\nLanguage=%1\n").arg(pack));
  App app;
  app.createMainWindow();
  QCOMPARE(app.mainWindow()->windowTitle(), QStringLiteral("Mixtrel (Alpha 4) ") + count);
  QStringList filters, selected;
  onNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    filters = dialog->nameFilters();
    // Appended to a list rather than assigned, so the comparison at the end also shows that the
    // dialog was looked at exactly once.
    selected << dialog->selectedNameFilter();
    dialog->reject();
  });
  app.dispatch(command::kOpenPlaylist);
  QCOMPARE(filters.size(), 2);
  // The program's own format comes first and is the one selected when the dialog opens; the M3U
  // filter is last.
  QCOMPARE(filters.front(), ownFilter);
  QVERIFY(filters.back().endsWith(QStringLiteral(" (*.m3u)")));
  QVERIFY(filters.back().contains(QStringLiteral("Winamp")));
  QCOMPARE(selected, QStringList{ownFilter});
}

// Runs the dialog without an App, so it shows that the dialog itself writes the choice.
void AppWidgetTest::spanishIsOfferedByItsName() {
  WorkingFolder folder({QStringLiteral("leng.dll"), QStringLiteral("lesp.dll")}, kEnglishIni);
  const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
  QStringList offered;
  onNextModal([&](QWidget* dialog) {
    auto* combo = qobject_cast<QComboBox*>(findControl(dialog, control::language::kLanguageList));
    QVERIFY(combo);
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    // The language is picked by its displayed name; findText gives -1 if the pack is not offered,
    // and then nothing would be selected.
    combo->setCurrentIndex(combo->findText(QString::fromUtf8("Espa\u00f1ol")));
    click(dialog, control::language::kOk);
  });
  LanguageDialog dialog(pack);
  // One handler is enough here: the restart notice belongs to the App's language command, so none
  // appears after this OK.
  QCOMPARE(dialog.run(nullptr), 1);
  QCOMPARE(offered, (QStringList{QStringLiteral("English"), QString::fromUtf8("Espa\u00f1ol")}));
  // Read from the file by a new IniFile, which shows that the name was stored on disk and that the
  // pack's file name is written, not its title.
  QCOMPARE(QString::fromStdString(IniFile("mxl.ini").readText("MainWnd", "Language", "", 260)), QStringLiteral("lesp.dll"));
}

void AppWidgetTest::mainWindowOffEveryScreenComesBack() {
  // Saved on a monitor that is gone, or edited by hand: the window opens where the user
  // can reach it, with the standard size, and mxl.ini keeps what it held.
  const QString stored = QStringLiteral("Left=-5000\nTop=99999\nWidth=-20\nHeight=0\n");
  // The section has a place off the screen and two useless sizes together, so both corrections are
  // tested in one start.
  WorkingFolder folder({QStringLiteral("leng.dll")}, kEnglishIni + stored);
  App app;
  app.createMainWindow();
  QWidget* window = app.mainWindow();
  QVERIFY(window);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY2(screen.contains(window->frameGeometry().topLeft()), "the window starts on the screen");
  // Neither the negative width nor the zero height is used; the frame gets the standard 500 by
  // 155.
  QCOMPARE(window->frameGeometry().size(), QSize(500, 155));
  QVERIFY(WorkingFolder::ini().find(stored.toStdString()) != std::string::npos);
}

void AppWidgetTest::modalCommandsAreOwnedByTheMainWindow_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("kind");
  QTest::newRow("105 print") << command::kPrint << "QPrintDialog";
  // Print setup opens the same kind of dialog as print, so the option checks below apply to both
  // rows.
  QTest::newRow("106 print setup") << command::kPrintSetup << "QPrintDialog";
  QTest::newRow("122 language") << command::kLanguage << "QDialog";
  QTest::newRow("143 about") << command::kAbout << "QDialog";
}

void AppWidgetTest::modalCommandsAreOwnedByTheMainWindow() {
  QFETCH(int, command);
  QFETCH(QString, kind);
  WorkingFolder folder({QStringLiteral("leng.dll")}, kEnglishIni);
  App app;
  app.createMainWindow();
  // Stays null unless the handler runs, so a command that opens no dialog fails the owner
  // comparison.
  QWidget* owner = nullptr;
  // Starts as true because the language and about dialogs have no print options to check.
  bool printOptionsRight = true;
  onNextModal([&](QWidget* dialog) {
    owner = dialog->parentWidget();
    // The class is compared by name, since the table can hold a text but not a type; inherits also
    // accepts subclasses.
    QVERIFY(dialog->inherits(qPrintable(kind)));
    if (auto* print = qobject_cast<QPrintDialog*>(dialog)) {
      printOptionsRight = !print->testOption(QAbstractPrintDialog::PrintSelection) &&
                          print->printer()->printRange() == QPrinter::AllPages &&
                          print->printer()->collateCopies() && print->printer()->copyCount() == 1;
    }
    // Ends the dialog's own event loop; without it dispatch would not return.
    static_cast<QDialog*>(dialog)->reject();
  });
  app.dispatch(command);
  QCOMPARE(owner, app.mainWindow());
  QVERIFY(printOptionsRight);
}

void AppWidgetTest::helpTopics_data() {
  QTest::addColumn<QString>("where");
  QTest::addColumn<int>("context");
  // The main window and its search boxes share one topic, while the language dialog has its own.
  QTest::newRow("F1 in the main window") << "main window" << 60;
  QTest::newRow("F1 in a search box") << "search box" << 60;
  QTest::newRow("Help button of the language dialog") << "language dialog" << 90;
}

void AppWidgetTest::helpTopics() {
  QFETCH(QString, where);
  QFETCH(int, context);
  // The help file is put into the folder beside the pack, since without it the viewer would have
  // no topics to show.
  WorkingFolder folder({QStringLiteral("leng.dll"), QStringLiteral("mxl_e.hlp")}, kEnglishIni);
  App app;
  app.createMainWindow();
  QWidget* window = app.mainWindow();
  // A topic number that no row expects, so a viewer that never opened fails the comparison.
  int shown = -1;  // the context of the viewer that opened
  if (where == QLatin1String("language dialog")) {
    onNextModal([&](QWidget* dialog) {
      click(dialog, control::language::kHelp);
      // The viewer is looked for under the dialog, because help opened from a modal dialog belongs
      // to it and not to the main window.
      if (auto* viewer = dialog->window()->findChild<HelpViewer*>()) shown = viewer->currentContext();
      QVERIFY(dialog->isVisible());  // help leaves the dialog open
      click(dialog, control::language::kCancel);  // the viewer goes with the dialog
    });
    app.dispatch(command::kLanguage);
  } else {
    // A key pressed in a search box must still reach the window's help, and the viewer is found
    // under the window in both cases.
    QWidget* target = where == QLatin1String("search box") ? app.searchBoxes()[1] : window;
    QTest::keyClick(target, Qt::Key_F1);
    if (auto* viewer = window->findChild<HelpViewer*>()) shown = viewer->currentContext();
  }
  QCOMPARE(shown, context);
}

void AppWidgetTest::missingPackRunsWithoutMenuOrTexts() {
  // The stored name points to a pack that is not there, and no English pack exists to fall back
  // on.
  WorkingFolder folder({}, QStringLiteral("[MainWnd]\nLanguage=lger.dll\n"));
  App app;
  QVERIFY(!app.pack().isLoaded());
  app.createMainWindow();
  auto* window = qobject_cast<QMainWindow*>(app.mainWindow());
  // The window must appear all the same; only the menu, whose words come from the pack, is left
  // out.
  QVERIFY(window && window->isVisible());
  QVERIFY(!window->menuWidget());
  QVERIFY(!app.menuBar());
  QCOMPARE(window->windowTitle(), QStringLiteral("1"));  // the count alone: every word is the pack's
  for (int id : {command::kLanguage, command::kAbout, command::kMixer, command::kHelpContents}) app.dispatch(id);  // nothing to open, no crash
  // A command without its texts must not leave an empty dialog open.
  QVERIFY(!QApplication::activeModalWidget());
}

// The main window shows the library before its checks end; an artist index they reject
// (here out of text order) is rebuilt without any command, its file written anew, and the
// song list shows the rows in the rebuilt order.
void AppWidgetTest::anIndexRejectedAfterTheWindowShowsIsRebuiltAndShown() {
  // The songs are stored as Cream, Abba, Blur, so the order of the records differs from the artist
  // order Abba, Blur, Cream, and the list shows which of the two it uses.
  ProgramFolder folder({QStringLiteral("leng.dll")}, kEnglishIni,
                       {songRecord("Cream", "S1", "", "", "/m/1.mp3"), songRecord("Abba", "S2", "", "", "/m/2.mp3"),
                        songRecord("Blur", "S3", "", "", "/m/3.mp3")});
  std::string sound;
  {
    // The inner block closes the file before it is written again below.
    std::ifstream in("Data/a.sdx", std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The index has 36 bytes per song. The swap below relies on that size, so it is checked first.
  QCOMPARE(sound.size(), std::size_t{3 * 36});
  // Exchanging whole entries leaves each entry and the file size intact, so only the order tells
  // that the index is wrong.
  std::string damaged = sound.substr(36, 36) + sound.substr(0, 36) + sound.substr(72);  // Blur before Abba
  // The temporary stream is closed at the end of this statement, so the damaged file is complete
  // before the App reads it.
  std::ofstream("Data/a.sdx", std::ios::binary | std::ios::trunc) << damaged;
  App app;
  app.createMainWindow();
  auto* list = qobject_cast<QAbstractItemView*>(app.songList());
  QVERIFY(list && list->model());
  const auto artistAt = [list](int row) { return list->model()->index(row, 0).data().toString(); };
  // The checks go on after the window shows; this keeps handling events until they end, and only
  // then can the rebuilt order be expected.
  QTRY_VERIFY(!app.database().checksPending());
  QCOMPARE(list->model()->rowCount(), 3);
  QCOMPARE(artistAt(0), QStringLiteral("Abba"));
  QCOMPARE(artistAt(1), QStringLiteral("Blur"));
  QCOMPARE(artistAt(2), QStringLiteral("Cream"));
  std::ifstream in("Data/a.sdx", std::ios::binary);
  // The rebuilt file must equal the undamaged one byte for byte, which shows that it was written
  // back and not just corrected in memory.
  QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), sound);
}

// The find box: in the menu bar's right corner, the Tab stop between the Year box and the
// song list, Ctrl+F gives it the focus; its filter's count is in the title, Escape ends it.
void AppWidgetTest::findBoxSitsInTheMenuBarAndCountsInTheTitle() {
  WorkingFolder folder({QStringLiteral("leng.dll")}, kEnglishIni);
  App app;
  app.createMainWindow();
  auto* window = qobject_cast<QMainWindow*>(app.mainWindow());
  auto* list = qobject_cast<SongList*>(app.songList());
  QVERIFY(window && list);
  // Found by object name, which is the control's number in decimal, as with the search boxes.
  auto* find = window->findChild<QLineEdit*>(QString::number(control::find::kFindBox));
  QVERIFY(find);
  QCOMPARE(qobject_cast<QMenuBar*>(window->menuWidget())->cornerWidget(Qt::TopRightCorner), find);
  QCOMPARE(find->placeholderText(), QStringLiteral("Find (Ctrl+F)"));
  // The list prepares its search data apart from the window's start; the typed text is counted
  // right away below, so the test waits for that first.
  list->waitForFindPreparation();
  QApplication::setActiveWindow(window);
  QVERIFY(QTest::qWaitForWindowActive(window));
  // Starts from the Year box, the last of the four, to follow the Tab order through the find box
  // to the list.
  app.searchBoxes()[3]->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(app.searchBoxes()[3]->hasFocus());
  QTest::keyClick(app.searchBoxes()[3], Qt::Key_Tab);
  QTRY_VERIFY(find->hasFocus());
  QTest::keyClick(find, Qt::Key_Tab);
  QTRY_VERIFY(list->hasFocus());
  // Sent to the window while the list has the focus, so it tests the shortcut and not a key
  // handled by the box.
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  QTRY_VERIFY(find->hasFocus());
  // Matches neither artist nor title of the one song, so the title must read 0 of 1 and not go
  // back to the plain count.
  QTest::keyClicks(find, "zz");
  QCOMPARE(window->windowTitle(), QStringLiteral("Mixtrel (Alpha 4) 0 of 1 songs"));
  // Two presses remove both letters, so the next text is "test" and not "zztest".
  QTest::keyClick(find, Qt::Key_Backspace);
  QTest::keyClick(find, Qt::Key_Backspace);
  QTest::keyClicks(find, "test");
  QCOMPARE(window->windowTitle(), QStringLiteral("Mixtrel (Alpha 4) 1 of 1 songs"));
  // Escape clears the box and ends the filter in one step, and the title returns to the pack's
  // plain count.
  QTest::keyClick(find, Qt::Key_Escape);
  QCOMPARE(find->text(), QString());
  QCOMPARE(window->windowTitle(), QStringLiteral("Mixtrel (Alpha 4) 1 Songs"));
}

// Supplies main and the QApplication; the moc file below holds the generated code for the test
// class declared in this source file.
QTEST_MAIN(AppWidgetTest)
#include "AppWidgetTest.moc"

