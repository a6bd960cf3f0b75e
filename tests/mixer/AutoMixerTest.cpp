// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The mixer's logic without a window: the fade steps, the automatic check and its picks
// from the playlist, the cut buttons and a hand move during a fade, against fake decks, a
// fake playlist and a fake library, with the test as the clock.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeDeck.h"
#include "mixer/AutoMixer.h"

namespace {

using Unplayable = PlaylistQueue::Unplayable;

// The library: the songs it holds (each with an artist and a cue point of its own, so a
// test sees the song came by value), and the selected song a deck's load button takes.
// A round's end selects the song at the last path tried, or the first after it.
class FakeLibrary : public MixerLibrary {
 public:
  static DeckSong songOf(const std::string& path) { return DeckSong{path, "Artist of " + path, "Title", 1234, true}; }

  std::optional<DeckSong> songAt(const std::string& path) override {
    ++selects;
    if (songs.count(path) == 0) return std::nullopt;
    return songOf(path);
  }
  std::optional<DeckSong> selectedSong() override {
    if (current.empty()) return std::nullopt;
    return songOf(current);
  }
  void picksEnded(const std::string& lastTried) override {
    ++rounds;
    ended.push_back(lastTried);
    const auto at = songs.lower_bound(lastTried);
    if (at != songs.end()) current = *at;
  }

  std::set<std::string> songs;
  std::string current;
  int rounds = 0;
  int selects = 0;
  std::vector<std::string> ended;   // lastTried of each round
};

// The playlist: its entries in order, the mark and what was greyed out.
class FakeQueue : public PlaylistQueue {
 public:
  bool isOpen() const override { return open; }
  int count() const override { return static_cast<int>(paths.size()); }
  std::string path(int index) const override {
    return index >= 0 && index < count() ? paths[static_cast<std::size_t>(index)] : std::string();
  }
  int nextIndex() override {
    if (mark >= count()) mark = 0;
    return mark;
  }
  void setNextEntry(int index) override { mark = index; }
  void markUnplayable(int index, Unplayable reason) override { greyed[index] = reason; }
  void markPlayable(int index) override { greyed.erase(index); }

  bool open = true;
  std::vector<std::string> paths;
  int mark = 0;
  std::map<int, Unplayable> greyed;
};

// A mixer with two fake decks registered as the pair and a fake playlist.
struct Rig {
  explicit Rig(FakeLibrary& library, bool skipSilence = true) : mixer(library, 7, 5, skipSilence) {
    mixer.setQueue(&queue);
    mixer.registerDeck("Player 00", &left);
    mixer.registerDeck("Player 01", &right);
  }

  FakeQueue queue;
  std::function<std::string()> current;
  FakeDeck left{[this] { return current(); }};
  FakeDeck right{[this] { return current(); }};
  AutoMixer mixer;
};

// A deck playing its song, as the user left it.
void play(FakeDeck& deck, const std::string& song) {
  deck.loaded = true;
  deck.playing = true;
  deck.songPath = song;
}

// Runs fade steps while the fade lasts, as the 100 ms clock would; returns how many ran.
int runFade(AutoMixer& mixer) {
  int steps = 0;
  while (mixer.isFading() && steps < 1000) {
    mixer.fadeStep();
    ++steps;
  }
  return steps;
}

class AutoMixerTest : public ::testing::Test {
 protected:
  AutoMixerTest() {
    library.songs = {"a.mp3", "b.mp3", "c.mp3", "d.mp3"};
    library.current = "a.mp3";
  }

  // A fresh mixer on the test's library.
  std::unique_ptr<Rig> newRig(bool skipSilence = true) {
    auto made = std::make_unique<Rig>(library, skipSilence);
    made->current = [this] { return library.current; };
    return made;
  }

