// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Every button, check box, radio button and label of every dialog shows its whole text in all
// five language packs, in the program's one font: the dialog templates, the device
// dialog's and the playlist window's button rows and the mixer's record button, all
// made in code.
#include "ui/UiFont.h"
#include "ui/lang/LanguagePack.h"
#include "settings/IniFile.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "app/AppMixerLibrary.h"
#include "audio/sound/SoundSystem.h"
#include "windows/devices/DeviceSetup.h"
#include "windows/mixer/MixerDialog.h"
#include "windows/playlist/PlaylistWindow.h"
#include "Packs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMap>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Room a push button's text needs beside it: on each side its 2-pixel frame and 6 pixels
// of air.
constexpr int kPushButtonMargin = 16;

// The width `button` needs for its whole text.
int neededWidth(const QAbstractButton* button) {
  const QStyle* style = button->style();
  const int text = QFontMetrics(button->font()).horizontalAdvance(shownText(button->text()));
  if (qobject_cast<const QCheckBox*>(button) != nullptr)
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button) + text;
  if (qobject_cast<const QRadioButton*>(button) != nullptr)
    return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button) + text;
  return text + kPushButtonMargin;
}

// "name: text needs N, has M" for every label under `root` whose text does not fit: a
// one-line label needs its text's width inside its contents, a wrapping one the height its
// text takes at its width.
QStringList labelsTooSmall(const QWidget* root, const QString& where) {
  QStringList faults;
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (label->text().isEmpty() || !label->isVisibleTo(root)) continue;
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const bool wraps = label->wordWrap() || Qt::mightBeRichText(label->text());
    const int needed = wraps ? label->heightForWidth(label->width()) : metrics.horizontalAdvance(shownText(label->text()));
    const int has = wraps ? label->height() : room.width();
    if (needed > has)
      faults << QStringLiteral("%1 label \"%2\": needs %3, has %4 (%5)")
                    .arg(where, label->text())
                    .arg(needed)
                    .arg(has)
                    .arg(wraps ? QStringLiteral("height") : QStringLiteral("width"));
  }
  return faults;
}

// "name: text needs N, has M" for every button under `root` whose text does not fit, and
// every label (labelsTooSmall).
QStringList tooNarrow(const QWidget* root, const QString& where) {
  QStringList faults = labelsTooSmall(root, where);
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty()) continue;
    const int needed = neededWidth(button);
    if (needed > button->width())
      faults << QStringLiteral("%1 %2 \"%3\": needs %4, has %5")
                    .arg(where, button->objectName(), button->text())
                    .arg(needed)
                    .arg(button->width());
  }
  return faults;
}

// "window: text ..." for every button under `root` (whatever buttons the window has) that
// Alt cannot reach or that shares its Alt letter with another: OK, Cancel and Help (Enter,
// Escape, F1) and texts without a letter ("<<", "+") aside.
QStringList mnemonicFaults(const QWidget* root, const QString& where, const LanguagePack& pack) {
  const QStringList ownKeys{pack.text(918, 49), pack.text(919, 49), pack.text(920, 49)};
  QStringList faults;
  QMap<QString, QString> taken;
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    const QString text = button->text();
    if (ownKeys.contains(text) || !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
      continue;
    const QString letter = QKeySequence::mnemonic(text).toString();
    if (letter.isEmpty()) faults << QStringLiteral("%1 \"%2\": no Alt letter").arg(where, text);
    else if (taken.contains(letter))
      faults << QStringLiteral("%1 \"%2\" and \"%3\": both %4").arg(where, taken[letter], text, letter);
    else taken[letter] = text;
  }
  return faults;
}

}  // namespace

class ButtonFitTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    applyUiFont();
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR)));  // the packs and help files
  }

  void buttonsShowTheirWholeText_data() {
    QTest::addColumn<QString>("pack");
    for (const PackRow& row : kPacks) QTest::newRow(row.language) << QString::fromUtf8(row.file);
  }

  void buttonsShowTheirWholeText() {
    QFETCH(QString, pack);
    const LanguagePack language = LanguagePack::load(pack);
    QVERIFY(language.isLoaded());
    QStringList faults;
    int checked = 0;
    for (const char* name : kDialogs) {
      std::unique_ptr<QDialog> dialog(language.createDialog(QString::fromLatin1(name), nullptr));
      QVERIFY2(dialog != nullptr, name);
      checked += static_cast<int>(dialog->findChildren<QAbstractButton*>().size());
      faults << tooNarrow(dialog.get(), QString::fromLatin1(name));
    }

    IniFile ini(QDir(dir_.path()).filePath(QStringLiteral("mxl.ini")).toStdString());
    // The device dialog with two devices: the rows and the OK, Cancel and Help buttons.
    std::unique_ptr<SoundSystem> sound = SoundSystem::create("manual:2");
    DeviceSetup devices(language, ini, *sound);
    QDialog* deviceDialog = devices.create(nullptr);
    QVERIFY(deviceDialog != nullptr);
    faults << tooNarrow(deviceDialog, QStringLiteral("device dialog"));

    // The mixer with its record button, and the playlist window's button row.
    SongDatabase database(dir_.filePath(QStringLiteral("Data")).toStdString());
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("Data")));
    database.load();
    LibraryView view(database);
    AppMixerLibrary library(database, view);
    MixerDialog mixer(language, ini, library);
    QVERIFY(mixer.create());
    faults << tooNarrow(mixer.dialog(), QStringLiteral("mixer"));
    PlaylistWindow playlist(mixer.autoMixer(), language, ini);
    playlist.create();
    QVERIFY(playlist.window() != nullptr);
    playlist.window()->show();  // the buttons are placed at the window's size
    faults << tooNarrow(playlist.window(), QStringLiteral("playlist"));
    // Every button the mixer, the playlist window and the device dialog have (the
    // templates' and those made in code) has an Alt letter of its own.
    faults << mnemonicFaults(mixer.dialog(), QStringLiteral("mixer"), language);
    faults << mnemonicFaults(playlist.window(), QStringLiteral("playlist"), language);
    faults << mnemonicFaults(deviceDialog, QStringLiteral("device dialog"), language);

    QVERIFY(checked >= 10);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(ButtonFitTest)
#include "test_button_fit.moc"
