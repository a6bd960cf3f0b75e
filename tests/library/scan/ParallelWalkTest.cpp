// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The walk with tag readers beside it gives what the walk reading every tag itself gives:
// the same records byte for byte, in the same order, the same progress counts, and after a
// cancel a leading part of that list, every record of it read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SongTree.h"
#include "library/SongDatabase.h"
#include "library/scan/LibraryScanner.h"
#include "library/scan/ScanSession.h"

namespace {

void writeBytes(const SongTree& tree, const std::string& relative, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(tree.path(relative)).parent_path());
  std::ofstream(tree.path(relative), std::ios::binary) << bytes;
}

// Nested folders, links to files and folders (one dangling), FIFOs named like songs,
// unreadable files and folders, files too short for a tag, a tag and nothing else,
// and a few thousand tiny files in folders of different sizes so that every reader works.
void makeTree(const SongTree& tree) {
  for (int folder = 0; folder < 40; ++folder)
    for (int song = 0; song < 60; ++song) {
      const std::string name = "many/f" + std::to_string(folder) + "/s" + std::to_string(song) + ".mp3";
      if (song % 3 == 0) tree.writeUntagged(name);
      else tree.writeSong(name, {"A" + std::to_string(folder), "T" + std::to_string(song), "G", "2001"});
    }
  for (int song = 0; song < 700; ++song)  // one folder of many batches
    tree.writeSong("big/" + std::to_string(song) + ".Mp3", {"Big", std::to_string(song), "", ""});
  tree.writeSong("a/b/c/d/e/deep.mp3", {"Deep", "Down", "Jazz", "1960"});
  tree.writeSong("a/b/side.mp3", {"Side", "", "", ""});
  tree.writeSong("a/after.mp3", {"After", "", "", ""});  // listed around the subfolder b
  writeBytes(tree, "short/empty.mp3", "");
  writeBytes(tree, "short/ten.mp3", std::string(10, 'x'));
  writeBytes(tree, "short/127.mp3", std::string(127, 'y'));
  writeBytes(tree, "short/onlytag.mp3", SongTree::id3v1({"Only", "Tag", "", ""}));
  tree.writeSong("locked/closed.mp3", {"Closed", "", "", ""});
  ::chmod(tree.path("locked/closed.mp3").c_str(), 0);  // readable all the same when run as root
  tree.writeSong("shut/inside.mp3", {"Shut", "", "", ""});
  ::chmod(tree.path("shut").c_str(), 0);
  tree.link("a", "folder-link.mp3");  // a link to a folder, named like a song: not entered
  tree.link("many", "many/f3/loop");  // a loop
  std::filesystem::create_symlink(tree.path("a/after.mp3"), tree.path("alias.mp3"));
  std::filesystem::create_symlink(tree.path("gone.mp3"), tree.path("dangling.mp3"));
  ::mkfifo(tree.path("pipe.mp3").c_str(), 0600);          // never opened (it would block)
  ::mkfifo(tree.path("many/f7/pipe.MP3").c_str(), 0600);
}

struct Walk {
  std::vector<SongRecord> records;
  LibraryScanner::Progress progress;
};

Walk walk(const SongDatabase& db, const std::string& root, unsigned readers) {
  LibraryScanner scanner(db, {});
  scanner.setReaderThreads(readers);
  Walk result;
  result.records = scanner.scan({root, root + "/a"});  // a root inside a root: walked once
  result.progress = scanner.progress();
  return result;
}

bool sameBytes(const SongRecord& a, const SongRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct ParallelWalk : ::testing::Test {
  SongTree tree;
  std::string dataFolder = tree.path("Data");
  void SetUp() override { makeTree(tree); }
  void TearDown() override { ::chmod(tree.path("shut").c_str(), 0700); }
};

}  // namespace