  FakeLibrary library;
  std::unique_ptr<Rig> rig = newRig();
  FakeQueue& queue = rig->queue;
  FakeDeck& left = rig->left;
  FakeDeck& right = rig->right;
  AutoMixer& mixer = rig->mixer;
};

TEST_F(AutoMixerTest, RegisteringMakesTheDefaultPairAndPassesTheSilenceSetting) {
  EXPECT_EQ(mixer.left(), &left);
  EXPECT_EQ(mixer.right(), &right);
  EXPECT_EQ(mixer.leftName(), "Player 00");
  EXPECT_EQ(mixer.rightName(), "Player 01");
  EXPECT_TRUE(left.leadFromSoundEnd);
  mixer.unregisterDeck(&right);
  EXPECT_EQ(mixer.right(), nullptr);
  EXPECT_EQ(mixer.rightName(), "");
  EXPECT_EQ(mixer.deckCount(), 1);
}

// The fader attenuates one side through that deck's main volume bar.
TEST_F(AutoMixerTest, FaderSetsTheOtherSidesVolumeBar) {
  struct Row {
    int fader;
    int leftBar;
    int rightBar;
    int shown;
  };
  const Row rows[] = {
      {0, 0, 0, 0}, {-1200, 0, 1200, -1200}, {2500, 2500, 0, 2500}, {-9000, 0, 3000, -3000}, {9000, 3000, 0, 3000},
  };
  play(left, "a.mp3");
  play(right, "b.mp3");
  for (const Row& row : rows) {
    mixer.setFader(row.fader);
    EXPECT_EQ(mixer.faderPosition(), row.shown) << row.fader;
    EXPECT_EQ(left.bar, row.leftBar) << row.fader;
    EXPECT_EQ(right.bar, row.rightBar) << row.fader;
  }
}

// The fade button brings the idle right deck in from silence; each step moves the fader
// 6000 / (10 x fade time), and the step after it reached the far side cues the old deck.
TEST_F(AutoMixerTest, FadeStepsCrossTheFaderAndCueTheOldDeck) {
  struct Row {
    int fadeSeconds;
    bool fading;
    int firstStepFader;   // the fader after the first step
    int steps;            // steps until the fade ended
  };
  const Row rows[] = {
      {1, true, -2400, 11},   // 600 a step: ten steps to the side, the eleventh ends it
      {5, true, -2880, 51},
      {7, true, -2915, 72},   // 85 a step: 2950 after seventy, clamped at 3000, then the end
      {0, true, 3000, 1},     // no fade time: a cut at the first step
      {5, false, 3000, 1},    // fading off: a cut
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fadeSeconds);
    const auto t = newRig();
    t->queue.paths = {"b.mp3"};
    t->mixer.setFadeTimeSeconds(row.fadeSeconds);
    t->mixer.setFadingOn(row.fading);
    play(t->left, "a.mp3");

    t->mixer.fadeButton();
    EXPECT_EQ(t->right.songPath, "b.mp3");
    EXPECT_TRUE(t->right.playing);
    EXPECT_EQ(t->mixer.faderPosition(), AutoMixer::kFaderMin);
    EXPECT_TRUE(t->mixer.isFading());
    EXPECT_FALSE(t->mixer.fadeButtonEnabled());

    t->mixer.fadeStep();
    EXPECT_EQ(t->mixer.faderPosition(), row.firstStepFader);
    EXPECT_EQ(1 + runFade(t->mixer), row.steps);
    EXPECT_EQ(t->mixer.faderPosition(), AutoMixer::kFaderMax);
    EXPECT_EQ(t->left.cues, 1);
    EXPECT_FALSE(t->left.playing);
    EXPECT_TRUE(t->right.playing);
    EXPECT_TRUE(t->mixer.fadeButtonEnabled());
  }
}

TEST_F(AutoMixerTest, FadeButtonWithBothDecksPlayingOrOneDeckOnBothSidesDoesNothing) {
  play(left, "a.mp3");
  play(right, "b.mp3");
  mixer.fadeButton();
  EXPECT_FALSE(mixer.isFading());
  EXPECT_EQ(mixer.faderPosition(), 0);

  right.playing = false;
  mixer.selectRight(0);   // the left deck on both sides
  mixer.fadeButton();
  EXPECT_FALSE(mixer.isFading());
  EXPECT_TRUE(left.loads.empty());
}

