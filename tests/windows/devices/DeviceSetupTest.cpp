// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The device dialog on a hand-made sound system (manual backend with 0 to 3 devices):
// layouts, radio buttons, what OK and Cancel leave in mxl.ini; and OutputDevice.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "settings/IniFile.h"
#include "ui/ControlIds.h"
#include "ui/TextIds.h"
#include "ui/help/HelpViewer.h"
#include "ui/lang/LanguagePack.h"
#include "windows/devices/DeviceSetup.h"
#include "audio/devices/OutputDevice.h"
#include "audio/sound/DeviceIdentity.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"

using namespace control::devices;

// Every test builds a DeviceSetup over a sound system with a chosen number of manual devices,
// drives the resulting dialog by clicks and edited text, then compares widget geometry and the
// keys left in the ini file. Most tests go through openDialog, which stores a mode before the
// dialog exists; the status and OutputDevice tests set up their own objects. The ini file starts
// absent for each test and data row, while the temporary directory and the language pack are
// shared by the whole run. The ini file and the sound system have to outlive the dialog built on
// them.
class DeviceSetupTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  LanguagePack pack_;
  std::unique_ptr<IniFile> ini_;
  std::unique_ptr<SoundSystem> sound_;
  std::unique_ptr<DeviceSetup> setup_;

  // Call it once per test: replacing sound_ destroys the previous system, and cleanup has by then
  // already dropped the setup built on that one. A null storedMode leaves the Mode key unwritten.
  QDialog* openDialog(int devices, const char* storedMode) {
    sound_ = SoundSystem::create("manual:" + std::to_string(devices));
    // Written before DeviceSetup is constructed, so the mode is in place whenever the dialog reads
    // it.
    if (storedMode != nullptr) ini_->writeText("Devices", "Mode", storedMode);
    setup_ = std::make_unique<DeviceSetup>(pack_, *ini_, *sound_);
    return setup_->create(nullptr);
  }
  std::string card(int n) const { return ini_->readText("Devices", "Card_" + std::to_string(n), "", 49); }
  // The cast gives null for a missing control as well as for one that is not a button, so tests
  // can compare the result with nullptr to prove absence.
  static QAbstractButton* button(QDialog* d, int id) { return qobject_cast<QAbstractButton*>(findControl(d, id)); }
  static QComboBox* combo(QDialog* d, int row) {
    // Combo boxes in row order are the dialog's combo boxes sorted by y.
    auto list = d->findChildren<QComboBox*>();
    // Child order follows creation and need not match the screen, hence the sort by position.
    std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    // A row past the end gives null instead of failing, which lets layouts check that no extra row
    // exists.
    return row < list.size() ? list[row] : nullptr;
  }

 private slots:
  void initTestCase() {
    // The packs are loaded by bare file name, so the working directory has to be set before the
    // first load.
    QVERIFY(QDir::setCurrent(QStringLiteral(MIXTREL_TEST_RUNTIME_DIR)));
    pack_ = LanguagePack::load(QStringLiteral("leng.dll"));
    QVERIFY(pack_.isLoaded());
  }

  void init() {
    QVERIFY(dir_.isValid());
    // The directory lives as long as the test object, so the previous test's file must go before
    // IniFile is constructed on the same path.
    QFile::remove(dir_.filePath("mxl.ini"));
    ini_ = std::make_unique<IniFile>(dir_.filePath("mxl.ini").toStdString());
  }

  void cleanup() {
    // The setup was built on *ini_, so it is released first.
    setup_.reset();
    ini_.reset();
  }

  void layouts_data() {
    QTest::addColumn<int>("devices");
    QTest::addColumn<QString>("mode");
    // Height grows by 40 per device row: 185 for one, 225 for two, 265 for three. The buttons sit
    // 60 above the bottom edge, for example 225 - 60 = 165.
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("buttonY");
    QTest::addColumn<int>("checked");
    QTest::addColumn<bool>("othersEnabled");
    QTest::addColumn<QStringList>("labels");
    const QString single = pack_.text(text::devices::kSingleDevice, 255);
    const QString main = pack_.text(text::devices::kMainOutput, 255), pre = pack_.text(text::devices::kPrelisten, 255);
    QTest::newRow("two devices, main and pre-listening") << 2 << "1" << 225 << 165 << kMainAndPrelistenRadio << true << QStringList{main, pre};
    QTest::newRow("three devices, one per deck") << 3 << "2" << 265 << 205 << kDevicePerDeckRadio << true
                                                 << QStringList{"Player 0", "Player 1", "Player 2"};
    QTest::newRow("two devices, single") << 2 << "0" << 185 << 125 << kSingleDeviceRadio << true << QStringList{single};
    // With fewer than two devices the stored mode is overridden: the single-device radio is
    // checked and the other two are disabled.
    QTest::newRow("one device, mode 1 stored") << 1 << "1" << 185 << 125 << kSingleDeviceRadio << false << QStringList{single};
    // Even without a device one row remains, with an empty combo box.
    QTest::newRow("no device") << 0 << "2" << 185 << 125 << kSingleDeviceRadio << false << QStringList{single};
  }

  void layouts() {
    QFETCH(int, devices);
    QFETCH(QString, mode);
    QFETCH(int, height);
    QFETCH(int, buttonY);
    QFETCH(int, checked);
    QFETCH(bool, othersEnabled);
    QFETCH(QStringList, labels);
    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // valid during the call.
    QDialog* d = openDialog(devices, mode.toLatin1().constData());
    QVERIFY(d != nullptr);
    QCOMPARE(d->width(), 245);
    QCOMPARE(d->height(), height);
    for (int id : {kOk, kCancel, kHelp}) {
      QVERIFY(button(d, id) != nullptr);
      // The buttons are 75 wide at a pitch of 80, so the last one ends at 165 + 75 = 240, leaving
      // a margin of 5 in the width of 245.
      QCOMPARE(button(d, id)->geometry(), QRect(id == kOk ? 5 : id == kCancel ? 85 : 165, buttonY, 75, 25));
    }
    QVERIFY(button(d, checked)->isChecked());
    QCOMPARE(button(d, kMainAndPrelistenRadio)->isEnabled(), othersEnabled);
    QCOMPARE(button(d, kDevicePerDeckRadio)->isEnabled(), othersEnabled);
    for (int row = 0; row < labels.size(); ++row) {
      QComboBox* c = combo(d, row);
      QVERIFY(c != nullptr);
      QCOMPARE(c->geometry().topLeft(), QPoint(5, 85 + 40 * row));
      QCOMPARE(c->width(), 220);
      QVERIFY(c->isEditable());
      QCOMPARE(c->count(), devices);
      // No card is stored beforehand, so row 0 offers the first device, row 1 the second and so
      // on.
      const QString expected = devices == 0 ? QString() : QStringLiteral("Manual Output %1").arg(labels.size() == 1 ? 1 : row + 1);
      QCOMPARE(c->currentText(), expected);
      bool found = false;
      // Row labels are found by their rectangle: top 69 plus height 16 gives 85, exactly where the
      // combo box of row 0 begins.
      for (QLabel* l : d->findChildren<QLabel*>())
        if (l->geometry() == QRect(5, 69 + 40 * row, 180, 16)) found = l->text() == labels[row];
      QVERIFY2(found, qPrintable(labels[row]));
    }
    // The row after the last expected one must not exist; with two labels this asks for row 2.
    QCOMPARE(combo(d, static_cast<int>(labels.size())), nullptr);
    auto* count = qobject_cast<QLabel*>(findControl(d, kDeviceCount));
    // The leading space keeps a count such as 12 from passing as 2.
    QVERIFY(count->text().endsWith(QStringLiteral(" %1").arg(devices)));
  }

  // One device per deck: each row is named in the pack's words with its number.
  void deckRowsInEachPack_data() {
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("English") << "leng.dll" << QStringList{"Player 0", "Player 1"};
    QTest::newRow("Deutsch") << "lger.dll" << QStringList{"Player 0", "Player 1"};
    QTest::newRow("Français") << "lfra.dll" << QStringList{"Platine 0", "Platine 1"};
    QTest::newRow("Italiano") << "lita.dll" << QStringList{"Deck 0", "Deck 1"};
    QTest::newRow("Español") << "lesp.dll" << QStringList{"Plato 0", "Plato 1"};
  }
  void deckRowsInEachPack() {
    QFETCH(QString, pack);
    QFETCH(QStringList, labels);
    // openDialog builds from pack_, so the pack under test takes its place for a while and the
    // English one is kept for the later tests.
    const LanguagePack english = pack_;
    pack_ = LanguagePack::load(pack);
    QVERIFY(pack_.isLoaded());
    QDialog* d = openDialog(2, "2");
    QStringList shown;
    for (int row = 0; row < 2; ++row)
      for (QLabel* l : d->findChildren<QLabel*>())
        if (l->geometry() == QRect(5, 69 + 40 * row, 180, 16)) shown << l->text();
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the other pack in place.
    pack_ = english;
    QCOMPARE(shown, labels);
    // Swapping the last digit turns "Player 0" into "Player 7", which shows that the number comes
    // from the argument and is not tied to the devices present.
    QCOMPARE(DeviceSetup::deckRowLabel(LanguagePack::load(pack), 7), labels.front().chopped(1) + "7");
  }

  void oneDeviceOkStoresModeZero() {
    QDialog* d = openDialog(1, "1");
    QTest::mouseClick(button(d, kOk), Qt::LeftButton);
    QCOMPARE(d->result(), 1);
    // The default of -1 makes a missing key fail here, as 0 is a valid mode. The stored 1 has been
    // replaced because one device allows only the single mode.
    QCOMPARE(ini_->readInt("Devices", "Mode", -1), 0);
    QCOMPARE(ini_->readInt("Devices", "Count", -1), 1);
    QCOMPARE(card(0), std::string("Manual Output 1"));
  }

  void noDeviceOkStoresAnEmptyCard() {
    QDialog* d = openDialog(0, nullptr);
    QTest::mouseClick(button(d, kOk), Qt::LeftButton);
    QCOMPARE(ini_->readInt("Devices", "Mode", -1), 0);
    QCOMPARE(ini_->readInt("Devices", "Count", -1), 0);
    QCOMPARE(card(0), std::string());
  }

  void switchingFromPerDeckToSingleRewritesOnlyCardZero() {
    QDialog* d = openDialog(3, "2");
    // This row disappears with the switch to a single device, and its text must not reach Card_1.
    combo(d, 1)->setEditText(QStringLiteral("typed for deck 1"));
    QTest::mouseClick(button(d, kSingleDeviceRadio), Qt::LeftButton);
    QCOMPARE(d->height(), 185);
    combo(d, 0)->setEditText(QStringLiteral("Manual Output 3"));
    QTest::mouseClick(button(d, kOk), Qt::LeftButton);
    QCOMPARE(ini_->readInt("Devices", "Mode", -1), 0);
    // Count holds the number of devices found, not the number of rows shown.
    QCOMPARE(ini_->readInt("Devices", "Count", -1), 3);
    QCOMPARE(card(0), std::string("Manual Output 3"));
    // Cards 1 and 2 keep the names that opening the dialog gave them.
    QCOMPARE(card(1), std::string("Manual Output 2"));
    QCOMPARE(card(2), std::string("Manual Output 3"));
  }

  void perDeckOkWritesEveryRow() {
    QDialog* d = openDialog(2, "0");
    QTest::mouseClick(button(d, kDevicePerDeckRadio), Qt::LeftButton);
    QCOMPARE(d->height(), 225);
    // The two names are swapped against their defaults, so untouched values could not pass.
    combo(d, 0)->setEditText(QStringLiteral("Manual Output 2"));
    combo(d, 1)->setEditText(QStringLiteral("Manual Output 1"));
    QTest::mouseClick(button(d, kOk), Qt::LeftButton);
    QCOMPARE(ini_->readInt("Devices", "Mode", -1), 2);
    QCOMPARE(card(0), std::string("Manual Output 2"));
    QCOMPARE(card(1), std::string("Manual Output 1"));
  }

  void cancelKeepsWhatTheEnumerationWrote() {
    ini_->writeText("Devices", "Card_0", "Old device");
    ini_->writeText("Devices", "Card_1", "Other old device");
    QDialog* d = openDialog(2, "1");
    combo(d, 0)->setEditText(QStringLiteral("never stored"));
    QTest::mouseClick(button(d, kCancel), Qt::LeftButton);
    QCOMPARE(d->result(), 0);
    // Opening the dialog has already replaced the old names, and Cancel does not bring them back;
    // it only discards the edited text.
    QCOMPARE(card(0), std::string("Manual Output 1"));
    QCOMPARE(card(1), std::string("Manual Output 2"));
    QCOMPARE(ini_->readInt("Devices", "Mode", -1), 1);
    // Count is still absent, since it is written on OK and not during enumeration.
    QCOMPARE(ini_->readInt("Devices", "Count", -1), -1);
    for (const char* name : {"Manual Output 1", "Manual Output 2"}) {
      const std::string guid = ini_->readText("present Devices", name, "", 49);
      // A GUID in braces has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all.
      QCOMPARE(guid.size(), std::size_t{38});
      QVERIFY(isGuidText(guid));
      QCOMPARE(guid, deviceIdentity(name));
    }
  }

  void anUnknownStoredModeShowsNoRowsUntilAModeIsPicked() {
    QDialog* d = openDialog(2, "7");
    for (int id : {kSingleDeviceRadio, kMainAndPrelistenRadio, kDevicePerDeckRadio}) QVERIFY(!button(d, id)->isChecked());
    // Without a recognised mode there is no layout at all, so even the OK button is missing until
    // a radio button is clicked.
    QCOMPARE(button(d, kOk), nullptr);
    QCOMPARE(combo(d, 0), nullptr);
    QTest::mouseClick(button(d, kMainAndPrelistenRadio), Qt::LeftButton);
    QCOMPARE(d->height(), 225);
    QVERIFY(button(d, kOk) != nullptr);
  }

  void helpShowsContextForty() {
    QDialog* d = openDialog(2, "0");
    QTest::mouseClick(button(d, kHelp), Qt::LeftButton);
    const auto viewers = d->findChildren<HelpViewer*>();
    QCOMPARE(viewers.size(), 1);
    QCOMPARE(viewers.front()->currentContext(), 40);
  }

  // The open devices' sound below the buttons, in the pack's words, one line each, under
  // the buttons and inside the dialog; no status without open devices.
  void openDevicesShowTheirLatencyAndUnderruns() {
    sound_ = SoundSystem::create("manual:2");
    auto main = sound_->open("");
    auto prelisten = sound_->open(deviceIdentity("Manual Output 2"), "Mixtrel pre-listening");
    QCOMPARE(main->streamName(), std::string("Mixtrel main output"));
    QCOMPARE(prelisten->streamName(), std::string("Mixtrel pre-listening"));
    setup_ = std::make_unique<DeviceSetup>(pack_, *ini_, *sound_);
    // Handed over before create, which builds the status label from this list. The titles are
    // shown as given here.
    setup_->setOpenedDevices({{QStringLiteral("Main output"), main.get()}, {QStringLiteral("Pre-listening"), prelisten.get()}});
    QDialog* d = setup_->create(nullptr);
    auto* status = qobject_cast<QLabel*>(findControl(d, kStatus));
    QVERIFY(status != nullptr);
    QCOMPARE(status->text(), QStringLiteral("Main output: latency 0 ms, underruns since start: 0\n"
                                            "Pre-listening: latency 0 ms, underruns since start: 0"));
    QVERIFY(status->geometry().top() >= button(d, kOk)->geometry().bottom());
    QVERIFY(status->geometry().bottom() <= d->height());

    // The same system still has both devices open, yet no status appears: only devices passed to
    // setOpenedDevices count.
    auto bare = std::make_unique<DeviceSetup>(pack_, *ini_, *sound_);
    QVERIFY(findControl(bare->create(nullptr), kStatus) == nullptr);
  }

  void outputDeviceOpensByIdentityOrTheDefault() {
    auto system = SoundSystem::create("manual:2");
    ini_->writeText("Devices", "Card_0", "Manual Output 2");
    // No dialog runs here to enumerate the devices, so the test itself writes the entry that leads
    // from the card's name to its GUID.
    ini_->writeText("present Devices", "Manual Output 2", deviceIdentity("Manual Output 2"));
    struct Row {
      std::string guid;
      const char* opened;
    };
    // The first row resolves to a stored device. Card_5 was never written and the last GUID
    // belongs to no device, so both end at the default, the first output.
    for (const Row& row : {Row{deviceGuidText(*ini_, "Card_0"), "Manual Output 2"},
                           Row{deviceGuidText(*ini_, "Card_5"), "Manual Output 1"},
                           Row{"{12345678-1234-5234-8234-123456789ABC}", "Manual Output 1"}}) {
      OutputDevice device;
      QVERIFY(device.sound() == nullptr);
      QVERIFY(device.open(*system, row.guid));
      QCOMPARE(device.sound()->name(), std::string(row.opened));
      device.close();
      QVERIFY(device.sound() == nullptr);
      // Closing a device that is already closed has to be harmless.
      device.close();
    }
  }
};

QTEST_MAIN(DeviceSetupTest)
#include "DeviceSetupTest.moc"
