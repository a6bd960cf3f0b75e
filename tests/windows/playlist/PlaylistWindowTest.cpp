// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The playlist window: what it draws, the mouse rules, the mark of the next entry, its
// commands, its two ways of closing and its place.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "MixerFixture.h"
#include "ui/CommandIds.h"
#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/HelpViewer.h"
#include "library/SongRecord.h"
#include "windows/playlist/PlaylistWindow.h"

using Rows = std::vector<int>;
using namespace control::playlist;

// Drives a real playlist window with synthetic mouse and key events and checks what comes out: the
// order of the entries, the selection, the mark of the next entry, the automatic playback and the
// saved files. The helpers reach the window through one fixture, which is built anew before a test
// and dropped after it. Cases with several inputs take them from the function of the same name
// ending in _data. Questions and file dialogs hold up the call that opens them, so their answer is
// queued on a timer before that call.
class PlaylistWindowTest : public QObject {
  Q_OBJECT

 private:
  // Made in init and dropped in cleanup. The helpers below dereference it unchecked, so they can
  // run just between those two.
  std::unique_ptr<MixerFixture> f;

  PlaylistWindow& list() { return f->playlist(); }
  // An item view takes its mouse input on the viewport, and visualRect uses viewport coordinates,
  // so the points need no conversion.
  QWidget* viewport() { return list().listView()->viewport(); }
  // The row must exist: for an invalid index visualRect gives an empty rectangle, and its centre
  // would hit no entry.
  QPoint rowPoint(int row) { return list().listView()->visualRect(list().listView()->model()->index(row, 0)).center(); }
  // The entries in list order, as their song numbers (1 for /music/1.mp3, ...).
  Rows songOrder() {
    Rows songs;
    // Character 7 is the one right after "/music/": "/music/4.mp3" gives '4' - '0' = 4. This holds
    // for one-digit names in that folder.
    for (int i = 0; i < list().count(); ++i) songs.push_back(list().path(i)[7] - '0');
    return songs;
  }
  void click(int row, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(viewport(), Qt::LeftButton, keys, rowPoint(row));
  }
  // The list has the focus in the active window, as the keys need it.
  QListView* focusList() {
    // Activation can arrive late from the window system, and a widget has the keyboard focus just
    // while its window is active, hence the wait before setFocus. A timeout is reported as null
    // for the caller to check, because QVERIFY returns no value and cannot stand in this function.
    QApplication::setActiveWindow(list().window());
    if (!QTest::qWaitForWindowActive(list().window())) return nullptr;
    list().listView()->setFocus();
    return list().listView();
  }
  // A button's object name is its control id in decimal. An unknown id gives null, which the
  // callers don't check.
  QPushButton* button(int id) { return list().window()->findChild<QPushButton*>(QString::number(id)); }
  // Answers the question a changed list asks before it closes with the button whose text
  // is `text` (922 Save, 3721 Discard, 919 Cancel), as soon as it shows; `asked` counts it.
  void answerCloseQuestion(const QString& text, int* asked = nullptr) {
    // A zero timer fires when an event loop next runs. Queue it before the close: the question's
    // own loop then runs it, while the closing call is still waiting. It fires once, so a further
    // question needs a further call.
    QTimer::singleShot(0, this, [text, asked] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A hidden box is passed over, so the count and the click go to the question now on the
        // screen.
        if (box == nullptr || box->objectName() != QLatin1String("PlaylistCloseQuestion") || !box->isVisible()) continue;
        // Counted before the click and whether or not a button has the text, so the number tells
        // how often the question showed and not how it was answered.
        if (asked != nullptr) ++*asked;
        for (QAbstractButton* button : box->buttons())
          if (button->text() == text) button->click();
      }
    });
  }
  // The tests take the button words from the fixture's pack, because answerCloseQuestion compares
  // the whole text and clicks nothing when it differs.
  QString packText(int id) { return f->pack.text(id, 254); }
  // Six songs sent from the song list, in library order.
  void sixSongs() { f->fillPlaylist(MixerFixture::songs()); }
  // Dark pixels of a row as drawn: bold text has more ink.
  int ink(int row) {
    // The grab renders just this row, so the loops below cover the row and nothing of its
    // neighbours.
    const QImage image = viewport()->grab(list().listView()->visualRect(list().listView()->model()->index(row, 0))).toImage();
    int dark = 0;
    // qGray runs from 0 to 255, and values below 128 count as dark. The background counts like the
    // text, so compare two rows with similar text and the same selection state.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
  }

 private slots:
  // Qt Test calls this before each test function, and for a function with data before each of its
  // rows, so no row sees the list another one left.
  void init() { f = std::make_unique<MixerFixture>(); }
  void cleanup() { f.reset(); }

  void opensWithButtonsAndAnEmptyList() {
    list().create();
    QWidget* window = list().window();
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Playlist"));
    QCOMPARE(window->size(), QSize(500, 300));
    QCOMPARE(list().count(), 0);
    QCOMPARE(button(kStartButton)->text(), QStringLiteral("&Start"));
    QCOMPARE(button(kSaveButton)->text(), f->pack.text(text::playlist::kSave, 64));
    QCOMPARE(button(kCloseButton)->text(), QStringLiteral("&Close"));
    QCOMPARE(button(kHelpButton)->text(), f->pack.text(text::kHelp, 64));
    for (int i = 0; i < 4; ++i) {
      // The array gives the order from left to right. Button i starts at 75 * i, so at 0, 75, 150
      // and 225.
      const int id = std::array{kStartButton, kSaveButton, kCloseButton, kHelpButton}[static_cast<std::size_t>(i)];
      // The top is 300 - 27 = 273 and the height 25, which leaves 2 pixels below the buttons. The
      // list ends at 270, 3 pixels above them.
      QCOMPARE(button(id)->geometry(), QRect(75 * i, 300 - 27, 75, 25));
    }
    QCOMPARE(list().listView()->geometry(), QRect(0, 0, 500, 270));
  }

  // The window's own words come from its pack: title, start button, the save dialog's
  // filter and the open dialog's two filters (the patterns stay).
  void wordsOfEachPack_data() {
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("start");
    // The order matters: the first filter is the one the save dialog must offer, and the pair is
    // what fileFilters returns.
    QTest::addColumn<QStringList>("filters");
    const QString lista = QString::fromUtf8("Lista de reproducci\u00f3n");
    QTest::newRow("English") << "leng.dll" << "Playlist" << "&Start"
                             << QStringList{"Mixtrel Playlist (*.mxp)", "Winamp Playlist (*.m3u)"};
    QTest::newRow("Deutsch") << "lger.dll" << "Playlist" << "S&tarten"
                             << QStringList{"Mixtrel-Playlist (*.mxp)", "Winamp-Playlist (*.m3u)"};
    QTest::newRow("Français") << "lfra.dll" << "Playlist" << QString::fromUtf8("&D\u00e9marrer")
                              << QStringList{"Playlist Mixtrel (*.mxp)", "Playlist Winamp (*.m3u)"};
    QTest::newRow("Italiano") << "lita.dll" << "Playlist" << "A&vvia"
                              << QStringList{"Playlist Mixtrel (*.mxp)", "Playlist Winamp (*.m3u)"};
    QTest::newRow("Español") << "lesp.dll" << lista << "&Iniciar"
                             << QStringList{lista + " de Mixtrel (*.mxp)", lista + " de Winamp (*.m3u)"};
  }
  void wordsOfEachPack() {
    QFETCH(QString, pack);
    QFETCH(QString, title);
    QFETCH(QString, start);
    QFETCH(QStringList, filters);
    // QFile::copy doesn't overwrite, and its result is not looked at: a pack already in the folder
    // is used as it is. If there is none at all, the isLoaded check below stops the test.
    QFile::copy(QStringLiteral(MIXTREL_RUNTIME_DIR "/") + pack, pack);  // into the fixture's folder
    const LanguagePack language = LanguagePack::load(pack);
    QVERIFY(language.isLoaded());
    // A second window with its own pack, on the fixture's mixer and settings. The pack is declared
    // first and is therefore destroyed after the window.
    PlaylistWindow window(f->mixer->autoMixer(), language, *f->ini);
    window.create();
    QCOMPARE(window.window()->windowTitle(), title);
    QCOMPARE(window.window()->findChild<QPushButton*>(QString::number(kStartButton))->text(), start);
    QCOMPARE(PlaylistWindow::fileFilters(language), filters);
    QStringList saveFilters;
    // Queued before the click, because the click returns after the dialog has closed. The timer
    // runs in the dialog's loop, notes the filters and dismisses the dialog.
    QTimer::singleShot(0, this, [&saveFilters] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
          saveFilters = dialog->nameFilters();
          QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection);
        }
      }
    });
    QTest::mouseClick(window.window()->findChild<QPushButton*>(QString::number(kSaveButton)), Qt::LeftButton);
    // mid(0, 1) is a list of just the first filter: saving offers the .mxp format alone.
    QCOMPARE(saveFilters, filters.mid(0, 1));
    // No answer is queued, so this counts on a list that was never filled closing without a
    // question.
    window.window()->close();
  }

  void sentSongsAreNumberedAndStartMarksTheFirst() {
    f->fillPlaylist({"/music/1.mp3", "/music/2.mp3", "/music/3.mp3"});
    QCOMPARE(list().drawnText(0), QStringLiteral("1. Artist 1 - Song 1"));
    QCOMPARE(list().drawnText(2), QStringLiteral("3. Artist 3 - Song 3"));
    // The mark is moved off 0 first; otherwise the check after the click would pass even if Start
    // left the mark alone.
    list().setNextEntry(2);
    QTest::mouseClick(button(kStartButton), Qt::LeftButton);
    QCOMPARE(list().nextEntry(), 0);
    QVERIFY(list().isBold(0));
    QVERIFY(!list().isBold(1));
    // isBold tells the state, ink what is really painted. The two texts differ just in their
    // digits, so the bold font has to make the difference.
    QVERIFY(ink(0) > ink(1));  // drawn in the bold font
    QVERIFY(f->mixer->automaticPlayback());
  }

  void draggingMovesTheSelectedEntries_data() {
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<int>("pressRow");
    // Rows is used for plain number lists as well; these are pixels, not row indices.
    QTest::addColumn<Rows>("moves");  // vertical mouse positions relative to the press
    QTest::addColumn<Rows>("order");
    QTest::addColumn<Rows>("selectedAfter");
    // A step is 12 px. Songs 4 and 5 start at rows 3 and 4: -12 gives 1 2 4 5 3 6, and -24 gives 1
    // 4 5 2 3 6, which leaves them at rows 1 and 2.
    QTest::newRow("two entries up by 24 px") << Rows{3, 4} << 3 << Rows{-12, -24} << Rows{1, 4, 5, 2, 3, 6} << Rows{1, 2};
    QTest::newRow("11 px is not a step") << Rows{3, 4} << 3 << Rows{-11} << Rows{1, 2, 3, 4, 5, 6} << Rows{3, 4};
    QTest::newRow("first entry up does nothing") << Rows{0} << 0 << Rows{-12, -24} << Rows{1, 2, 3, 4, 5, 6} << Rows{0};
    // The first 12 px take song 5 to row 5, the last one. The moves to 24 and 36 find no place
    // below and change nothing.
    QTest::newRow("down to the end and no further") << Rows{4} << 4 << Rows{12, 24, 36} << Rows{1, 2, 3, 4, 6, 5} << Rows{5};
  }
  void draggingMovesTheSelectedEntries() {
    QFETCH(Rows, selected);
    QFETCH(int, pressRow);
    QFETCH(Rows, moves);
    QFETCH(Rows, order);
    QFETCH(Rows, selectedAfter);
    sixSongs();
    // The first case drags entries across this mark: row 1 holds song 2 before and song 4 after,
    // and the mark is still 1. Moving by Ctrl and the arrow keys differs, as there the mark goes
    // with its song.
    list().setNextEntry(1);
    click(selected.front());
    for (std::size_t i = 1; i < selected.size(); ++i) click(selected[i], Qt::ControlModifier);
    const QPoint start = rowPoint(pressRow);
    // The press has no modifier and lands on an entry that is already selected. It must not reduce
    // the selection to that entry, or the drag would move one song instead of two.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    // The positions count from the press and not from the previous move, so -12 and -24 are two
    // steps of one row.
    for (int dy : moves) QTest::mouseMove(viewport(), start + QPoint(0, dy));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, start + QPoint(0, moves.back()));
    QCOMPARE(songOrder(), order);
    QCOMPARE(list().selectedIndices(), selectedAfter);
    QCOMPARE(list().nextEntry(), 1);  // the mark stays at its place
  }

  void shiftAndCtrlClicks() {
    sixSongs();
    click(1);
    // The range runs from the entry clicked last, 1, to 4, both included.
    click(4, Qt::ShiftModifier);
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    QCOMPARE(list().selectedIndices(), (Rows{1, 2, 3, 4}));
    click(0, Qt::ControlModifier);
    QCOMPARE(list().selectedIndices(), (Rows{0, 1, 2, 3, 4}));
    click(5, Qt::ControlModifier);
    QCOMPARE(list().selectedIndices(), (Rows{0, 1, 2, 3, 4, 5}));
    click(2);  // a plain click on a selected entry leaves it alone selected
    QCOMPARE(list().selectedIndices(), Rows{2});
    click(3);
    QCOMPARE(list().selectedIndices(), Rows{3});
  }

  void doubleClickMarksTheNextEntry_data() {
    QTest::addColumn<int>("row");       // -1: below the last entry
    QTest::addColumn<int>("plays");     // the song the next pick takes
    QTest::addColumn<int>("markAfter");
    QTest::newRow("entry 5, then 6") << 4 << 5 << 5;
    // Row 5 is song 6, the last one. Once it is picked the mark wraps round to 0.
    QTest::newRow("the last, then the first") << 5 << 6 << 0;
    QTest::newRow("below the list: the first") << -1 << 1 << 1;
  }
  void doubleClickMarksTheNextEntry() {
    QFETCH(int, row);
    QFETCH(int, plays);
    QFETCH(int, markAfter);
    sixSongs();
    // Six rows must leave the bottom of the viewport free, so that a point 5 px above its lower
    // edge lies on no entry.
    const QPoint at = row >= 0 ? rowPoint(row) : QPoint(20, viewport()->height() - 5);
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at);
    if (row >= 0) QVERIFY(list().isBold(row));
    // With row -1 no index matches, so the loop then demands that no entry at all is bold.
    for (int i = 0; i < list().count(); ++i) QCOMPARE(list().isBold(i), i == row);
    // Picking makes the marked song the current one in the song list, which the next line reads,
    // and moves the mark on by one.
    QVERIFY(f->mixer->pickNextSong());
    QCOMPARE(f->view->copyCurrent().pathText()[7] - '0', plays);
    QCOMPARE(list().nextEntry(), markAfter);
  }

  // The close button reads "Close" in every pack (it closes the window and empties the
  // list), with its Alt letter.
  void closeButtonSaysCloseInEveryLanguage_data() {
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("caption");
    QTest::newRow("english") << "leng.dll" << "&Close";
    // Qt Test reads a plain string for a QString column as UTF-8, so the ß needs this source to be
    // compiled as UTF-8.
    QTest::newRow("german") << "lger.dll" << "S&chließen";
    QTest::newRow("french") << "lfra.dll" << "&Fermer";
    QTest::newRow("italian") << "lita.dll" << "&Chiudi";
    QTest::newRow("spanish") << "lesp.dll" << "&Cerrar";
  }
  void closeButtonSaysCloseInEveryLanguage() {
    QFETCH(QString, pack);
    QFETCH(QString, caption);
    QFile::copy(QStringLiteral(MIXTREL_RUNTIME_DIR "/") + pack, pack);  // packs load from the working folder
    const LanguagePack language = LanguagePack::load(pack);
    PlaylistWindow window(f->mixer->autoMixer(), language, *f->ini);
    window.create();
    // The comparison includes the ampersand, which Qt takes as the sign for the Alt letter after
    // it.
    QCOMPARE(window.window()->findChild<QPushButton*>(QString::number(kCloseButton))->text(), caption);
  }

  // Enter marks the current entry as the next one, as a double-click does.
  void enterMarksTheCurrentEntry_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("plays");  // the song the next pick takes
    QTest::newRow("Return") << int(Qt::Key_Return) << 4;
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << 4;
  }
  void enterMarksTheCurrentEntry() {
    QFETCH(int, key);
    QFETCH(int, plays);
    sixSongs();
    QListView* view = focusList();
    QVERIFY(view != nullptr);
    // From row 1 two Down keys lead to row 3, which is song 4. That is where the 3 in the loop and
    // the 4 in the data come from.
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key(key));
    for (int i = 0; i < list().count(); ++i) QCOMPARE(list().isBold(i), i == 3);
    QVERIFY(f->mixer->pickNextSong());
    QCOMPARE(f->view->copyCurrent().pathText()[7] - '0', plays);
  }

  // Ctrl+Up and Ctrl+Down move the selected entries one place, keep them selected and
  // current, and the mark stays on its song; the saved file holds the new order.
  void ctrlArrowsMoveTheSelection_data() {
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<int>("mark");
    QTest::addColumn<Rows>("keys");  // +1 Ctrl+Down, -1 Ctrl+Up
    QTest::addColumn<Rows>("order");
    QTest::addColumn<Rows>("selectedAfter");
    QTest::addColumn<int>("markAfter");
    // The mark is on row 1, song 2. After two steps up the order is 1 4 5 2 3 6 and song 2 stands
    // at row 3, so the mark is 3.
    QTest::newRow("two entries up") << Rows{3, 4} << 1 << Rows{-1, -1} << Rows{1, 4, 5, 2, 3, 6} << Rows{1, 2} << 3;
    QTest::newRow("the marked entry down") << Rows{2} << 2 << Rows{1} << Rows{1, 2, 4, 3, 5, 6} << Rows{3} << 3;
    // Three steps down give 2 3 4 1 5 6 and push the marked song 4 up to row 2. The step back
    // gives 2 3 1 4 5 6 and returns it to row 3.
    QTest::newRow("past the mark and back") << Rows{0} << 3 << Rows{1, 1, 1, -1} << Rows{2, 3, 1, 4, 5, 6} << Rows{2} << 3;
    QTest::newRow("first entry up does nothing") << Rows{0} << 0 << Rows{-1} << Rows{1, 2, 3, 4, 5, 6} << Rows{0} << 0;
    // The first key swaps songs 5 and 6, which takes the marked song 6 from row 5 to row 4. The
    // second finds the selection at the end and does nothing.
    QTest::newRow("to the end and no further") << Rows{4} << 5 << Rows{1, 1} << Rows{1, 2, 3, 4, 6, 5} << Rows{5} << 4;
    // Entries that are not neighbours each move by one and keep their gap: songs 1 and 3 go from
    // rows 0 and 2 to rows 1 and 3.
    QTest::newRow("apart, down") << Rows{0, 2} << 4 << Rows{1} << Rows{2, 1, 4, 3, 5, 6} << Rows{1, 3} << 4;
  }
  void ctrlArrowsMoveTheSelection() {
    QFETCH(Rows, selected);
    QFETCH(int, mark);
    QFETCH(Rows, keys);
    QFETCH(Rows, order);
    QFETCH(Rows, selectedAfter);
    QFETCH(int, markAfter);
    sixSongs();
    list().setNextEntry(mark);
    click(selected.front());
    for (std::size_t i = 1; i < selected.size(); ++i) click(selected[i], Qt::ControlModifier);
    QListView* view = focusList();
    QVERIFY(view != nullptr);
    // Remembered by path and not by row, because the row changes with the moves while the song
    // must stay the current one.
    const std::string current = list().path(view->currentIndex().row());
    for (int key : keys) QTest::keyClick(view, key < 0 ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(songOrder(), order);
    QCOMPARE(list().selectedIndices(), selectedAfter);
    QCOMPARE(list().nextEntry(), markAfter);
    QVERIFY(list().isBold(markAfter));
    QCOMPARE(list().path(view->currentIndex().row()), current);
    QVERIFY(list().saveTo(QStringLiteral("moved.mxp")));
    // Read in binary mode, since text mode on Windows would turn \r\n into \n and hide the line
    // ends being checked.
    std::ifstream in("moved.mxp", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string expected;
    // The last line ends in \r\n too.
    for (int song : order) expected += "/music/" + std::to_string(song) + ".mp3\r\n";
    QCOMPARE(saved, expected);
  }

  // The Menu key and Shift+F10 open the popup below the current entry.
  void keysOpenThePopup_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }
  void keysOpenThePopup() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    sixSongs();
    QWidget* window = list().window();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    click(2);
    QTest::keyClick(list().listView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu* menu = window->findChild<QMenu*>();
    QVERIFY(menu != nullptr);
    // The popup may appear a little after the key, so the check is repeated while events are
    // processed.
    QTRY_VERIFY(menu->isVisible());
    const QRect entry = list().listView()->visualRect(list().listView()->model()->index(2, 0));
    // The popup's position is in screen coordinates and the entry's rectangle in those of the
    // viewport, hence the conversion.
    QCOMPARE(menu->pos(), viewport()->mapToGlobal(entry.bottomLeft()));
    // Down goes to the first command of the popup and Return carries it out. Song 3 must vanish,
    // so this depends on deleting being the first command that can be chosen.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(songOrder(), (Rows{1, 2, 4, 5, 6}));
  }

  void deleteRemovesTheSelectedAndRenumbers() {
    sixSongs();
    click(1);
    click(3, Qt::ControlModifier);
    list().carryOut(command::kDeleteSelected);
    QCOMPARE(songOrder(), (Rows{1, 3, 5, 6}));
    // The number drawn is the place in the list: song 3 is now second and reads "2.".
    QCOMPARE(list().drawnText(1), QStringLiteral("2. Artist 3 - Song 3"));
    // Needed because deleting may leave the entry that moved up selected, and the second call
    // would then remove that one.
    list().listView()->selectionModel()->clearSelection();
    list().carryOut(command::kDeleteSelected);  // nothing selected: nothing happens
    QCOMPARE(list().count(), 4);
  }

  // By keys alone: Delete takes the selected entry out and selects the one that takes its
  // place, so Ctrl+Up moves that one on at once.
  void deleteKeyThenCtrlUpGoOnFromTheNextEntry() {
    sixSongs();
    QListView* view = focusList();
    QVERIFY(view != nullptr);
    // This selects the row as well as making it current, and deleting works on the selection.
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(songOrder(), (Rows{1, 2, 4, 5, 6}));
    // Song 4 has moved up to row 2 and is selected without a further click, so this key takes it
    // above song 2.
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(songOrder(), (Rows{1, 4, 2, 5, 6}));
  }

  void popupMenuDeletes() {
    sixSongs();
    click(2);
    QTest::mouseClick(viewport(), Qt::RightButton, {}, rowPoint(2));
    QMenu* menu = list().window()->findChild<QMenu*>();
    QVERIFY(menu != nullptr);
    QTRY_VERIFY(menu->isVisible());
    // Found by the command id in the action's data, so neither the wording nor the order of the
    // menu matters here.
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
      if (action->data().toInt() == command::kDeleteSelected) remove = action;
    QVERIFY(remove != nullptr);
    remove->trigger();
    QCOMPARE(songOrder(), (Rows{1, 2, 4, 5, 6}));
  }

  void closeButtonSwitchesAutomaticPlaybackOff() {
    sixSongs();
    QTest::mouseClick(button(kStartButton), Qt::LeftButton);
    // Moved off 0 so that the later check shows that closing sets the mark back.
    list().setNextEntry(3);
    // The songs just sent count as a change, so closing asks; the answer has to be waiting before
    // the click.
    answerCloseQuestion(packText(text::playlistclose::kDiscard));
    QTest::mouseClick(button(kCloseButton), Qt::LeftButton);
    // The window may finish closing after the click has returned, so this waits while events are
    // processed.
    QTRY_VERIFY(!list().isOpen());
    QVERIFY(!f->mixer->automaticPlayback());
    QVERIFY(!f->control<QCheckBox>(control::mixer::kAutoBox)->isChecked());
    QCOMPARE(list().nextEntry(), 0);
    QCOMPARE(list().count(), 0);
  }

  // The counterpart of the Close button: the question and the emptied list are the same, but
  // automatic playback and its box in the mixer stay on.
  void closeBoxLeavesAutomaticPlaybackOn() {
    sixSongs();
    QTest::mouseClick(button(kStartButton), Qt::LeftButton);
    answerCloseQuestion(packText(text::playlistclose::kDiscard));
    list().window()->close();
    QTRY_VERIFY(!list().isOpen());
    QVERIFY(f->mixer->automaticPlayback());
    QVERIFY(f->control<QCheckBox>(control::mixer::kAutoBox)->isChecked());
    list().create();
    QCOMPARE(list().count(), 0);  // the entries went with the window
  }

  void reopensAtTheDefaultOrSavedPlace() {
    list().create();
    // A size that differs from the default, to show that closing alone doesn't keep it for the
    // next opening.
    list().window()->resize(300, 200);
    list().window()->close();
    QTRY_VERIFY(!list().isOpen());
    list().create();
    QCOMPARE(list().window()->size(), QSize(500, 300));  // nothing saved meanwhile
    list().window()->close();
    QTRY_VERIFY(!list().isOpen());
    // Written while the window is closed, because the place is read when it is created again.
    f->ini->writeInt("Playlist", "Left", 40);
    f->ini->writeInt("Playlist", "Top", 50);
    f->ini->writeInt("Playlist", "Width", 320);
    f->ini->writeInt("Playlist", "Height", 240);
    list().create();
    QCOMPARE(list().window()->frameGeometry(), QRect(40, 50, 320, 240));  // the outer rectangle
  }

  void helpOpensThePlaylistTopic_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("help button") << false;
    QTest::newRow("F1") << true;
  }
  void helpOpensThePlaylistTopic() {
    QFETCH(bool, byKey);
    list().create();
    if (byKey) {
      // F1 goes by the keyboard and so needs the active window; the button click below does
      // without it.
      QApplication::setActiveWindow(list().window());
      QVERIFY(QTest::qWaitForWindowActive(list().window()));
      QTest::keyClick(list().listView(), Qt::Key_F1);
    } else {
      QTest::mouseClick(button(kHelpButton), Qt::LeftButton);
    }
    // The viewer is a child of the playlist window, so the search starts there. Key and button
    // must both lead to the same topic.
    auto* viewer = list().window()->findChild<HelpViewer*>();
    QVERIFY(viewer != nullptr);
    QCOMPARE(viewer->currentContext(), 50);
  }

  // Declared among the private slots so that Qt Test finds and runs it in this place; the body
  // follows the class.
  void closingAChangedListAsksFirst();

  void saveButtonWritesThePlaylistFolder() {
    // The dialog is expected to start in this folder, so it has to exist before the button is
    // clicked.
    QDir().mkdir(QStringLiteral("Playlist"));
    f->fillPlaylist({"/music/3.mp3", "/music/1.mp3"});
    QTimer::singleShot(0, this, [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
          // A comparison that fails in here leaves this function and not the test around it.
          QCOMPARE(dialog->directory().absolutePath(), QDir::current().absoluteFilePath(QStringLiteral("Playlist")));
          QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Mixtrel Playlist (*.mxp)")});
          // Chosen without an extension; the file read back below is evening.mxp, so saving has to
          // add it.
          dialog->selectFile(QStringLiteral("evening"));
          // accept is protected in QFileDialog, so it is called by name through the meta-object.
          QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        }
      }
    });
    QTest::mouseClick(button(kSaveButton), Qt::LeftButton);
    std::ifstream in("Playlist/evening.mxp", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    QCOMPARE(saved, std::string("/music/3.mp3\r\n/music/1.mp3\r\n"));
  }
};

