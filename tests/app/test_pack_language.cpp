// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The program speaks its language pack's language, not the system's: with each of the
// five packs, every text the main window, the decks, the mixer and the scan dialog show
// (titles, labels, buttons, check boxes, menus, tool tips, list entries, the scan's
// status lines) is one of that pack's texts, a number, a path or a name; Qt's own dialogs
// and standard buttons follow the pack (PackLocale), also on a system of another language.
#include "LibraryBuilder.h"
#include "NextModal.h"
#include "ProgramFolder.h"
#include "SongTree.h"
#include "app/App.h"
#include "library/LibraryView.h"
#include "app/DeckSet.h"
#include "library/SongDatabase.h"
#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"
#include "ui/lang/PackLocale.h"
#include "windows/deck/PlayerWindow.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/scan/ScanDialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

struct Language {
  const char* folder;  // lang/<folder>/texts.txt
  const char* pack;
};

const Language kLanguages[] = {{"english", "leng.dll"},
                               {"german", "lger.dll"},
                               {"french", "lfra.dll"},
                               {"italian", "lita.dll"},
                               {"spanish", "lesp.dll"}};

// Names the windows show that no pack translates: the program, the test library's and the
// scanned songs' tags, the null sound devices.
const QStringList kNames = {QStringLiteral("Mixtrel"),       QStringLiteral("Test Artist"),
                            QStringLiteral("Test Song"),     QStringLiteral("Alpha"),
                            QStringLiteral("One"),           QStringLiteral("Null Output 1"),
                            QStringLiteral("Null Output 2")};

QString withoutMnemonics(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

// Every text of lang/<folder>/texts.txt (string table and template texts), as shown:
// mnemonics gone, split where a %1 or a tab stands.
QStringList packTexts(const char* folder) {
  QFile file(QStringLiteral(MIXTREL_LANG_SOURCE_DIR "/%1/texts.txt").arg(QLatin1String(folder)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression entry(QStringLiteral("^\\s*[A-Za-z0-9_.]+\\s+\"((?:[^\"\\\\]|\\\\.)*)\"\\s*$"));
  static const QRegularExpression cut(QStringLiteral("%\\d|\t|\n"));
  QStringList pieces;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = entry.match(line);
    if (!match.hasMatch()) continue;
    QString text = match.captured(1);
    text.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    for (const QString& piece : withoutMnemonics(text).split(cut))
      if (!piece.trimmed().isEmpty()) pieces << piece.trimmed();
  }
  return pieces;
}

bool isLetter(const QString& text, qsizetype i) { return i >= 0 && i < text.size() && text.at(i).isLetter(); }

// Whether `text` is made of the given phrases (each standing as whole words), numbers,
// paths, punctuation and blanks, and nothing else.
bool madeOf(const QString& text, const QStringList& phrases) {
  std::vector<bool> reached(size_t(text.size()) + 1, false);
  reached[0] = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!reached[size_t(i)]) continue;
    const QChar c = text.at(i);
    if (c.isSpace() || c.isPunct() || c.isSymbol()) reached[size_t(i) + 1] = true;
    if (c.isDigit() && !isLetter(text, i - 1)) {
      qsizetype end = i;
      while (end < text.size() && text.at(end).isDigit()) ++end;
      if (!isLetter(text, end)) reached[size_t(end)] = true;
    }
    if (c == QLatin1Char('/') && (i == 0 || text.at(i - 1).isSpace())) {  // a path is a name
      qsizetype end = i;
      while (end < text.size() && text.at(end) != QLatin1Char('\n')) ++end;
      reached[size_t(end)] = true;
    }
    if (isLetter(text, i - 1)) continue;
    for (const QString& phrase : phrases) {
      const qsizetype end = i + phrase.size();
      if (text.mid(i, phrase.size()) == phrase && !(isLetter(text, end) && phrase.back().isLetter()))
        reached[size_t(end)] = true;
    }
  }
  return reached.back();
}

struct Shown {
  QString where;
  QString text;
};

QString nameOf(const QObject* object) {
  return QStringLiteral("%1 \"%2\"").arg(QLatin1String(object->metaObject()->className()), object->objectName());
}

void addText(std::vector<Shown>& shown, const QString& where, const QString& text) {
  if (!text.trimmed().isEmpty()) shown.push_back({where, text});
}

void addMenu(std::vector<Shown>& shown, const QString& where, const QList<QAction*>& actions) {
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    addText(shown, where + QStringLiteral(" entry ") + action->objectName(), action->text());
    if (action->menu()) addMenu(shown, where, action->menu()->actions());
  }
}

