// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Every language pack holds every resource the program addresses; missing and damaged
// packs are empty and never crash.
#include "ui/CommandIds.h"
#include "ui/ControlIds.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/MenuTemplate.h"
#include "ui/lang/PackNumbers.h"
#include "windows/songlist/SongColumns.h"
#include "Packs.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The strings the program reads, with the characters it keeps of each.
const QList<QPair<int, int>> kStrings = {
    {900, 259}, {901, 254}, {902, 49},  {903, 49},  {910, 259}, {911, 259},
    {912, 259}, {913, 259}, {914, 259}, {915, 49},  {916, 49},  {917, 49},
    {918, 49},  {919, 49},  {920, 49},  {921, 9},   {922, 11}};

using namespace command;
// Compared as a whole set with the ids found in the menu bar, so a missing command fails as well
// as an extra one. The accelerator check also uses it as the list of allowed targets.
const QSet<int> kMainMenuCommands = {kAddDeck,       kScanLibrary,  kEditTags,     kPrint,
                                     kPrintSetup,    kExit,         kShowPlaylist, kOpenPlaylist,
                                     kSoundDevices,  kLanguage,     kMixer,        kSaveConfiguration,
                                     kRecordMix,     kHelpContents, kHelpIndex,    kAbout,
                                     kSendSong,      kLoadLeftDeck, kPlayLeftDeck, kCueLeftDeck,
                                     kLoadRightDeck, kPlayRightDeck, kCueRightDeck, kLengthColumn,
                                     kLoudnessColumn, kBpmColumn, kKeyLockLeftDeck, kKeyLockRightDeck,
                                     kSyncLeftDeck, kSyncRightDeck};

// A control expected in a dialog template. The class name is tested with inherits(), so a subclass
// of the named Qt class is accepted too.
struct ControlRow {
  const char* dialog;
  int id;
  const char* widgetClass;
};

// Every control the program addresses in a dialog template, with the kind it must be.
namespace devices = control::devices;
namespace language = control::language;
namespace scan = control::scan;
namespace mixer = control::mixer;
const ControlRow kControls[] = {
    {"DEVICEDLG", devices::kSingleDeviceRadio, "QRadioButton"},
    {"DEVICEDLG", devices::kMainAndPrelistenRadio, "QRadioButton"},
    {"DEVICEDLG", devices::kDevicePerDeckRadio, "QRadioButton"},
    {"DEVICEDLG", devices::kDeviceCount, "QLabel"},
    {"LANGUAGEDLG", language::kLanguageList, "QComboBox"},
    {"LANGUAGEDLG", language::kOk, "QPushButton"},
    {"LANGUAGEDLG", language::kCancel, "QPushButton"},
    {"LANGUAGEDLG", language::kHelp, "QPushButton"},
    {"SCANDLG", scan::kScanButton, "QPushButton"},
    {"SCANDLG", scan::kRemoveButton, "QPushButton"},
    {"SCANDLG", scan::kDriveList, "QListWidget"},
    {"SCANDLG", scan::kStatus, "QLabel"},
    {"SCANDLG", scan::kCancel, "QPushButton"},
    {"SCANDLG", scan::kHelp, "QPushButton"},
    {"MIXERDLG", mixer::kLeftList, "QComboBox"},
    {"MIXERDLG", mixer::kCentreButton, "QPushButton"},
    {"MIXERDLG", mixer::kRightList, "QComboBox"},
    {"MIXERDLG", mixer::kCutLeftButton, "QPushButton"},
    {"MIXERDLG", mixer::kFader, "QSlider"},
    {"MIXERDLG", mixer::kCutRightButton, "QPushButton"},
    {"MIXERDLG", mixer::kFadeButton, "QPushButton"},
    {"MIXERDLG", mixer::kPlayStartText, "QLineEdit"},
    {"MIXERDLG", mixer::kPlayStartUpDown, "QSpinBox"},
    {"MIXERDLG", mixer::kAutoBox, "QCheckBox"},
    {"MIXERDLG", mixer::kFadeTimeText, "QLineEdit"},
    {"MIXERDLG", mixer::kFadeTimeUpDown, "QSpinBox"},
    {"MIXERDLG", mixer::kFadeBox, "QCheckBox"},
    {"MIXERDLG", mixer::kSilenceBox, "QCheckBox"},
    {"AboutBox", control::about::kOk, "QPushButton"},
};