TEST_F(ParallelWalk, GivesTheSerialWalksRecordsInItsOrder) {
  // First with an empty library, then with part of the tree already in it (those songs are
  // left alone, so the new ones lie scattered between known ones).
  for (const bool partlyKnown : {false, true}) {
    if (partlyKnown) {
      SongDatabase db(dataFolder);
      db.load();
      ScanSession session(db);
      LibraryScanner scanner(db, {});
      session.addNewSongs(scanner.scan({tree.path("many/f1"), tree.path("big"), tree.path("a/b")}));
      ASSERT_EQ(session.commit([](ScanSession::CommitStep) {}), ScanSession::CommitResult::Written);
    }
    SongDatabase db(dataFolder);
    db.load();
    const Walk serial = walk(db, tree.root(), 0);
    ASSERT_GT(serial.records.size(), 2000u);
    for (const unsigned readers : {1u, 2u, 3u, 4u, 9u}) {
      SCOPED_TRACE(std::to_string(readers) + " readers, partly known: " + std::to_string(partlyKnown));
      const Walk parallel = walk(db, tree.root(), readers);
      ASSERT_EQ(parallel.records.size(), serial.records.size());
      for (std::size_t i = 0; i < serial.records.size(); ++i)
        ASSERT_TRUE(sameBytes(parallel.records[i], serial.records[i]))
            << i << ": " << parallel.records[i].pathText() << " / " << serial.records[i].pathText();
      EXPECT_EQ(parallel.progress.folders, serial.progress.folders);
      EXPECT_EQ(parallel.progress.songs, serial.progress.songs);
    }
  }
}

TEST_F(ParallelWalk, WhatTheReadersFillIsTheTagOrTheFileName) {
  SongDatabase db(dataFolder);
  db.load();
  const Walk parallel = walk(db, tree.root(), 3);
  auto find = [&](const std::string& relative) -> const SongRecord* {
    for (const SongRecord& r : parallel.records)
      if (r.pathText() == tree.path(relative)) return &r;
    return nullptr;
  };
  struct Row {
    const char* file;
    const char* artist;  // nullptr: not a song
    const char* title;
  };
  const Row rows[] = {
      {"a/b/c/d/e/deep.mp3", "Deep", "Down"}, {"big/699.Mp3", "Big", "699"},
      {"many/f39/s59.mp3", "A39", "T59"},    {"many/f39/s57.mp3", "s57.mp3", ""},
      {"short/empty.mp3", "empty.mp3", ""},  {"short/127.mp3", "127.mp3", ""},
      {"short/onlytag.mp3", "Only", "Tag"},  {"alias.mp3", "After", ""},
      {"pipe.mp3", nullptr, nullptr},        {"many/f7/pipe.MP3", nullptr, nullptr},
      {"dangling.mp3", nullptr, nullptr},    {"folder-link.mp3", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const SongRecord* record = find(row.file);
    if (row.artist == nullptr) {
      EXPECT_EQ(record, nullptr);
      continue;
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->artistText(), row.artist);
    EXPECT_EQ(record->songnameText(), row.title);
  }
}

TEST_F(ParallelWalk, CancelKeepsALeadingPartOfTheSerialResultEveryRecordRead) {
  SongDatabase db(dataFolder);
  db.load();
  const Walk serial = walk(db, tree.root(), 0);
  for (const std::size_t after : {std::size_t{1}, std::size_t{500}, std::size_t{2000}}) {
    SCOPED_TRACE(after);
    LibraryScanner scanner(db, {});
    scanner.setReaderThreads(3);
    std::vector<SongRecord> found;
    std::thread worker([&] { found = scanner.scan({tree.root(), tree.root() + "/a"}); });
    while (scanner.progress().songs < after && scanner.progress().folders < serial.progress.folders)
      std::this_thread::yield();
    scanner.cancel();
    worker.join();
    ASSERT_LE(found.size(), serial.records.size());
    for (std::size_t i = 0; i < found.size(); ++i) ASSERT_TRUE(sameBytes(found[i], serial.records[i])) << i;
  }
}
