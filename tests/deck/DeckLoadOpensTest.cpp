// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A deck's load opens the song's file once: the open that checks that the file plays is
// the decoder the engine goes on with. Counted from outside, by the kernel's notice of
// every open and close of the file (inotify), on the real engine over a hand-driven device.
// A file that does not play is opened once too, and the deck keeps the song it had.
// inotify merges two equal events in a row, so closes are watched as well: a check that
// opens and closes the file before the load's own open shows as open, close, open.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <ostream>
#include <string>

#include "EngineDeck.h"
#include "TempFolder.h"
#include "deck/DeckController.h"

namespace {

// Counts the opens and closes of one file from the moment it is made.
class OpenCounter {
 public:
  struct Count {
    int opens = 0;
    int closes = 0;
  };

  explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  bool watching() const { return fd_ >= 0 && watch_ >= 0; }
  // The opens and closes since the last call. The events of a returned call are queued.
  Count take() const {
    Count count;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if ((event->mask & IN_OPEN) != 0) ++count.opens;
        if ((event->mask & IN_CLOSE) != 0) ++count.closes;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
  int watch_ = -1;
};

struct Row {
  const char* name;
  const char* fixture;       // a fixture's file, or nullptr for bytes that are no MP3
  bool dropped;              // dropped on the deck instead of its load button
  DeckController::LoadOutcome outcome;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class DeckLoadOpens : public testing::TestWithParam<Row> {};

TEST_P(DeckLoadOpens, OneOpenOfTheSongFilePerLoad) {
  const Row& row = GetParam();
  TempFolder folder("deck-opens");
  // A song of the deck's own, so no other test's open of a fixture is counted.
  const std::string song = folder.file("song.mp3");
  TempFolder::writeFile(song, row.fixture ? TempFolder::readFile(std::string(DECK_FIXTURES "/") + row.fixture)
                                          : std::string(20000, 'x'));
  const std::string before = folder.file("before.mp3");
  TempFolder::writeFile(before, TempFolder::readFile(DECK_FIXTURES "/short.mp3"));

  EngineDeck engineDeck(before.c_str(), std::chrono::milliseconds(100));
  ASSERT_NE(engineDeck.deck, nullptr);
  DeckController& deck = *engineDeck.deck;
  ASSERT_EQ(deck.loadSong(), DeckController::LoadOutcome::Loaded);   // the song the deck had

  const OpenCounter opens(song);
  ASSERT_TRUE(opens.watching());
  DeckSong next;
  next.path = song;
  next.fromLibrary = true;
  const DeckController::LoadOutcome outcome = row.dropped ? deck.loadDroppedFile(song) : deck.load(next);
  EXPECT_EQ(outcome, row.outcome);
  const OpenCounter::Count load = opens.take();
  EXPECT_EQ(load.opens, 1);
  if (row.outcome == DeckController::LoadOutcome::Loaded) {
    EXPECT_EQ(load.closes, 0);   // the engine plays from the open that checked the file
    EXPECT_EQ(deck.state(), DeckState::Loaded);
    EXPECT_GT(deck.view().rangeMax, 0);
    deck.shutdown();
    const OpenCounter::Count unload = opens.take();
    EXPECT_EQ(unload.opens, 0);
    EXPECT_EQ(unload.closes, 1);
  } else {
    EXPECT_EQ(load.closes, 1);
    // Refused: the deck holds the song it had, as it had it.
    EXPECT_EQ(deck.state(), DeckState::Loaded);
    EXPECT_EQ(deck.song().path, before);
    EXPECT_TRUE(deck.loaded());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, DeckLoadOpens,
    testing::Values(Row{"a song with its length in its header", "tone.mp3", false, DeckController::LoadOutcome::Loaded},
                    Row{"a VBR song whose frames are scanned for its length", "vbr12.mp3", false,
                        DeckController::LoadOutcome::Loaded},
                    Row{"a dropped file", "tone.mp3", true, DeckController::LoadOutcome::Loaded},
                    Row{"bytes that are no MP3", nullptr, false, DeckController::LoadOutcome::Warning},
                    Row{"dropped bytes that are no MP3", nullptr, true, DeckController::LoadOutcome::Warning}),
    [](const testing::TestParamInfo<Row>& param) {
      std::string name = param.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