void addWidget(std::vector<Shown>& shown, QWidget* widget) {
  const QString where = nameOf(widget->window()) + QStringLiteral(" / ") + nameOf(widget);
  if (widget->isWindow()) addText(shown, where + QStringLiteral(" title"), widget->windowTitle());
  addText(shown, where + QStringLiteral(" tool tip"), widget->toolTip());
  if (auto* label = qobject_cast<QLabel*>(widget)) addText(shown, where, label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) addText(shown, where, button->text());
  if (auto* box = qobject_cast<QGroupBox*>(widget)) addText(shown, where, box->title());
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) addText(shown, where, edit->text() + edit->placeholderText());
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) addText(shown, where, spin->text());
  if (auto* combo = qobject_cast<QComboBox*>(widget))
    for (int i = 0; i < combo->count(); ++i) addText(shown, where, combo->itemText(i));
  if (auto* list = qobject_cast<QListWidget*>(widget))
    for (int i = 0; i < list->count(); ++i) addText(shown, where, list->item(i)->text());
  if (auto* header = qobject_cast<QHeaderView*>(widget); header && header->model())
    for (int i = 0; i < header->count(); ++i)
      addText(shown, where, header->model()->headerData(i, header->orientation()).toString());
  if (auto* bar = qobject_cast<QMenuBar*>(widget)) addMenu(shown, where, bar->actions());
}

// Every text of every visible window, with the popup menus its widgets carry.
std::vector<Shown> shownTexts() {
  std::vector<Shown> shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || qobject_cast<QMenu*>(window)) continue;
    addWidget(shown, window);
    for (QWidget* child : window->findChildren<QWidget*>())
      if (child->isVisible() && child->window() == window) addWidget(shown, child);
    for (QMenu* popup : window->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
      addMenu(shown, nameOf(window) + QStringLiteral(" popup"), popup->actions());
  }
  return shown;
}

// A menu entry's text, then the key after its tab, each made of the pack's words.
bool fromPack(const QString& text, const QStringList& phrases) {
  const QStringList parts = withoutMnemonics(text).split(QLatin1Char('\t'));
  static const QRegularExpression keyName(QStringLiteral("^(F\\d{1,2}|[A-Z0-9])$"));
  for (int i = 0; i < parts.size(); ++i) {
    if (i == 0 && !madeOf(parts[i], phrases)) return false;
    if (i > 0)
      for (const QString& key : parts[i].split(QLatin1Char('+')))
        if (!keyName.match(key).hasMatch() && !phrases.contains(key)) return false;
  }
  return true;
}

// Checks every text: a text of the pack (or a number, path or name) passes; anything else
// fails, named with its widget.
void checkShown(const std::vector<Shown>& shown, const QStringList& pack) {
  QVERIFY(!shown.empty());
  const QStringList phrases = pack + kNames;
  QStringList wrong;
  QSet<QString> reported;
  for (const Shown& item : shown) {
    if (fromPack(item.text, phrases)) continue;
    const QString report = item.where + QStringLiteral(": \"") + item.text + QLatin1Char('"');
    if (reported.contains(report)) continue;
    reported.insert(report);
    wrong << report;
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("texts not from the pack:\n") + wrong.join(QLatin1Char('\n'))));
}

// The pack, and two decks on a main and a pre-listening device.
QString iniFor(const char* pack) {
  return QStringLiteral("[MainWnd]\nLanguage=%1\n[Devices]\nMode=1\nCount=2\nCard_0=Null Output 1\nCard_1=Null Output 2\n"
                        "[Player]\nCount=2\n")
      .arg(QLatin1String(pack));
}

QString buttonText(QDialogButtonBox* box, QDialogButtonBox::ButtonRole role) {
  for (QAbstractButton* button : box->buttons())
    if (box->buttonRole(button) == role) return button->text();
  return {};
}

}  // namespace

class PackLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void packsCarryQtsCatalogueOfTheirLanguage_data();
  void packsCarryQtsCatalogueOfTheirLanguage();
  void everyShownTextIsThePacks_data();
  void everyShownTextIsThePacks();
  void openDialogSpeaksThePack_data();
  void openDialogSpeaksThePack();
};

void PackLanguageTest::packsCarryQtsCatalogueOfTheirLanguage_data() {
  QTest::addColumn<QString>("pack");
  QTest::addColumn<bool>("catalogue");
  QTest::addColumn<QString>("number");  // 1234.5 in the pack's language
  QTest::newRow("English") << "leng.dll" << false << "1,234.5";
  QTest::newRow("German") << "lger.dll" << true << "1.234,5";
  QTest::newRow("French") << "lfra.dll" << true << QString::fromUtf8("1\u202f234,5");
  QTest::newRow("Italian") << "lita.dll" << true << "1.234,5";
  QTest::newRow("Spanish") << "lesp.dll" << true << "1234,5";
}

// A message box's standard buttons say what the pack's own OK, Cancel and Help (918, 919,
// 920) say, so a box never mixes two languages; numbers follow the pack; all of it goes
// with the PackLocale.
void PackLanguageTest::packsCarryQtsCatalogueOfTheirLanguage() {
  QFETCH(QString, pack);
  QFETCH(bool, catalogue);
  QFETCH(QString, number);
  QDir::setCurrent(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR));
  const LanguagePack language = LanguagePack::load(pack);
  QVERIFY(language.isLoaded());
  const QLocale before;
  {
    PackLocale locale(language);
    QCOMPARE(locale.translatesQt(), catalogue);
    QCOMPARE(!language.qtCatalogue().isEmpty(), catalogue);
    QMessageBox box(QMessageBox::Warning, language.text(text::kCaption, 49),
                    language.text(text::mainwindow::kRestartNotice, 254),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Help);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), language.text(text::kOk, 49));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), language.text(text::kCancel, 49));
    QCOMPARE(box.button(QMessageBox::Help)->text(), language.text(text::kHelp, 49));
    QCOMPARE(QLocale().toString(1234.5, 'f', 1), number);
  }
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  QCOMPARE(QLocale(), before);
}

