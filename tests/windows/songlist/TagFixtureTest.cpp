// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// Songs with the tags real collections hold (tests/library/tag_fixtures.py: mutagen, eyeD3,
// id3v2 and damaged or odd layouts made byte by byte), scanned into a library and edited
// through the tag editor, one artist each. Independent readers judge the result: the
// scanned records agree with mutagen's reading, the audio bytes are the same, every frame
// mutagen read is still there with its value except the artist, both tags hold the new
// artist (ID3v1 alone where the ID3v2 tag is damaged, and the editor says so), and
// ffmpeg and mpg123 decode as many samples as before.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryBuilder.h"
#include "SongTree.h"
#include "library/LibraryView.h"
#include "library/SongDatabase.h"
#include "library/scan/LibraryScanner.h"
#include "ui/lang/LanguagePack.h"
#include "windows/songlist/TagEditor.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs tag_fixtures.py; its output, or none when it failed.
std::optional<std::string> fixtures(const std::string& arguments) {
  const std::string command = quoted(MIXTREL_PEER_PYTHON) + " " + quoted(MIXTREL_FIXTURE_SCRIPT) + " " + arguments;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

struct Row {
  std::string name, path;
  bool v2Written = true;  // the ID3v2 tag can be edited (else ID3v1 alone)
  bool notice = false;    // ID3v2 was left as it was: the editor says so
  bool cut = false;       // the last frame is cut: an ID3v1 tag behind it may change decoding
};

std::vector<Row> parseRows(const std::string& listing) {
  std::vector<Row> rows;
  for (const std::string& line : lines(listing)) {
    std::istringstream in(line);
    Row row;
    std::string v2, cut;
    std::getline(in, row.name, '\t');
    std::getline(in, row.path, '\t');
    std::getline(in, v2, '\t');
    std::getline(in, cut, '\t');
    row.v2Written = v2 == "1";
    row.notice = v2 == "0";
    row.cut = cut == "1";
    rows.push_back(row);
  }
  return rows;
}

// Watches for the editor's message boxes and closes each, noting its object name.
class MessageWatch {
 public:
  MessageWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() == QLatin1String("IdEdit")) return;
      seen_ += modal->objectName() + QLatin1Char(' ');
      modal->close();
    });
    timer_.start(10);
  }
  QString take() { return std::exchange(seen_, QString()); }

 private:
  QTimer timer_;
  QString seen_;
};

}  // namespace

class TagFixtureTest : public QObject {
  Q_OBJECT

 private slots:
  void everyFixtureIsReadLikeMutagenAndKeepsItsBytesAfterAnEdit() {
    if (!fixtures("expect /dev/null")) QSKIP("no Python with mutagen");
    SongTree music;
    SongTree data;
    const std::optional<std::string> listing = fixtures("make " + quoted(music.root()));
    QVERIFY(listing);
    const std::vector<Row> rows = parseRows(*listing);
    QVERIFY(rows.size() >= 15);

    // The scan, and its records as mutagen reads the files.
    SongDatabase database(data.path("Data"));
    database.load();
    LibraryScanner scanner(database, {});
    const std::vector<SongRecord> found = scanner.scan({music.root()});
    QVERIFY(commitLibrary(database, found));
    std::map<std::string, int> recordOf;
    for (int i = 0; i < database.count(); ++i) recordOf[std::string(database.record(i).pathText())] = i;
    for (const Row& row : rows) {
      QVERIFY2(recordOf.count(row.path), row.name.c_str());
      const SongRecord& r = database.record(recordOf[row.path]);
      QVERIFY(fixtures("snapshot " + quoted(row.path) + " " + quoted(row.path + ".json")));
      const std::vector<std::string> expected = lines(fixtures("expect " + quoted(row.path)).value_or(""));
      if (expected.empty()) continue;  // mutagen cannot read it
      QCOMPARE(expected.size(), std::size_t{4});
      const std::string got[] = {hex(r.artistText()), hex(r.songnameText()), hex(r.genreText()), hex(r.yearText())};
      for (int f = 0; f < 4; ++f)
        QVERIFY2(got[f] == expected[static_cast<std::size_t>(f)],
                 (row.name + " field " + std::to_string(f) + ": " + got[f] + " != " + expected[f]).c_str());
    }

    // One artist edited per song, through the editor.
    LibraryView view(database);
    view.setSortKey("Artist");
    LanguagePack pack = LanguagePack::load(QStringLiteral("leng.dll"));
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    QPointer<TagEditor> editor = new TagEditor(database, view, pack, &owner);
    editor->open();
    QVERIFY(QTest::qWaitForWindowExposed(editor.data()));
    MessageWatch messages;
    std::map<std::string, QString> noticeOf;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& row = rows[i];
      int shown = -1;
      for (int at = 0; at < database.count(); ++at)
        if (view.recordNumberAt(at) == recordOf[row.path]) shown = at;
      QVERIFY(shown >= 0);
      QTableView* list = editor->list();
      list->scrollTo(list->model()->index(shown, 0));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(shown, 0)).center());
      QVERIFY(editor->cellEditor());
      QTest::keyClicks(editor->cellEditor(), QString::fromStdString("Edited Artist " + std::to_string(i)));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(shown, 1)).center());
      QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == editor.data(), 2000);
      QTest::qWait(30);
      noticeOf[row.path] = messages.take();
    }
    editor->close();

    std::string failures;  // every row's, so that one run shows them all
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& row = rows[i];
      const std::string artist = "Edited Artist " + std::to_string(i);
      if (database.record(recordOf[row.path]).artistText() != artist) failures += row.name + ": the record\n";
      if (noticeOf[row.path] != (row.notice ? QStringLiteral("TagNotice ") : QString()))
        failures += row.name + ": messages \"" + noticeOf[row.path].toStdString() + "\"\n";
      const std::optional<std::string> problems =
          fixtures("compare " + quoted(row.path + ".json") + " " + quoted(row.path) + " TPE1 " + quoted(artist) + " " +
                   (row.v2Written ? "1" : "0") + " " + (row.cut ? "1" : "0"));
      if (!problems) failures += row.name + ": the comparison did not run\n";
      else if (!problems->empty()) failures += row.name + ":\n" + *problems;
    }
    QVERIFY2(failures.empty(), failures.c_str());
  }
};

QTEST_MAIN(TagFixtureTest)
#include "TagFixtureTest.moc"
