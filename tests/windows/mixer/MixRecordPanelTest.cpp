// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// "Record mix" in the mixer: the button records the main output (a manual device the test
// renders), the tracklist beside the file lists the songs that became audible, the daily
// history holds them, and a recording that ends on its own is reported.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>
#include <map>

#include "ui/lang/WriteMessages.h"
#include "MixerFixture.h"
#include "audio/record/TextFiles.h"
#include "audio/sound/SoundBuffer.h"
#include "audio/sound/SoundDevice.h"
#include "audio/sound/SoundSystem.h"
#include "ui/TextIds.h"
#include "windows/mixer/MixRecordPanel.h"

class MixRecordPanelTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SoundSystem> system;
  std::unique_ptr<SoundDevice> device;
  std::unique_ptr<SoundBuffer> tone;
  std::unique_ptr<MixerFixture> f;
  std::map<const MixerDeck*, std::string> songOf;   // the path each fake deck holds

  MixRecordPanel& panel() { return f->mixer->recording(); }
  QPushButton* button() { return f->mixer->dialog()->findChild<QPushButton*>(QStringLiteral("RecordMix")); }
  QLabel* label() { return f->mixer->dialog()->findChild<QLabel*>(QStringLiteral("RecordMixStatus")); }

  // Renders `seconds` of the main output in 10 ms blocks, polling after each second.
  void play(double& now, int seconds) {
    for (int s = 0; s < seconds; ++s) {
      for (int b = 0; b < 100; ++b) device->render(441);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the writer's pace, not faster
      now += 1;
      panel().poll(now);
    }
  }

 private slots:
  void init() {
    system = SoundSystem::create("manual");
    device = system->open("");
    WaveFormat format;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.avgBytesPerSec = 44100 * 4;
    tone = device->createBuffer(format, 44100 * 4);
    const auto region = tone->lock(0, tone->size());
    for (std::uint32_t i = 0; i < region.bytes / 2; ++i) {
      const auto s = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 441.0 * (i / 2) / 44100));
      std::memcpy(region.data + 2 * i, &s, 2);
    }
    tone->unlock(region);
    tone->play();
    f = std::make_unique<MixerFixture>();
    panel().drivePollByHand(true);
    panel().setMainDevice(device.get());
    songOf.clear();
    panel().setSongReader([this](MixerDeck& deck) {
      PlayTracker::Look look;
      look.deck = &deck;
      look.audible = deck.isPlaying() && deck.mainVolumePosition() <= MixerDialog::kSilentBar;
      look.path = songOf[&deck];
      look.artist = "Artist " + look.path;
      look.title = "Song " + look.path;
      look.lengthSeconds = 180;
      return look;
    });
  }
  void cleanup() {
    panel().setMainDevice(nullptr);
    f.reset();
    tone.reset();
    device.reset();
  }

  // Both formats: the left deck plays from before the start, the right one comes in at
  // 3 s, a third song is silenced by the fader before it counts. The CUE sheet and the
  // list hold the two songs at 0 and 3 s; the file holds the seconds played.
  void recordsTheMixWithItsTracklist_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("FLAC") << int(RecordFormat::Flac) << QStringLiteral(".flac");
    QTest::newRow("WAV") << int(RecordFormat::Wav) << QStringLiteral(".wav");
  }
  void recordsTheMixWithItsTracklist() {
    QFETCH(int, format);
    QFETCH(QString, suffix);
    panel().setFormat(RecordFormat(format));
    QCOMPARE(f->ini->readInt("Mixer", "RecordFormat", -1), format);
    double now = 100;
    songOf[f->left.get()] = "a";
    f->left->loaded = f->left->playing = true;
    panel().poll(now);
    QTest::mouseClick(button(), Qt::LeftButton);
    QVERIFY(panel().recording());
    QVERIFY(button()->isChecked());
    QVERIFY(panel().recordingPath().startsWith(QStringLiteral("Recordings/")));
    QVERIFY(panel().recordingPath().endsWith(suffix));
    play(now, 3);
    songOf[f->right.get()] = "b";
    f->right->loaded = f->right->playing = true;
    panel().poll(now);   // the poll that first sees it, as the timer's next one would
    play(now, 7);
    QVERIFY(label()->text().startsWith(QStringLiteral("00:00:")));
    QVERIFY(label()->text().endsWith(QStringLiteral(" MB")));
    // Song c replaces a on the left deck but the fader keeps it silent: never counted.
    songOf[f->left.get()] = "c";
    f->left->bar = 3000;
    play(now, 10);
    QVERIFY(panel().recording());
    QTest::mouseClick(button(), Qt::LeftButton);
    QVERIFY(!panel().recording());
    QVERIFY(!button()->isChecked());
    QCOMPARE(label()->text(), QString());
    QCOMPARE(panel().lastReport(), QString());

    const QString base = panel().recordingPath().chopped(suffix.size());
    const QString name = QFileInfo(panel().recordingPath()).fileName();
    QCOMPARE(QString::fromStdString(readTextFile((base + ".cue").toStdString()).value_or("")),
             QStringLiteral("FILE \"%1\" WAVE\r\n"
                            "  TRACK 01 AUDIO\r\n    TITLE \"Song a\"\r\n    PERFORMER \"Artist a\"\r\n"
                            "    INDEX 01 00:00:00\r\n"
                            "  TRACK 02 AUDIO\r\n    TITLE \"Song b\"\r\n    PERFORMER \"Artist b\"\r\n"
                            "    INDEX 01 00:03:00\r\n").arg(name));
    QCOMPARE(QString::fromStdString(readTextFile((base + ".txt").toStdString()).value_or("")),
             QStringLiteral("00:00:00  Artist a - Song a\n00:00:03  Artist b - Song b\n"));
    const QString day = QDir(QStringLiteral("Playlist/History")).entryList({QStringLiteral("*.m3u")}).value(0);
    QCOMPARE(QString::fromStdString(readTextFile("Playlist/History/" + day.toStdString()).value_or("")),
             QStringLiteral("#EXTM3U\n#EXTINF:180,Artist a - Song a\na\n#EXTINF:180,Artist b - Song b\nb\n"));
    // 20 s of stereo 16-bit: the WAV holds exactly that, the FLAC less.
    const qint64 size = QFileInfo(panel().recordingPath()).size();
    if (suffix == QStringLiteral(".wav")) QCOMPARE(size, qint64(44 + 20 * 44100 * 4));
    else QVERIFY(size > 1000 && size < 20 * 44100 * 4);
  }

  // The writer cannot keep up (a block longer than the whole ring): the recording ends,
  // the button pops out and the user reads why.
  void recordingThatEndsItselfIsReported() {
    panel().toggle();
    QVERIFY(panel().recording());
    device->render(10 * 44100);
    QTRY_VERIFY(!panel().recording());
    panel().poll(1);
    QVERIFY(!button()->isChecked());
    // The report names the recording's file and why it stopped.
    const QString report = f->pack.text(text::recordfile::kStopped, 255)
                               .arg(panel().recordingPath(), f->pack.text(text::recordfile::kTooSlow, 255));
    QVERIFY(report.contains(panel().recordingPath()));
    QCOMPARE(panel().lastReport(), report);
    auto* box = f->mixer->dialog()->findChild<QMessageBox*>(QStringLiteral("RecordMixReport"));
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(), report);
    box->close();
  }

  // Takes started in the same second get names of their own.
  void quickTakesDoNotCollide() {
    QStringList paths;
    for (int take = 0; take < 3; ++take) {
      panel().toggle();
      QVERIFY(panel().recording());
      paths << panel().recordingPath();
      panel().toggle();
    }
    QCOMPARE(QDir(QStringLiteral("Recordings")).entryList({QStringLiteral("*.flac")}).size(), 3);
    QVERIFY(paths[1] != paths[0] && paths[2] != paths[1] && paths[2] != paths[0]);
  }

  void withoutAMainOutputNothingStarts() {
    panel().setMainDevice(nullptr);
    QTest::mouseClick(button(), Qt::LeftButton);
    QVERIFY(!panel().recording());
    QVERIFY(!button()->isChecked());
    QCOMPARE(panel().lastReport(), f->pack.text(text::recordfile::kNoMainOutput, 255));
  }

  // A recordings folder that is not one (a file of that name): the recording's file is
  // named with the pack's reason, never the C library's.
  void aFileThatCannotBeCreatedIsNamedWithTheReason() {
    QDir(QStringLiteral("Recordings")).removeRecursively();
    {
      QFile blocker(QStringLiteral("Recordings"));
      QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QTest::mouseClick(button(), Qt::LeftButton);
    QFile::remove(QStringLiteral("Recordings"));
    QVERIFY(!panel().recording());
    const QString report = panel().lastReport();
    QVERIFY2(report.startsWith(QStringLiteral("Recordings/")), qPrintable(report));
    QVERIFY2(report.contains(writeReasonText(f->pack, ENOTDIR)), qPrintable(report));
  }
};

QTEST_MAIN(MixRecordPanelTest)
#include "MixRecordPanelTest.moc"