void PackLanguageTest::everyShownTextIsThePacks_data() {
  QTest::addColumn<int>("language");
  for (int i = 0; i < int(std::size(kLanguages)); ++i) QTest::newRow(kLanguages[i].folder) << i;
}

// The program started with the pack: main window, two decks (the left one loaded, then
// playing), the mixer, and the scan dialog through a scan of a song to its commit.
void PackLanguageTest::everyShownTextIsThePacks() {
  QFETCH(int, language);
  const Language& row = kLanguages[language];
  const QStringList texts = packTexts(row.folder);
  QVERIFY(texts.size() > 50);
  ProgramFolder folder({QLatin1String(row.pack)}, iniFor(row.pack),
                       {songRecord("Test Artist", "Test Song", "", "", MIXTREL_DECK_FIXTURES "/tone.mp3")});
  SongTree music;
  music.writeSong("a/one.mp3", {"Alpha", "One", "", ""});
  App app;
  app.createMainWindow();
  app.dispatch(command::kMixer);
  QTRY_VERIFY(app.mixer().isShown());
  PlayerWindow* deck = app.decks().at(0);   // the left deck of the default pair
  QVERIFY(deck);
  QCOMPARE(app.mixer().leftDeck(), static_cast<MixerDeck*>(deck));
  const QString idle = deck->statusText();
  app.mainView().setCurrent(0);
  app.dispatch(command::kLoadLeftDeck);
  QTRY_VERIFY(deck->statusText() != idle);
  std::vector<Shown> shown = shownTexts();
  app.dispatch(command::kPlayLeftDeck);
  ScanDialog scan(app.database(), app.pack());
  scan.setVolumeRoots({music.root()});
  QObject::connect(&scan, &ScanDialog::statusShown,
                   [&](const QString& text) { addText(shown, QStringLiteral("scan status 704"), text); });
  onNextModal([&](QWidget* dialog) {
    const std::vector<Shown> windows = shownTexts();
    if (qEnvironmentVariableIsSet("MIXTREL_SHOW_TEXTS"))  // lists every text checked
      for (const Shown& item : windows) qInfo("%s: %s", qPrintable(item.where), qPrintable(item.text));
    shown.insert(shown.end(), windows.begin(), windows.end());
    auto* drives = findControl<QListWidget>(dialog, control::scan::kDriveList);
    QVERIFY(drives && drives->count() == 1);
    drives->item(0)->setSelected(true);
    findControl<QAbstractButton>(dialog, control::scan::kScanButton)->click();
  });
  QCOMPARE(scan.run(app.mainWindow()), 0);
  QCOMPARE(app.database().count(), 2);  // the scan ran to its commit
  checkShown(shown, texts);
}

void PackLanguageTest::openDialogSpeaksThePack_data() {
  QTest::addColumn<QString>("pack");
  QTest::addColumn<QString>("open");
  QTest::addColumn<QString>("cancel");
  QTest::addColumn<QString>("lookIn");
  // The test runs on a French system (LANG in CMakeLists.txt): the pack decides.
  QTest::newRow("German") << "lger.dll" << QString::fromUtf8("&Öffnen") << "Abbrechen" << "Suchen in:";
  QTest::newRow("French") << "lfra.dll" << "&Ouvrir" << "Annuler" << "Voir dans :";
  QTest::newRow("English on a French system") << "leng.dll" << "&Open" << "Cancel" << "Look in:";
}

// The program's own open-playlist dialog (Qt's file dialog, command 112).
void PackLanguageTest::openDialogSpeaksThePack() {
  QFETCH(QString, pack);
  QFETCH(QString, open);
  QFETCH(QString, cancel);
  QFETCH(QString, lookIn);
  ProgramFolder folder({pack}, iniFor(qPrintable(pack)), {songRecord("Test Artist", "Test Song", "", "", "/nowhere/test.mp3")});
  App app;
  app.createMainWindow();
  QString shownOpen, shownCancel;
  QStringList labels;
  onNextModal([&](QWidget* dialog) {
    QVERIFY(qobject_cast<QFileDialog*>(dialog));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    shownOpen = buttonText(buttons, QDialogButtonBox::AcceptRole);
    shownCancel = buttonText(buttons, QDialogButtonBox::RejectRole);
    for (QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
    static_cast<QDialog*>(dialog)->reject();
  });
  app.dispatch(command::kOpenPlaylist);
  QCOMPARE(shownOpen, open);
  QCOMPARE(shownCancel, cancel);
  QCOMPARE(shownCancel, app.pack().text(text::kCancel, 49));  // the same word as the pack's own Cancel
  QVERIFY2(labels.contains(lookIn), qPrintable(labels.join(QLatin1Char('|'))));
}

QTEST_MAIN(PackLanguageTest)
#include "test_pack_language.moc"
