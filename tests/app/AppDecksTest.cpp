// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Decks at start-up and the save command, with the real App in a fresh working folder on
// the hand-driven sound backend.
#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <csignal>

#include "LibraryBuilder.h"
#include "ProgramFolder.h"
#include "app/App.h"
#include "app/DeckSet.h"
#include "windows/deck/PlayerWindow.h"
#include "library/SongDatabase.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"

namespace {

// A working folder with the English pack, the given mxl.ini and a one-song library.
class Folder : public ProgramFolder {
 public:
  // The given text follows the [MainWnd] section, so it has to open a section of its own, as
  // kSingle does.
  explicit Folder(const QString& ini)
      : ProgramFolder({QStringLiteral("leng.dll")}, QStringLiteral("[MainWnd]\nLanguage=leng.dll\n") + ini,
                      {songRecord("", "", "", "", "/nowhere/test.mp3")}) {}
};

// With Mode=0 the decks share one device whatever Count says: the clamping rows below expect 1
// device from this Count=2.
const QString kSingle = QStringLiteral("[Devices]\nMode=0\nCount=2\nCard_0=\n");

// The frame's corner, not the client area's, since the stored places are those of the outer
// window.
QPoint outerPlace(PlayerWindow* deck) { return deck->frameGeometry().topLeft(); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for its
// namesake. Each test makes its Folder before the App, because the App reads mxl.ini from the
// working folder, and the App is destroyed first.
class AppDecksTest : public QObject {
  Q_OBJECT

 private slots:
  void threeDecksOnOneDevice();
  void mixerShownAtStartWhenVisible();
  void onePerDeckStopsAtTheDeviceCount();
  void absurdCountsAreClamped_data();
  void absurdCountsAreClamped();
  void aQuitSignalEndsTheStartOfTheDecks();
  void savingWithoutDecksWritesCountZero();
  void savingWritesEveryDeckAndTheMixer();
  void addDeckTakesTheLowestFreeName();
  void deckCommandsDoNothingWithoutADeck();
  void oddPlacesFromTheIniGiveAUsableDeck_data();
  void oddPlacesFromTheIniGiveAUsableDeck();
  void aFirstStartLaysTheWindowsOutWithoutOverlap();
};

void AppDecksTest::threeDecksOnOneDevice() {
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=3\n"));
  App app;
  app.createMainWindow();
  QCOMPARE(app.mixer().deckNames(), QStringList({"Player 00", "Player 01", "Player 02"}));
  // Without places of their own the first two decks lie side by side at the top of the
  // screen, sized for it; the third is stepped down over them.
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect first = app.decks().at(0)->frameGeometry();
  QCOMPARE(first.topLeft(), work.topLeft());
  // The second deck starts exactly one deck width to the right, with no gap.
  QCOMPARE(app.decks().at(1)->frameGeometry(), first.translated(first.width(), 0));
  // Integer arithmetic: a height of 300 gives a width of 250.
  QCOMPARE(first.width(), first.height() * 5 / 6);
  QVERIFY(first.height() >= 300);
  QCOMPARE(outerPlace(app.decks().at(2)), work.topLeft() + QPoint(20, 20));
  // The cast makes both sides the same pointer type, which QCOMPARE requires.
  QCOMPARE(app.mixer().leftDeck(), static_cast<MixerDeck*>(app.decks().at(0)));
  QCOMPARE(app.mixer().rightDeck(), static_cast<MixerDeck*>(app.decks().at(1)));
  QCOMPARE(app.decks().at(2)->windowTitle(), QStringLiteral("Player 02"));
}

void AppDecksTest::mixerShownAtStartWhenVisible() {
  // Visible holds 8 for a shown mixer and 0 for a hidden one, the values the save test finds
  // again.
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=2\n[Mixer]\nVisible=8\n"));
  App app;
  app.createMainWindow();
  QVERIFY(app.mixer().isShown());
  QVERIFY(app.menuAction(command::kMixer) && app.menuAction(command::kMixer)->isChecked());
}

void AppDecksTest::onePerDeckStopsAtTheDeviceCount() {
  // Three decks are asked for, but with Mode=2 each needs a device of its own and there are two,
  // so the third is not made.
  Folder folder(QStringLiteral("[Devices]\nMode=2\nCount=2\nCard_0=\nCard_1=\n[Player]\nCount=3\n"));
  App app;
  app.createMainWindow();
  QCOMPARE(app.mixer().deckNames(), QStringList({"Player 00", "Player 01"}));
}

void AppDecksTest::absurdCountsAreClamped_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<int>("decks");
  QTest::addColumn<int>("devices");
  // 32 is the most decks the program makes, so the count stops there while the device count stays
  // 1.
  QTest::newRow("a hundred thousand decks on one device") << kSingle + QStringLiteral("[Player]\nCount=100000\n") << 32 << 1;
  QTest::newRow("a negative deck count") << kSingle + QStringLiteral("[Player]\nCount=-7\n") << 0 << 1;
  // The system (the hand-driven backend) has two devices.
  QTest::newRow("one device per deck, the largest count")
      << QStringLiteral("[Devices]\nMode=2\nCount=2147483647\n[Player]\nCount=100000\n") << 2 << 2;
  QTest::newRow("one device per deck, a negative count")
      << QStringLiteral("[Devices]\nMode=2\nCount=-2147483648\n[Player]\nCount=4\n") << 0 << 0;
}

void AppDecksTest::absurdCountsAreClamped() {
  QFETCH(QString, ini);
  QFETCH(int, decks);
  QFETCH(int, devices);
  Folder folder(ini);
  App app;
  app.createMainWindow();
  QCOMPARE(app.mixer().deckCount(), decks);
  QCOMPARE(static_cast<int>(app.devices().size()), devices);
  // The number is padded to two digits, so the last of 32 decks is "Player 31". With no decks
  // there is no last one to look at.
  if (decks > 0) QCOMPARE(app.decks().at(decks - 1)->windowTitle(), QStringLiteral("Player %1").arg(decks - 1, 2, 10, QLatin1Char('0')));
  if (decks == 32) {
    app.dispatch(command::kAddDeck);  // the add-deck command adds none beyond the most
    QCOMPARE(app.mixer().deckCount(), 32);
  }
}

void AppDecksTest::aQuitSignalEndsTheStartOfTheDecks() {
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=100000\n"));
  // The App has to exist before the signal is raised: without its handler, SIGTERM would end the
  // test program.
  App app;
  ::raise(SIGTERM);  // arrives before the first deck: the handler only writes to its pipe
  app.createMainWindow();
  // The request is remembered, and createMainWindow returns without making even one of the decks
  // asked for.
  QVERIFY(app.quitRequested());
  QCOMPARE(app.mixer().deckCount(), 0);
}

void AppDecksTest::savingWithoutDecksWritesCountZero() {
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=0\n"));
  {
    // The inner block ends the first App before the file is read and before a second App starts in
    // the same folder.
    App app;
    app.createMainWindow();
    QCOMPARE(app.mixer().deckCount(), 0);
    app.dispatch(command::kSaveConfiguration);
  }
  QVERIFY(Folder::ini().find("[Player]\nCount=0") != std::string::npos);
  App again;
  again.createMainWindow();
  // A stored zero is kept as a choice: the next start does not fall back to some default number of
  // decks.
  QCOMPARE(again.mixer().deckCount(), 0);
}

void AppDecksTest::savingWritesEveryDeckAndTheMixer() {
  // Player 01 has a section with some keys and Player 00 has none, so the save is tested both on
  // an existing section and on a new one.
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=2\n[Player 01]\nelapse=0\nAutoCue=1\nLeft=300\nTop=50\n"));
  App app;
  app.createMainWindow();
  QVERIFY(!app.decks().at(1)->showElapsed());
  QVERIFY(app.decks().at(1)->cueLoadChecked());
  // Outer size, frame included; the same 260 by 320 has to appear in the saved section.
  app.decks().at(0)->resizeOuter(260, 320);
  app.dispatch(command::kMixer);  // the mixer shown
  // Lets pending window events run, so the save sees the mixer and the resized deck in their
  // settled state.
  QCoreApplication::processEvents();
  app.dispatch(command::kSaveConfiguration);
  const std::string ini = Folder::ini();
  // Texts of several lines match only as one unbroken run, so these checks also fix the order of
  // the keys.
  const auto has = [&ini](const char* text) { return ini.find(text) != std::string::npos; };
  QVERIFY2(has("Visible=8"), ini.c_str());
  QVERIFY(has("Fadetime=5"));
  QVERIFY(has("Playstart=7"));
  QVERIFY(has("Skipsilence=1"));
  QVERIFY2(has("[Player 00]\nLeft=0\nTop=0\nWidth=260\nHeight=320\nelapse=1\nAutoCue=0"), ini.c_str());
  // Existing keys keep their place in the section, and the missing Width and Height are added
  // after them with the standard size.
  QVERIFY2(has("[Player 01]\nelapse=0\nAutoCue=1\nLeft=300\nTop=50\nWidth=250\nHeight=300"), ini.c_str());
  QVERIFY(has("[Player]\nCount=2"));
  app.dispatch(command::kMixer);  // hidden again
  app.mixer().setSkipSilence(false);
  // The second save has to replace the values written by the first, not add to them.
  app.dispatch(command::kSaveConfiguration);
  QVERIFY(Folder::ini().find("Visible=0") != std::string::npos);
  QVERIFY(Folder::ini().find("Skipsilence=0") != std::string::npos);
}

void AppDecksTest::addDeckTakesTheLowestFreeName() {
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=3\n"));
  App app;
  app.createMainWindow();
  app.decks().at(1)->closeByUser();  // Player 01 goes (it does not play)
  // No event loop is running here, so the deferred deletion of the closed deck is carried out by
  // hand before the names are read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(app.mixer().deckNames(), QStringList({"Player 00", "Player 02"}));
  // Player 01 was the right deck; its selector becomes empty and does not move on to Player 02.
  QCOMPARE(app.mixer().rightSelectorText(), QString());
  app.dispatch(command::kAddDeck);
  // The freed name is used again, but the new deck goes to the end of the list, so name and index
  // no longer agree.
  QCOMPARE(app.mixer().deckNames(), QStringList({"Player 00", "Player 02", "Player 01"}));
  // The stepped-down place that a third deck gets, not the one the earlier Player 01 had.
  QCOMPARE(outerPlace(app.decks().at(2)), QPoint(20, 20));
}

void AppDecksTest::deckCommandsDoNothingWithoutADeck() {
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=1\n"));
  App app;
  app.createMainWindow();
  PlayerWindow* left = app.decks().at(0);
  QVERIFY(left);
  QCOMPARE(app.mixer().leftDeck(), static_cast<MixerDeck*>(left));
  // With a single deck the left side takes it and the right side stays null.
  QCOMPARE(app.mixer().rightDeck(), nullptr);
  for (int id : {command::kLoadRightDeck, command::kPlayRightDeck, command::kCueRightDeck})
    app.dispatch(id);  // no right deck: nothing
  app.dispatch(command::kPlayLeftDeck);  // no song yet: the left deck stays as it is
  QCOMPARE(left->statusText(), QStringLiteral("Status"));
}

void AppDecksTest::oddPlacesFromTheIniGiveAUsableDeck_data() {
  // The area of the whole desktop, which may span several screens; a deck's height is limited to
  // it.
  const QRect desk = QGuiApplication::primaryScreen()->availableVirtualGeometry();
  QTest::addColumn<QString>("section");
  QTest::addColumn<QRect>("outer");  // the deck's outer rectangle after start-up
  QTest::newRow("a usable place is kept") << "Left=100\nTop=80\nWidth=300\nHeight=360" << QRect(100, 80, 300, 360);
  QTest::newRow("no size: the standard size") << "Width=0\nHeight=0" << QRect(0, 0, 250, 300);
  // Each side is corrected on its own: the negative width becomes the standard 250, the huge
  // height is cut to the desktop's.
  QTest::newRow("negative width, huge height")
      << "Width=-100\nHeight=100000" << QRect(0, 0, 250, desk.height());
  // The smallest deck, 125 by 150, is half the standard 250 by 300 each way.
  QTest::newRow("too small: the smallest deck") << "Width=40\nHeight=50" << QRect(0, 0, 125, 150);
  QTest::newRow("off every screen, above and left") << "Left=-5000\nTop=-5000" << QRect(0, 0, 250, 300);
  QTest::newRow("off every screen, right") << "Left=30000\nTop=20" << QRect(0, 0, 250, 300);
  // QRect::right() is the last column inside the rectangle, so 21 columns of the deck would still
  // show. That is too little to reach it by, and it goes back to the corner with the standard
  // size.
  QTest::newRow("only a corner on the screen")
      << QString("Left=%1\nTop=10").arg(desk.right() - 20) << QRect(0, 0, 250, 300);
}

void AppDecksTest::oddPlacesFromTheIniGiveAUsableDeck() {
  QFETCH(QString, section);
  QFETCH(QRect, outer);
  // The rows don't end in a line break, so one is added to close the last key.
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=1\n[Player 00]\n") + section + QStringLiteral("\n"));
  App app;
  app.createMainWindow();
  PlayerWindow* deck = app.decks().at(0);
  // The null check comes first, so a start that made no deck fails here and not in the geometry
  // comparison.
  QVERIFY(deck && deck->isVisible());
  QCOMPARE(deck->frameGeometry(), outer);
}

// A start without any window's place: the decks, the mixer (at its first show), the
// playlist window and the main window all lie on the screen and none covers another.
void AppDecksTest::aFirstStartLaysTheWindowsOutWithoutOverlap() {
  Folder folder(kSingle + QStringLiteral("[Player]\nCount=2\n"));
  App app;
  app.createMainWindow();
  // The mixer has no Visible key and the playlist is not open at start, so both are opened here to
  // get their first places.
  app.mixer().show();
  app.playlist().create();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const QList<QWidget*> windows{app.mainWindow(), app.decks().at(0), app.decks().at(1),
                                static_cast<QWidget*>(app.mixer().dialog()), app.playlist().window()};
  for (QWidget* window : windows) {
    QVERIFY(window && window->isVisible());
    // The whole frame must fit in the usable area, not just a corner; the object name tells which
    // window failed.
    QVERIFY2(work.contains(window->frameGeometry()), qPrintable(window->objectName()));
  }
  // Starting j after i takes each pair once and never compares a window with itself.
  for (qsizetype i = 0; i < windows.size(); ++i)
    for (qsizetype j = i + 1; j < windows.size(); ++j)
      QVERIFY2(!windows[i]->frameGeometry().intersects(windows[j]->frameGeometry()),
               qPrintable(windows[i]->objectName() + QStringLiteral(" / ") + windows[j]->objectName()));
  QVERIFY(app.mainWindow()->frameGeometry().height() >= 240);  // a page of songs, not five
}

// QTEST_MAIN supplies main with the QApplication the windows need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(AppDecksTest)
#include "AppDecksTest.moc"