// One row per language pack: its file.
void packFiles() {
  // The column has to be declared before the first row is added. The language name becomes the
  // row's tag in the test output.
  QTest::addColumn<QString>("file");
  for (const PackRow& row : kPacks) QTest::newRow(row.language) << QString::fromUtf8(row.file);
}

// Command actions of a menu and its submenus.
void collectActions(const QList<QAction*>& actions, QList<QAction*>& out) {
  for (QAction* action : actions) {
    // The action that opens a submenu is not a command itself: its entries are taken in its place,
    // depth first, so the result keeps the menu's order.
    if (action->menu() != nullptr) collectActions(action->menu()->actions(), out);
    else if (!action->isSeparator()) out << action;
  }
}

// A null menu gives an empty list, so the caller's comparison of ids fails instead of the test
// crashing.
QList<QAction*> commandsOf(QWidget* menu) {
  QList<QAction*> out;
  if (menu != nullptr) collectActions(menu->actions(), out);
  return out;
}

// The command number is kept in the action's data. An action without a number would turn up as 0
// and spoil an exact comparison.
QSet<int> idsOf(const QList<QAction*>& actions) {
  QSet<int> ids;
  for (QAction* action : actions) ids << action->data().toInt();
  return ids;
}

// Asks an unloaded pack for one of each kind of resource and expects nothing back. A failed
// QVERIFY returns from this helper alone, but the running test is still marked as failed.
void expectEmpty(const LanguagePack& pack) {
  QVERIFY(!pack.isLoaded());
  for (const auto& [id, capacity] : kStrings) QCOMPARE(pack.text(id, capacity), QString());
  QWidget parent;
  QVERIFY(pack.createMenuBar(QStringLiteral("MAINMENU"), &parent) == nullptr);
  QVERIFY(pack.createPopupMenu(QStringLiteral("PLAYERPOPUP"), &parent) == nullptr);
  QVERIFY(pack.accelerators(QStringLiteral("MAINACCELERATOR")).isEmpty());
  QVERIFY(pack.bitmap(QStringLiteral("LED_ON")).isNull());
  QVERIFY(pack.createDialog(QStringLiteral("MIXERDLG"), &parent) == nullptr);
}

// The file is closed when the function returns, so the pack can be loaded right after. Truncating
// matters where one name is written again and again, as in flippedBytesNeverCrash().
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// An unreadable file gives an empty array, so callers that index into the bytes have to check the
// size first.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A well-formed file of another kind, built in memory: it has a valid signature, but not that of a
// pack.
QByteArray pngBytes() {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::green);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// Packs are loaded by bare file name, so the current directory decides what is found. Tests that
// need packs to be absent or damaged move into a temporary folder, and init() moves back before
// the next test or data row. The check functions at the end are not slots, so QtTest does not run
// them on their own; everyResourceIsPresent() calls them for each pack.
class LanguagePackTest : public QObject {
  Q_OBJECT