// The check: a deck near its end and an idle other deck start the next song on that deck.
TEST_F(AutoMixerTest, AutomaticCheckStartsTheIdleDeck) {
  enum class Starts { None, Left, Right };
  struct Row {
    const char* name;
    bool leftPlays, leftNear, rightPlays, rightNear, fading;
    int faderBefore;
    Starts starts;
    int faderAfter;
    bool fades;
  };
  const Row rows[] = {
      {"left ends, fading", true, true, false, false, true, 0, Starts::Right, AutoMixer::kFaderMin, true},
      {"right ends, fading", false, false, true, true, true, 0, Starts::Left, AutoMixer::kFaderMax, true},
      {"left ends, cut: the fader stays", true, true, false, false, false, -1000, Starts::Right, -1000, false},
      {"left ends, cut: a fader silencing the right goes to the centre", true, true, false, false, false, -2950,
       Starts::Right, 0, false},
      {"right ends, cut: a fader silencing the left goes to the centre", false, false, true, true, false, 2901,
       Starts::Left, 0, false},
      {"left ends, right plays", true, true, true, false, true, 0, Starts::None, 0, false},
      {"nobody near the end", true, false, false, false, true, 0, Starts::None, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto t = newRig();
    FakeDeck& l = t->left;
    FakeDeck& r = t->right;
    AutoMixer& m = t->mixer;
    t->queue.paths = {"c.mp3"};
    m.setFadingOn(row.fading);
    if (row.leftPlays) play(l, "a.mp3");
    if (row.rightPlays) play(r, "b.mp3");
    l.near = row.leftNear;
    r.near = row.rightNear;
    m.setFader(row.faderBefore);

    m.autoCheck();
    EXPECT_EQ(l.songPath == "c.mp3", row.starts == Starts::Left);
    EXPECT_EQ(r.songPath == "c.mp3", row.starts == Starts::Right);
    if (row.starts == Starts::Left) {
      EXPECT_TRUE(l.playing);
    }
    if (row.starts == Starts::Right) {
      EXPECT_TRUE(r.playing);
    }
    EXPECT_EQ(m.faderPosition(), row.faderAfter);
    EXPECT_EQ(m.isFading(), row.fades);
    // An automatic start leaves the fade button as it is.
    EXPECT_TRUE(m.fadeButtonEnabled());
  }
}

// The picks: entries not in the library and entries whose file fails are greyed out and
// passed over, one round of the list at most; a greyed entry that loads again is cleared.
TEST_F(AutoMixerTest, PicksPassOverEntriesThatDoNotLoad) {
  struct Row {
    const char* name;
    std::vector<std::string> paths;
    std::set<std::string> failing;
    std::map<int, Unplayable> greyedBefore;
    int markBefore;
    std::string loaded;   // "" when nothing loads
    std::map<int, Unplayable> greyedAfter;
    int markAfter;
  };
  const Row rows[] = {
      {"the next entry loads", {"a.mp3", "b.mp3", "c.mp3"}, {}, {}, 1, "b.mp3", {}, 2},
      {"the last entry loads, the mark goes round", {"a.mp3", "b.mp3"}, {}, {}, 1, "b.mp3", {}, 0},
      {"a mark past the end starts at the first", {"a.mp3", "b.mp3"}, {}, {}, 5, "a.mp3", {}, 1},
      {"not in the library, then a file that fails",
       {"gone.mp3", "b.mp3", "c.mp3"},
       {"b.mp3"},
       {},
       0,
       "c.mp3",
       {{0, Unplayable::NotInLibrary}, {1, Unplayable::FileFails}},
       0},
      {"the search goes round the end", {"a.mp3", "gone.mp3"}, {}, {}, 1, "a.mp3", {{1, Unplayable::NotInLibrary}}, 1},
      {"nothing loads: one round, every entry greyed",
       {"gone.mp3", "b.mp3", "c.mp3"},
       {"b.mp3", "c.mp3"},
       {},
       1,
       "",
       {{0, Unplayable::NotInLibrary}, {1, Unplayable::FileFails}, {2, Unplayable::FileFails}},
       1},
      {"a greyed entry that loads now is cleared", {"a.mp3", "b.mp3"}, {}, {{1, Unplayable::FileFails}}, 1, "b.mp3", {},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto t = newRig();
    FakeQueue& q = t->queue;
    q.paths = row.paths;
    q.mark = row.markBefore;
    q.greyed = row.greyedBefore;
    t->right.failing = row.failing;
    play(t->left, "d.mp3");
    t->left.near = true;
    library.selects = 0;

    t->mixer.autoCheck();
    EXPECT_EQ(t->right.songPath, row.loaded);
    EXPECT_EQ(t->right.playing, !row.loaded.empty());
    EXPECT_EQ(t->mixer.isFading(), !row.loaded.empty());
    EXPECT_EQ(t->mixer.faderPosition(), row.loaded.empty() ? 0 : AutoMixer::kFaderMin);
    EXPECT_EQ(q.greyed, row.greyedAfter);
    EXPECT_EQ(q.mark, row.markAfter);
    EXPECT_LE(library.selects, static_cast<int>(row.paths.size()));
    if (!row.loaded.empty()) {
      EXPECT_TRUE(t->right.fromFirstSound);   // silence skipped: the song starts at its first sound
    }
  }
}

// The fade button's pick hands the deck the library's song by value: the song found at
// the entry's path, or without a playlist the selected song; each round of lookups ends
// once, with the last path tried, and at most one round of the list is looked up.
TEST_F(AutoMixerTest, PicksHandTheLibrarysSongByValue) {
  struct Row {
    const char* name;
    bool playlistOpen;
    std::vector<std::string> paths;
    std::string selected;          // the library's selected song ("" : an empty library)
    std::set<std::string> failing;
    std::string handed;            // the path of the song the right deck was handed last
    bool starts;
    std::vector<std::string> roundsEnded;   // lastTried of each round
    int lookups;
  };
  const Row rows[] = {
      {"found", true, {"b.mp3"}, "a.mp3", {}, "b.mp3", true, {"b.mp3"}, 1},
      {"not in the library, then found", true, {"gone.mp3", "c.mp3"}, "a.mp3", {}, "c.mp3", true, {"c.mp3"}, 2},
      {"the file fails: the next entry in a round of its own", true, {"b.mp3", "c.mp3"}, "a.mp3", {"b.mp3"}, "c.mp3",
       true, {"b.mp3", "c.mp3"}, 2},
      {"nothing found: one round, ended at the last path tried", true, {"gone.mp3", "lost.mp3"}, "a.mp3", {}, "",
       false, {"lost.mp3"}, 2},
      {"every file fails: one round of the list at most", true, {"b.mp3", "c.mp3"}, "a.mp3", {"b.mp3", "c.mp3"},
       "c.mp3", false, {"b.mp3", "c.mp3"}, 2},
      {"no playlist: the selected song", false, {"b.mp3"}, "d.mp3", {}, "d.mp3", true, {}, 0},
      {"no playlist, empty library: a song without a file, nothing starts", false, {}, "", {}, "", false, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto t = newRig(false);
    t->queue.open = row.playlistOpen;
    t->queue.paths = row.paths;
    library.current = row.selected;
    library.selects = 0;
    library.ended.clear();
    t->right.failing = row.failing;
    play(t->left, "a.mp3");

    t->mixer.fadeButton();
    EXPECT_EQ(t->right.lastGiven().path, row.handed);
    EXPECT_EQ(t->right.playing, row.starts);
    EXPECT_EQ(t->mixer.isFading(), row.starts);
    EXPECT_EQ(library.ended, row.roundsEnded);
    EXPECT_EQ(library.selects, row.lookups);
    if (!row.handed.empty()) {
      // The whole song, as the library gave it: its texts and cue point came along.
      EXPECT_EQ(t->right.lastGiven().artist, "Artist of " + row.handed);
      EXPECT_EQ(t->right.lastGiven().cuePosition, 1234);
    }
  }
}

TEST_F(AutoMixerTest, ClosedOrEmptyPlaylistLoadsTheCurrentRecord) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open);
    const auto t = newRig(false);
    FakeDeck& r = t->right;
    AutoMixer& m = t->mixer;
    FakeQueue& q = t->queue;
    q.open = open;
    q.paths = open ? std::vector<std::string>{} : std::vector<std::string>{"b.mp3"};
    library.current = "d.mp3";
    EXPECT_TRUE(m.pickNextSong());
    m.fadeButton();
    EXPECT_EQ(r.songPath, "d.mp3");
    EXPECT_FALSE(r.fromFirstSound);
    EXPECT_EQ(q.mark, 0);
  }
}