// Closing a changed list asks first, by the close box and the Close button alike: Cancel
// keeps the window and its entries, Discard closes; a list that was just saved closes
// without a question. (Save runs the save button's file dialog, tested there.)
void PlaylistWindowTest::closingAChangedListAsksFirst() {
  QDir().mkdir(QStringLiteral("Playlist"));
  f->fillPlaylist({"/music/3.mp3", "/music/1.mp3"});
  QVERIFY(list().isChanged());
  // A running total over the whole test: 1 and 2 after the two cancels, 3 after the discard.
  int asked = 0;
  answerCloseQuestion(packText(text::kCancel), &asked);
  list().window()->close();
  // Compared without waiting, because close returns after the question has been answered.
  QCOMPARE(asked, 1);
  QVERIFY(list().isOpen());
  QCOMPARE(list().count(), 2);
  // The earlier timer is used up, so this close needs an answer of its own.
  answerCloseQuestion(packText(text::kCancel), &asked);
  QTest::mouseClick(button(kCloseButton), Qt::LeftButton);
  QCOMPARE(asked, 2);
  QVERIFY(list().isOpen());
  // Discard: the window closes and the entries go with it.
  answerCloseQuestion(packText(text::playlistclose::kDiscard), &asked);
  list().window()->close();
  QTRY_VERIFY(!list().isOpen());
  QCOMPARE(asked, 3);
  // Saved and unchanged since: no question.
  f->fillPlaylist({"/music/2.mp3"});
  // Saving must clear the changed state; the file goes into the folder made at the start.
  QVERIFY(list().saveTo(QStringLiteral("Playlist/one.mxp")));
  QVERIFY(!list().isChanged());
  // No answer is queued. If a question came up, nobody would answer it and the window would stay
  // open.
  list().window()->close();
  QTRY_VERIFY(!list().isOpen());
  QCOMPARE(asked, 3);
}

// Supplies main with a QApplication. The moc file is included after it because the class with
// Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(PlaylistWindowTest)
#include "PlaylistWindowTest.moc"