 private slots:
  // Needed before every test, because an earlier one may have left the process in a temporary
  // folder that no longer exists.
  void init() { QDir::setCurrent(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR)); }

  void everyResourceIsPresent_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("cancel");
    for (const PackRow& row : kPacks)
      QTest::newRow(row.language) << QString::fromUtf8(row.file) << QString::fromUtf8(row.helpFile)
                                  << QString::fromUtf8(row.cancel);
  }

  void everyResourceIsPresent() {
    QFETCH(QString, file);
    QFETCH(QString, helpFile);
    QFETCH(QString, cancel);
    const LanguagePack pack = LanguagePack::load(file);
    QVERIFY(pack.isLoaded());

    // The first check reads the text as the program does. The second asks for up to 10000
    // characters to see the uncut length, so a text that would lose its end fails. String 921 may
    // have 9 characters, which "mxl_e.hlp" fills exactly.
    for (const auto& [id, capacity] : kStrings) {
      QVERIFY2(!pack.text(id, capacity).isEmpty(), qPrintable(QString::number(id)));
      QVERIFY2(pack.text(id, 10000).size() <= capacity, qPrintable(QString::number(id)));
    }
    // The title reads the same at start and after a scan, which writes "Mixtrel (Alpha 4) " itself.
    QCOMPARE(pack.text(900, 259), QStringLiteral("Mixtrel (Alpha 4) "));
    QCOMPARE(pack.text(919, 49), cancel);
    QCOMPARE(pack.text(921, 9), helpFile);

    // These helpers return here even after a failure inside them, so one run can report problems
    // in several kinds of resource.
    checkMenus(pack);
    checkAccelerators(pack);
    QVERIFY(!pack.bitmap(QStringLiteral("LED_ON")).isNull());
    QVERIFY(!pack.bitmap(QStringLiteral("LED_OFF")).isNull());
    // Compared as images, because QPixmap has no comparison of its pixels. A pack holding the same
    // picture for both states fails here.
    QVERIFY(pack.bitmap(QStringLiteral("LED_ON")).toImage() != pack.bitmap(QStringLiteral("LED_OFF")).toImage());
    checkDialogs(pack);
  }

  void mixerControlsHaveTheirRanges() {
    const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
    // Created without a parent, so the unique_ptr is the sole owner.
    std::unique_ptr<QDialog> dialog(pack.createDialog(QStringLiteral("MIXERDLG"), nullptr));
    QVERIFY(dialog != nullptr);
    // The cast gives null both when the control is missing and when it is of another class, so the
    // check after it covers both cases.
    auto* fader = qobject_cast<QSlider*>(findControl(dialog.get(), mixer::kFader));
    QVERIFY(fader != nullptr);
    QCOMPARE(fader->orientation(), Qt::Horizontal);
    // The range is symmetric, which puts the middle of the fader at 0.
    QCOMPARE(fader->minimum(), -3000);
    QCOMPARE(fader->maximum(), 3000);
    QCOMPARE(fader->singleStep(), 10);
    QCOMPARE(fader->pageStep(), 100);
    for (int id : {mixer::kPlayStartUpDown, mixer::kFadeTimeUpDown}) {
      auto* updown = qobject_cast<QSpinBox*>(findControl(dialog.get(), id));
      QVERIFY(updown != nullptr);
      QCOMPARE(updown->minimum(), 0);
      QCOMPARE(updown->maximum(), 100);
    }
  }

  // Several drives can be chosen, and the root of a removable drive shows in full.
  void scanDrivesAllowSeveral() {
    const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
    std::unique_ptr<QDialog> dialog(pack.createDialog(QStringLiteral("SCANDLG"), nullptr));
    QVERIFY(dialog != nullptr);
    auto* drives = qobject_cast<QListWidget*>(findControl(dialog.get(), scan::kDriveList));
    QVERIFY(drives != nullptr);
    QCOMPARE(drives->selectionMode(), QAbstractItemView::MultiSelection);
    drives->addItem(QStringLiteral("/media/deejay/SanDisk Ultra 64GB/Music/House"));
    // The width left for text once the frame on both sides and a vertical scroll bar are taken
    // off. A list 300 pixels wide with a frame of 1 and a bar of 16 leaves 300 - 2 - 16 = 282.
    const int inside = drives->width() - 2 * drives->frameWidth() - drives->verticalScrollBar()->sizeHint().width();
    QVERIFY(drives->sizeHintForColumn(0) <= inside);
  }

  // QtTest pairs a data function with its test by name, so each test needs its own even where the
  // rows are the same.
  void buttonTextsKeepAMargin_data() { packFiles(); }
  void columnHeadersFitTheirColumns_data() { packFiles(); }

  // In every language each button's text leaves room on both sides inside the button.
  void buttonTextsKeepAMargin() {
    QFETCH(QString, file);
    constexpr int kMargin = 6;  // pixels each side
    const LanguagePack pack = LanguagePack::load(file);
    for (const char* name : kDialogs) {
      std::unique_ptr<QDialog> dialog(pack.createDialog(QLatin1String(name), nullptr));
      QVERIFY2(dialog != nullptr, name);
      for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // Measured without the mnemonic marker, which takes no room on the button: "&Cancel"
        // counts as "Cancel".
        const QString shown = shownText(button->text());
        const QString where = QStringLiteral("%1 \"%2\"").arg(QLatin1String(name), shown);
        // With 6 pixels on each side, a text 60 pixels wide needs a button of at least 72.
        QVERIFY2(button->fontMetrics().horizontalAdvance(shown) + 2 * kMargin <= button->width(), qPrintable(where));
      }
    }
  }

  // The song list's and tag editor's column headers fit their fixed widths in every language.
  void columnHeadersFitTheirColumns() {
    QFETCH(QString, file);
    const LanguagePack pack = LanguagePack::load(file);
    // Never shown; it just supplies the font and style that a real header would use.
    const QHeaderView header(Qt::Horizontal);
    // Room on both sides of the text: with a style margin of 4 this is 8, so a column of 80 pixels
    // holds a text of up to 72.
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (const SongColumn& column : kSongColumns) {
      const QString text = pack.text(column.headerText, kHeaderTextCapacity);
      QVERIFY2(header.fontMetrics().horizontalAdvance(text) + margins <= column.width, qPrintable(text));
    }
  }

  // Numbers with decimals as each pack's language writes them (the recording's size).
  void decimalSeparatorOfEachPack_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    // Of the five packs, the English one writes a point and the other four a comma.
    for (const PackRow& row : kPacks)
      QTest::newRow(row.language) << QString::fromUtf8(row.file) << (QString::fromUtf8(row.file) == "leng.dll" ? "12.5" : "12,5");
    // A pack that cannot be loaded falls back to the point.
    QTest::newRow("no pack") << "missing.dll" << "12.5";
  }
  void decimalSeparatorOfEachPack() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    // 12.46 with one decimal also shows that the value is rounded: cutting it off would give 12.4.
    QCOMPARE(decimalText(LanguagePack::load(file), 12.46, 1), text);
  }

  void textIsCutToCapacity() {
    const LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
    // The title is "Mixtrel (Alpha 4) ", and its first seven characters are the bare name.
    QCOMPARE(pack.text(900, 7), QStringLiteral("Mixtrel"));
    QCOMPARE(pack.text(900, 0), QString());
    QCOMPARE(pack.text(904, 49), QString());  // a number the table does not hold
  }

  void copiesShareOneLoadedPack() {
    LanguagePack copy;
    {
      // The original goes out of scope before the copy is read, so the copy has to keep the loaded
      // data alive by itself.
      const LanguagePack pack = LanguagePack::load(QStringLiteral("lger.dll"));
      copy = pack;
    }
    QCOMPARE(copy.text(919, 49), QStringLiteral("Abbrechen"));
    // Loading a second pack must not change what the first one returns, so both languages are read
    // in turn.
    const LanguagePack english = LanguagePack::load(QStringLiteral("leng.dll"));
    QCOMPARE(english.text(919, 49), QStringLiteral("Cancel"));
    QCOMPARE(copy.text(919, 49), QStringLiteral("Abbrechen"));
  }

  void missingPackIsEmpty_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("no such file") << "lnone.dll";
    QTest::newRow("a path, not a file name") << "../leng.dll";
    QTest::newRow("empty name") << "";
    QTest::newRow("a folder") << ".";
  }

  void missingPackIsEmpty() {
    QFETCH(QString, file);
    // An empty current folder rules out a match there. The folder of the executable is searched
    // too, as packBesideTheExecutableIsFound() shows, so the names must fail there as well.
    QTemporaryDir empty;
    QDir::setCurrent(empty.path());
    expectEmpty(LanguagePack::load(file));
  }

  void packBesideTheExecutableIsFound() {
    QTemporaryDir empty;
    QDir::setCurrent(empty.path());
    // ltest.dll lies beside the test program only.
    QVERIFY(LanguagePack::load(QStringLiteral("ltest.dll")).isLoaded());
  }

  void damagedPackIsEmpty_data() {
    // QtTest calls a data function before init(), when the current directory may still be an
    // earlier test's, so the path names the runtime folder itself.
    const QByteArray good = readFile(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR "/leng.dll"));
    // Guards the byte edits below, which index into the header and would run past the end of an
    // empty array.
    QVERIFY(good.size() > 100);
    QByteArray hugeOffsets = good;
    // Bytes 8 to 19 hold the header's offsets, the tree's first. Each becomes 0x7f7f7f7f, which
    // stays positive as a signed number and lies far past the end of the file.
    for (int i = 8; i < 20; ++i) hugeOffsets[i] = '\x7f';
    QByteArray badChildCount = good;
    // The root entry's child count lies after its name offset and flags.
    const quint32 tree = (quint8(good[8]) << 24) | (quint8(good[9]) << 16) | (quint8(good[10]) << 8) | quint8(good[11]);
    // Four bytes of name offset and two of flags come first, so the count is at tree + 6 to tree +
    // 9. With a tree at 100, bytes 106 to 109 change.
    for (quint32 i = tree + 6; i < tree + 10; ++i) badChildCount[i] = '\x7f';

    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray(4096, '\xa5');
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("header only") << good.left(20);
    QTest::newRow("cut in half") << good.left(good.size() / 2);
    // Even one byte too few must make the whole pack empty, not just the resource stored last.
    QTest::newRow("last byte missing") << good.left(good.size() - 1);
    QTest::newRow("offsets past the end") << hugeOffsets;
    QTest::newRow("child count past the tree") << badChildCount;
    QTest::newRow("an image, not a pack") << pngBytes();
  }

  void damagedPackIsEmpty() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // Written into the new current folder, where load() then finds it by its bare name.
    writeFile(QStringLiteral("lbad.dll"), bytes);
    expectEmpty(LanguagePack::load(QStringLiteral("lbad.dll")));
  }

  // Single damaged bytes anywhere: the pack either loads or is empty, and its lookups
  // never read outside the file (the sanitizer build checks that).
  void flippedBytesNeverCrash() {
    const QByteArray good = readFile(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR "/leng.dll"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // Samples the file at offsets 0, 37, 74 and so on, with one damaged byte per round.
    for (qsizetype at = 0; at < good.size(); at += 37) {
      QByteArray bytes = good;
      // Inverting all eight bits guarantees a changed byte, whatever it was: 0x00 becomes 0xff and
      // 0x41 becomes 0xbe.
      bytes[at] = static_cast<char>(bytes[at] ^ 0xff);
      writeFile(QStringLiteral("lflip.dll"), bytes);
      const LanguagePack pack = LanguagePack::load(QStringLiteral("lflip.dll"));
      QWidget parent;
      // Declared after `parent`, the pointers are destroyed before it. Each widget then leaves its
      // parent's list of children first, so nothing is deleted twice.
      std::unique_ptr<QMenuBar> menu(pack.createMenuBar(QStringLiteral("MAINMENU"), &parent));
      std::unique_ptr<QDialog> dialog(pack.createDialog(QStringLiteral("MIXERDLG"), &parent));
      // The results are dropped on purpose, here and for the bitmap: making the lookup on damaged
      // data is the test.
      pack.accelerators(QStringLiteral("MAINACCELERATOR"));
      pack.bitmap(QStringLiteral("LED_ON"));
      // A pack that still loads may have lost resources, so nothing is asked of it. One that does
      // not load must be empty throughout.
      if (!pack.isLoaded()) QVERIFY(menu == nullptr && dialog == nullptr && pack.text(900, 259).isEmpty());
    }
  }

  // Menu text that is damaged keeps what can be read.
  void damagedMenuTextKeepsReadableItems() {
    // The first popup mixes two good entries with one that lacks its closing quote, one without a
    // number and one with an unknown flag. Two surplus END lines follow, which must not stop the
    // parser. Then nine popups open inside one another without being closed, around item 115.
    const QByteArray text =
        "POPUP \"&File\"\n"
        "  MENUITEM \"&Open\" 112\n"
        "  MENUITEM \"unterminated 113\n"
        "  MENUITEM \"no number\"\n"
        "  MENUITEM \"bad flag\" 114 BOLD\n"
        "  MENUITEM \"&Mixer\" 131 CHECKABLE\n"
        "END\nEND\nEND\n"
        "POPUP \"a\"\nPOPUP \"b\"\nPOPUP \"c\"\nPOPUP \"d\"\nPOPUP \"e\"\nPOPUP \"f\"\nPOPUP \"g\"\nPOPUP \"h\"\nPOPUP \"i\"\n"
        "MENUITEM \"deep\" 115\n";
    QWidget parent;
    std::unique_ptr<QMenu> popup(MenuTemplate::parse(text).createFirstPopup(&parent));
    QVERIFY(popup != nullptr);
    const QList<QAction*> actions = commandsOf(popup.get());
    // An exact comparison: 112 and 131 survive, while the damaged entries between them, such as
    // 114, are dropped whole.
    QCOMPARE(idsOf(actions), (QSet<int>{112, 131}));
    // commandsOf() keeps the menu's order, so the last action is 131. Its flag must still be read
    // after the broken lines. The comparison above has already ruled out an empty list.
    QVERIFY(actions.last()->isCheckable());
    // The popup above covers just the first menu; the chain of nested ones can be seen through the
    // whole bar.
    std::unique_ptr<QMenuBar> bar(MenuTemplate::parse(text).createMenuBar(&parent));
    QVERIFY(!idsOf(commandsOf(bar.get())).contains(115));  // nested too deep: left out
  }

 private:
  // The ids of the menu bar and of both popup menus must match their sets exactly, in each pack.
  void checkMenus(const LanguagePack& pack) {
    QWidget parent;
    std::unique_ptr<QMenuBar> bar(pack.createMenuBar(QStringLiteral("MAINMENU"), &parent));
    QVERIFY(bar != nullptr);
    const QList<QAction*> main = commandsOf(bar.get());
    QCOMPARE(idsOf(main), kMainMenuCommands);
    for (QAction* action : main) {
      // The object name repeats the command number, so an action can also be looked up by name.
      QCOMPARE(action->objectName(), QString::number(action->data().toInt()));
      const int id = action->data().toInt();  // the mixer and the View menu's columns
      QCOMPARE(action->isCheckable(), id == kMixer || id == kLengthColumn || id == kLoudnessColumn || id == kBpmColumn);
      QVERIFY(!action->text().isEmpty() && !action->text().contains(QLatin1String("{{")));
    }
    std::unique_ptr<QMenu> player(pack.createPopupMenu(QStringLiteral("PLAYERPOPUP"), &parent));
    QVERIFY(player != nullptr);
    const QList<QAction*> deck = commandsOf(player.get());
    QCOMPARE(idsOf(deck),
             (QSet<int>{kKeepProportions, kStandardSize, kDeckPlay, kDeckCue, kDeckLoad, kDeckKeyLock, kDeckSync}));
    // In the deck's menu two entries carry a check mark; the rest must be plain commands.
    for (QAction* action : deck)
      QCOMPARE(action->isCheckable(), action->data().toInt() == kKeepProportions || action->data().toInt() == kDeckKeyLock);
    std::unique_ptr<QMenu> playlist(pack.createPopupMenu(QStringLiteral("PLAYLISTPOPUP"), &parent));
    QVERIFY(playlist != nullptr);
    QCOMPARE(idsOf(commandsOf(playlist.get())), QSet<int>{kDeleteSelected});
  }

  // Each key may be used once and must lead to a command of the main menu. A command may have
  // several keys, since `commands` is just a set.
  void checkAccelerators(const LanguagePack& pack) {
    const QList<Accelerator> table = pack.accelerators(QStringLiteral("MAINACCELERATOR"));
    QSet<QKeySequence> keys;
    QSet<int> commands;
    for (const Accelerator& accelerator : table) {
      QVERIFY(kMainMenuCommands.contains(accelerator.command));
      // Qt treats a key bound to two shortcuts as ambiguous, so a duplicate would keep the key
      // from working normally.
      QVERIFY2(!keys.contains(accelerator.key), qPrintable(accelerator.key.toString()));
      keys << accelerator.key;
      commands << accelerator.command;
    }
    // These six deck commands must be reachable from the keyboard in every language, as must the
    // mixer below.
    for (int id : {kLoadLeftDeck, kPlayLeftDeck, kCueLeftDeck, kLoadRightDeck, kPlayRightDeck, kCueRightDeck})
      QVERIFY(commands.contains(id));
    QVERIFY(commands.contains(kMixer));
    QVERIFY(!keys.contains(QKeySequence(Qt::Key_F1)));  // F1 stays the window's help
  }

  void checkDialogs(const LanguagePack& pack) {
    for (const ControlRow& row : kControls) {
      const QString where = QStringLiteral("%1 %2").arg(QLatin1String(row.dialog)).arg(row.id);
      // A new dialog is built for each row, so the same template is created as often as it has
      // controls listed.
      std::unique_ptr<QDialog> dialog(pack.createDialog(QLatin1String(row.dialog), nullptr));
      QVERIFY2(dialog != nullptr, qPrintable(where));
      QWidget* control = findControl(dialog.get(), row.id);
      QVERIFY2(control != nullptr, qPrintable(where));
      QVERIFY2(control->inherits(row.widgetClass), qPrintable(where));
      // AboutBox alone may come without a window title.
      QVERIFY2(!dialog->windowTitle().isEmpty() || QLatin1String(row.dialog) == QLatin1String("AboutBox"),
               qPrintable(where));
    }
  }
};

// Supplies main() with a QApplication, which has to exist before the tests create widgets and
// pixmaps.
QTEST_MAIN(LanguagePackTest)
#include "test_language_pack.moc"
