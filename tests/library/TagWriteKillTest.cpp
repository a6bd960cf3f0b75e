// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A tag edit that grows the ID3v2 tag of a large song, killed (SIGKILL) at random moments:
// the song is always whole (the old tag or the new one, the audio byte for byte), and the
// next start's clean-up leaves no copy of it anywhere, both when the copy is made unnamed
// and when the folder allows only the recorded named copy.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "library/Tags.h"
#include "settings/Leftovers.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTrials = 60;
constexpr std::size_t kFrames = 20000;  // about 8 MB of audio
const std::string kOldTitle = "Old title";
const std::string kNewTitle = "A new title that is much longer";

std::string syncsafe(std::size_t n) {
  return {static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F), static_cast<char>((n >> 7) & 0x7F),
          static_cast<char>(n & 0x7F)};
}

std::string frame23(const std::string& id, const std::string& data) {
  const std::size_t n = data.size();
  return id + std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                          static_cast<char>(n)} + std::string(2, '\0') + data;
}

// MPEG-1 Layer III frames of 417 bytes with noise inside.
std::string audio() {
  std::mt19937 noise(7);
  std::string out;
  out.reserve(kFrames * 417);
  for (std::size_t i = 0; i < kFrames; ++i) {
    out += "\xFF\xFB\x90\x64";
    for (int b = 4; b < 417; ++b) out += static_cast<char>(noise() & 0xFF);
  }
  return out;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::size_t tagEnd(const std::string& song) {
  std::size_t size = 0;
  for (int i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(song[static_cast<std::size_t>(i)]) & 0x7F);
  return 10 + size;
}

}  // namespace

TEST(TagWriteKill, AKilledGrowingEditLeavesTheSongWholeAndNoCopyAfterTheNextStart) {
  TempFolder temp("kill");
  const fs::path work = temp.path();
  const fs::path music = work / "Music";
  fs::create_directories(work / "Data");
  fs::create_directories(music);
  const fs::path song = music / "song.mp3";
  const std::string sound = audio();
  // No padding: any growth needs a new file.
  const std::string body = frame23("TIT2", std::string(1, '\0') + kOldTitle) + frame23("TPE1", std::string(1, '\0') + "Band") +
                     frame23("APIC", std::string("\0image/png\0\x03\0", 14) + std::string(4096, '\x42'));
  const std::string original = std::string("ID3\x03\0\0", 6) + syncsafe(body.size()) + body + sound;

  SongRecord record{};
  SongRecord::setField(record.path, song.string());
  SongRecord::setField(record.songname, kNewTitle);
  TagWriteOptions options;
  options.fields = kTagSongname;
  options.copyJournal = (work / "Data" / std::string(kSongCopyJournal)).string();

  // How long one write takes here: the kills fall anywhere within it and a little after.
  writeAll(song, original);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(writeTag(record, options));
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(2027);
  std::uniform_int_distribution<long> moment(0, took.count() * 3 / 2 + 1);

  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    writeAll(song, original);
    options.unnamedCopy = trial % 2 == 0;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(writeTag(record, options) ? 0 : 1);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // The song: the old tag or the new one, the same audio behind it.
    const std::string now = readAll(song);
    ASSERT_GE(now.size(), sound.size());
    const std::size_t end = tagEnd(now);
    ASSERT_LE(end + sound.size(), now.size());
    EXPECT_EQ(now.compare(end, sound.size(), sound), 0);
    SongRecord back{};
    readTag(song.string(), back);
    const std::string title(back.songnameText());
    EXPECT_TRUE(title == kOldTitle || title == kNewTitle.substr(0, 30)) << title;
    if (title == kOldTitle) {
      EXPECT_EQ(now, original);
    }

    // The next start: nothing but the song is left in its folder.
    removeInterruptedWrites(work.string());
    EXPECT_FALSE(fs::exists(options.copyJournal));
    for (const fs::directory_entry& entry : fs::directory_iterator(music))
      EXPECT_EQ(entry.path().filename(), "song.mp3");
  }
}