TEST_F(AutoMixerTest, PickNextSongIsFalseWhenNoEntryIsInTheLibrary) {
  queue.paths = {"gone.mp3", "lost.mp3"};
  EXPECT_FALSE(mixer.pickNextSong());
  EXPECT_EQ(queue.greyed.size(), 2u);
  queue.paths = {"gone.mp3", "c.mp3"};
  queue.greyed.clear();
  EXPECT_TRUE(mixer.pickNextSong());
  EXPECT_EQ(library.current, "c.mp3");
}

// A cut button cuts to its side with either mouse button; letting the right button go
// brings the fader back to the centre.
TEST_F(AutoMixerTest, CutButtons) {
  using Side = AutoMixer::Side;
  using Mouse = AutoMixer::Mouse;
  struct Row {
    Side side;
    Mouse button;
    int afterDown;
    int afterUp;
  };
  const Row rows[] = {
      {Side::Left, Mouse::Left, AutoMixer::kFaderMin, AutoMixer::kFaderMin},
      {Side::Right, Mouse::Left, AutoMixer::kFaderMax, AutoMixer::kFaderMax},
      {Side::Left, Mouse::Right, AutoMixer::kFaderMin, 0},
      {Side::Right, Mouse::Right, AutoMixer::kFaderMax, 0},
      {Side::Left, Mouse::Other, 1000, 1000},
  };
  for (const Row& row : rows) {
    mixer.setFader(1000);
    mixer.cutButtonDown(row.side, row.button);
    EXPECT_EQ(mixer.faderPosition(), row.afterDown);
    mixer.cutButtonUp(row.button);
    EXPECT_EQ(mixer.faderPosition(), row.afterUp);
  }
}

// A move by hand during a fade ends the fade where the fader was put; the deck that was
// fading out plays on.
TEST_F(AutoMixerTest, HandMoveEndsAFadeWhereTheFaderIsPut) {
  const auto byHand = [](AutoMixer& m, int way) {
    if (way == 0) m.moveFaderByHand(500);
    if (way == 1) m.cutLeft();
    if (way == 2) m.centre();
  };
  const int expected[] = {500, AutoMixer::kFaderMin, 0};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    const auto t = newRig();
    t->queue.paths = {"b.mp3"};
    play(t->left, "a.mp3");
    t->mixer.fadeButton();
    for (int i = 0; i < 3; ++i) t->mixer.fadeStep();
    ASSERT_TRUE(t->mixer.isFading());

    byHand(t->mixer, way);
    EXPECT_FALSE(t->mixer.isFading());
    EXPECT_TRUE(t->mixer.fadeButtonEnabled());
    EXPECT_EQ(t->mixer.faderPosition(), expected[way]);
    EXPECT_TRUE(t->left.playing);
    EXPECT_EQ(t->left.cues, 0);
  }
}

// The owner's clock follows the logic: it hears a change whenever the check or the fade
// may have started or stopped.
TEST_F(AutoMixerTest, ListenerHearsWhenTheClockMustStartOrStop) {
  std::vector<std::pair<bool, bool>> clocks;
  mixer.setListener([&](AutoMixer::Change change) {
    if (change == AutoMixer::Change::State) clocks.emplace_back(mixer.automaticPlayback(), mixer.isFading());
  });
  mixer.setAutomaticPlayback(true);
  ASSERT_FALSE(clocks.empty());
  EXPECT_EQ(clocks.back(), std::make_pair(true, false));
  queue.paths = {"b.mp3"};
  play(left, "a.mp3");
  left.near = true;
  mixer.autoCheck();
  EXPECT_EQ(clocks.back(), std::make_pair(true, true));
  runFade(mixer);
  EXPECT_EQ(clocks.back(), std::make_pair(true, false));
  mixer.setAutomaticPlayback(false);
  EXPECT_EQ(clocks.back(), std::make_pair(false, false));
}

TEST_F(AutoMixerTest, PlayStartReachesLoadedDecksAndIsKeptInRange) {
  struct Row {
    int set;
    int kept;
  };
  const Row rows[] = {{12, 12}, {-5, 0}, {250, 100}};
  left.loaded = true;
  for (const Row& row : rows) {
    mixer.setPlayStartSeconds(row.set);
    EXPECT_EQ(mixer.playStartSeconds(), row.kept);
    EXPECT_EQ(left.lead, row.kept);
    EXPECT_EQ(right.lead, -1);   // no song: it takes the value at its load
    mixer.setFadeTimeSeconds(row.set);
    EXPECT_EQ(mixer.fadeTimeSeconds(), row.kept);
  }
}

}  // namespace
