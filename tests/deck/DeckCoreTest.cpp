// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The deck's rules without a window: pitch display, scroll codes and volumes, the layout
// table, and the controller's cue points, closing and pitch bend over a stand-in engine.
#include <gtest/gtest.h>

#include "FakePlayback.h"
#include "FakeSongs.h"
#include "deck/DeckController.h"
#include "deck/DeckLayout.h"
#include "deck/PitchText.h"
#include "deck/ScrollCodes.h"

namespace {

// Checks the deck in two layers. The functions for pitch text, scroll codes, volumes and layout
// are run against expected values, mostly in tables. The controller tests build a Deck, which
// joins a DeckController to a fake engine, fake songs and a timer; calls such as onPlay or
// onPosition go in on one side, and the checks read the controller's state and what reached the
// fake on the other. The usual timer has a period of one hour, so the tests call onTimerPeriod and
// bendTick themselves to let time pass.
TEST(PitchText, ShowsPercentWithThreeDigitsAndAlwaysAPoint) {
  const std::pair<int, const char*> rows[] = {{0, "0.0"},    {15, "1.5"},  {-3, "-0.3"}, {123, "12.3"},
                                              {200, "20.0"}, {-200, "-20.0"}, {-1, "-0.1"}, {1, "0.1"}};
  for (const auto& [pitch, text] : rows) EXPECT_EQ(pitchText(pitch), text) << pitch;
}

TEST(ScrollCodes, EveryCodeOnTheVolumeBar) {
  using enum ScrollCode;
  struct Row { ScrollCode code; int barPosition, thumbPosition, bar, value; bool known; };
  // A line moves the bar by 10 and a page by 100, held within 0 to 3000: LineUp from 5 gives 0 and
  // PageDown from 2950 gives 3000. ThumbTrack reports the thumb's 1234 as the value but leaves the
  // bar at 500, while ThumbPosition moves both. A code that is not known gives no result at all.
  const Row rows[] = {
      {LineUp, 500, 0, 490, 490, true},         {LineDown, 500, 0, 510, 510, true},
      {PageUp, 500, 0, 400, 400, true},         {PageDown, 500, 0, 600, 600, true},
      {ThumbPosition, 500, 1234, 1234, 1234, true}, {ThumbTrack, 500, 1234, 500, 1234, true},
      {Top, 500, 0, 0, 0, true},                {Bottom, 500, 0, 3000, 3000, true},
      {LineUp, 5, 0, 0, 0, true},               {PageDown, 2950, 0, 3000, 3000, true},
      {EndScroll, 500, 0, 0, 0, false},         {static_cast<ScrollCode>(42), 500, 0, 0, 0, false},
  };
  for (const Row& r : rows) {
    const int code = static_cast<int>(r.code);
    const auto out = applyScrollCode(r.code, r.barPosition, r.thumbPosition, kVolumeSteps);
    ASSERT_EQ(out.has_value(), r.known) << code;
    if (!out) continue;
    EXPECT_EQ(out->barPosition, r.bar) << code;
    EXPECT_EQ(out->value, r.value) << code;
  }
}

TEST(ScrollCodes, VolumeIsSilentBeyond2900) {
  EXPECT_EQ(volumeForBar(0), 0);
  // Up to here the volume is the bar's value negated; the next line step, 2910, jumps straight to
  // -10000, which is silence.
  EXPECT_EQ(volumeForBar(2900), -2900);
  EXPECT_EQ(volumeForBar(2910), -10000);
  EXPECT_EQ(volumeForBar(3000), -10000);
}

// The standard layout, pixel by pixel, in the order of the controls.
const PixelRect kStandard[kDeckControlCount] = {
    {4, 4, 65, 25},    {144, 4, 30, 30},  {176, 4, 30, 30},  {214, 4, 25, 150}, {4, 36, 160, 60},
    {8, 40, 44, 20},   {57, 40, 67, 13},  {125, 40, 36, 13}, {8, 64, 155, 30},  {4, 96, 160, 16},
    {169, 71, 40, 20}, {4, 135, 50, 20},  {120, 114, 40, 40}, {168, 114, 40, 40}, {0, 160, 250, 2},
    {4, 168, 25, 88},  {36, 168, 25, 25}, {36, 193, 25, 62},  {65, 168, 173, 37}, {68, 212, 166, 17},
    {2, 260, 34, 13},  {36, 260, 60, 13}, {70, 171, 166, 13}, {70, 188, 166, 13}, {60, 135, 50, 20},
    {70, 116, 45, 13}, {169, 44, 40, 20}, {4, 116, 65, 13},
};

TEST(DeckLayout, StandardSizeGivesThePixelTableAndDoubleSizeDoublesIt) {
  for (std::size_t i = 0; i < kDeckControlCount; ++i) {
    const auto control = static_cast<DeckControl>(i);
    EXPECT_EQ(deckControlRect(control, 250, 300), kStandard[i]) << i;
    // One pixel of tolerance below leaves room for rounding when a rectangle is scaled.
    const PixelRect big = deckControlRect(control, 500, 600);
    const PixelRect& s = kStandard[i];
    EXPECT_NEAR(big.left, 2 * s.left, 1) << i;
    EXPECT_NEAR(big.top, 2 * s.top, 1) << i;
    EXPECT_NEAR(big.width, 2 * s.width, 1) << i;
    // The separator is held to doubling in place and width, but not in its height of 2 pixels.
    if (control != DeckControl::Separator) {
      EXPECT_NEAR(big.height, 2 * s.height, 1) << i;
    }
  }
}

TEST(DeckLayout, FontHeightsAndProportions) {
  EXPECT_EQ(deckFontPixels(DeckFont::Time, 300), 25);
  EXPECT_EQ(deckFontPixels(DeckFont::Load, 300), 12);
  EXPECT_EQ(deckFontPixels(DeckFont::Bend, 300), 16);
  EXPECT_EQ(deckFontPixels(DeckFont::ZeroStatus, 300), 11);
  EXPECT_EQ(deckFontPixels(DeckFont::Cue, 300), 13);
  EXPECT_NEAR(deckFontPixels(DeckFont::Time, 600), 50, 1);
  EXPECT_EQ(proportionalWidth(300), 250);
  // The width keeps the 250 to 300 proportion of the standard size: 480 * 250 / 300 = 400.
  EXPECT_EQ(proportionalWidth(480), 400);
}

// A timer whose thread can never be made.
class RefusingTimer : public DeckTimer {
 public:
  // Lets a test reach the path where the deck asks for its timer and gets none.
  bool start(Period) override { return false; }
};

// A timer that never runs on its own: the test runs its periods.
std::unique_ptr<DeckTimer> handTimer() { return std::make_unique<DeckTimer>(std::chrono::hours(1)); }

// A controller with everything it needs. The order of the members matters: fakePtr is set before
// the controller takes ownership of the same object, and songs is declared first so that it
// outlives the controller holding its address. fakePtr owns nothing and is valid as long as the
// controller keeps its engine. The records are filled in after the controller is built; each is a
// path and a cue point.
struct Deck {
  explicit Deck(std::unique_ptr<DeckTimer> timer = handTimer())
      : fakePtr(new FakePlayback), controller(std::unique_ptr<DeckPlayback>(fakePtr), &songs, std::move(timer)) {
    songs.records = {{"/music/a.mp3", 0}, {"/music/b.mp3", 250}};
  }
  FakeSongs songs;
  FakePlayback* fakePtr;
  FakePlayback& fake() { return *fakePtr; }
  DeckController controller;
};

TEST(DeckController, PlayWithoutATimerWhileSeekingOnlyStopsTheCueLoop) {
  Deck deck(std::make_unique<RefusingTimer>());
  ASSERT_EQ(deck.controller.loadSong(), DeckController::LoadOutcome::Loaded);
  // Moving the position bar of a loaded song is what brings the deck into Seeking, the state this
  // test plays from.
  deck.controller.onPosition(ScrollCode::LineDown, 0);
  ASSERT_EQ(deck.controller.state(), DeckState::Seeking);
  deck.controller.onPlay();
  EXPECT_EQ(deck.controller.state(), DeckState::Seeking);
  EXPECT_FALSE(deck.fake().cueLoop);
  EXPECT_FALSE(deck.fake().playing);
  deck.controller.onCue();  // from a paused-like state the deck still cues
  EXPECT_EQ(deck.controller.state(), DeckState::Cued);
}

// Key lock reaches the engine at once, without a song, while playing and across loads;
// the pitch display still shows the tempo change.
TEST(DeckController, KeyLockReachesTheEngineAndStaysAcrossLoads) {
  Deck deck;
  EXPECT_FALSE(deck.controller.keyLock());
  deck.controller.toggleKeyLock();
  EXPECT_TRUE(deck.fake().keyLock);
  ASSERT_EQ(deck.controller.loadSong(), DeckController::LoadOutcome::Loaded);
  deck.controller.onPlay();
  deck.controller.onPitch(ScrollCode::PageDown, 0);
  // Makes sure the bar really moved the pitch; otherwise the next check would only compare two
  // displays of zero.
  EXPECT_NE(deck.fake().pitch, 0);
  EXPECT_EQ(deck.controller.pitchDisplay(), pitchText(deck.fake().pitch));
  EXPECT_TRUE(deck.fake().keyLock);
  deck.controller.toggleKeyLock();
  EXPECT_FALSE(deck.fake().keyLock);
  EXPECT_FALSE(deck.controller.keyLock());
}

// A load asks for the song's levels once it has loaded the song and before its first seek,
// so the gain is in place before any sample sounds; a dropped file is asked for by its path.
TEST(DeckController, ALoadTakesTheSongsLevelsBeforeItsFirstSeek) {
  Deck deck;
  std::vector<std::string> asked;
  deck.controller.setLevelSource([&](const std::string& path) {
    asked.push_back(path);
    EXPECT_EQ(deck.fake().loadedPath, path);   // loaded already
    EXPECT_TRUE(deck.fake().seeks.empty());    // not yet sought
    SongLevels levels;
    // Two different gains, so the checks below can tell which song's levels are in place after
    // each load.
    levels.gainHundredthsDb = path == "/music/a.mp3" ? 340 : -1250;
    levels.gainKnown = true;
    return levels;
  });
  ASSERT_EQ(deck.controller.loadSong(), DeckController::LoadOutcome::Loaded);
  EXPECT_EQ(deck.fake().songLevels().gainHundredthsDb, 340);
  EXPECT_EQ(deck.controller.songLevels().gainHundredthsDb, 340);
  // The level source expects an empty list of seeks on each load, so those of the first load have
  // to go before the second.
  deck.fake().seeks.clear();
  ASSERT_EQ(deck.controller.loadDroppedFile("/music/drop.MP3"), DeckController::LoadOutcome::Loaded);
  EXPECT_EQ(deck.controller.songLevels().gainHundredthsDb, -1250);
  EXPECT_EQ(asked, (std::vector<std::string>{"/music/a.mp3", "/music/drop.MP3"}));
}

TEST(DeckController, CuePointGoesIntoTheRecordWithTheSongsPathAfterRenumbering) {
  Deck deck;
  deck.songs.current = 1;  // b.mp3
  ASSERT_EQ(deck.controller.loadSong(), DeckController::LoadOutcome::Loaded);
  // A scan adds a song before it: b.mp3 is now record 2 and record 1 is another song.
  deck.songs.records.insert(deck.songs.records.begin() + 1, {"/music/aa.mp3", 0});
  // The records are now a, aa, b, while the deck loaded b as number 1. Cueing at 420 must find b
  // by its path, at number 2; the old number would put the cue point into aa.
  deck.controller.onPosition(ScrollCode::ThumbPosition, 420);
  deck.controller.onCue();
  EXPECT_EQ(deck.songs.records[2].cue, 420);
  EXPECT_EQ(deck.songs.records[1].cue, 0);
  EXPECT_EQ(deck.controller.song().cuePosition, 420);
}

TEST(DeckController, CuePointOnADroppedFileChangesNoRecord) {
  Deck deck;
  ASSERT_EQ(deck.controller.loadDroppedFile("/music/drop.MP3"), DeckController::LoadOutcome::Loaded);
  // The title of a dropped file is cut from its path and keeps the last slash.
  EXPECT_EQ(deck.controller.view().title1, "/drop.MP3");
  deck.controller.onPosition(ScrollCode::ThumbPosition, 300);
  deck.controller.onCue();
  EXPECT_EQ(deck.controller.song().cuePosition, 300);
  EXPECT_EQ(deck.songs.records[0].cue, 0);
  EXPECT_EQ(deck.songs.records[1].cue, 250);
  EXPECT_EQ(deck.controller.loadDroppedFile("/music/notes.txt"), DeckController::LoadOutcome::Ignored);
}

TEST(DeckController, ClosingWhileSeekingSilencesAndReleasesClosingWhilePlayingIsRefused) {
  Deck deck;
  deck.controller.loadSong();
  deck.controller.onPlay();
  EXPECT_FALSE(deck.controller.requestClose());
  EXPECT_TRUE(deck.fake().playing);
  // Moving the position while playing turns playing into seeking, with the cue loop sounding. From
  // there a close is accepted, and it has to stop the loop and unload the song.
  deck.controller.onPosition(ScrollCode::PageDown, 0);
  ASSERT_TRUE(deck.fake().cueLoop);
  EXPECT_TRUE(deck.controller.requestClose());
  EXPECT_FALSE(deck.fake().cueLoop);
  EXPECT_FALSE(deck.fake().playing);
  EXPECT_FALSE(deck.fake().loaded());
}

TEST(DeckController, SongEndOnAPeriodShowsEndedAtTheCuePointWithNoTimerLeft) {
  Deck deck;
  deck.songs.current = 1;  // cue point 250
  deck.controller.setCueLoad(true);
  deck.controller.loadSong();
  deck.controller.onPlay();
  ASSERT_TRUE(deck.controller.timerRunning());
  // A first period without an end keeps the deck playing, so the change after the next one is due
  // to the end alone.
  deck.controller.onTimerPeriod();
  EXPECT_EQ(deck.controller.state(), DeckState::Playing);
  deck.fake().endAtNextStep = true;
  deck.controller.onTimerPeriod();
  const auto view = deck.controller.view();
  EXPECT_EQ(view.state, DeckState::Ended);
  // The ended deck stands at b.mp3's cue point of 250, not where the song ran out.
  EXPECT_EQ(view.position, 250);
  EXPECT_FALSE(view.playDown);
  EXPECT_TRUE(view.cueDown);
  EXPECT_FALSE(deck.controller.timerRunning());
  EXPECT_FALSE(deck.fake().playing);
  EXPECT_EQ(deck.fake().blocksPastEnd(), 0);
}

TEST(DeckController, BendMovesOnePercentPerPeriodUpToThirtyAndReturns) {
  Deck deck;
  deck.controller.loadSong();
  deck.controller.startBend(+1);
  // Each tick adds 10, one percent in tenths: 20 ticks give 200.
  for (int i = 0; i < 20; ++i) deck.controller.bendTick();
  EXPECT_EQ(deck.fake().pitch, 200);
  // 15 more ticks would make 350; the bend stops at 300.
  for (int i = 0; i < 15; ++i) deck.controller.bendTick();
  EXPECT_EQ(deck.fake().pitch, 300);
  deck.controller.stopBend();
  EXPECT_EQ(deck.fake().pitch, 0);
  deck.controller.onPitch(ScrollCode::ThumbPosition, 250);  // bar at +5 %
  deck.controller.startBend(-1);
  for (int i = 0; i < 30; ++i) deck.controller.bendTick();
  // 30 ticks downwards take 300 off the 50 set by the bar, which gives -250. The bar itself stays
  // at 250, so stopBend can return to 50.
  EXPECT_EQ(deck.fake().pitch, 50 - 300);
  EXPECT_EQ(deck.controller.pitchBar(), 250);
  deck.controller.stopBend();
  EXPECT_EQ(deck.fake().pitch, 50);
}

TEST(DeckController, PrelistenBarStaysWhileTheLedIsOff) {
  Deck deck;
  deck.controller.loadSong();
  // With prelisten off the move to 1000 is dropped, not remembered: switching on below gives
  // volume 0, that of a bar still at 0. Only the second move reaches the engine, as -1000.
  deck.controller.onPrelistenVolume(ScrollCode::ThumbPosition, 1000);
  EXPECT_EQ(deck.controller.prelistenBar(), 0);
  EXPECT_EQ(deck.fake().prelistenVolume, -10000);
  deck.controller.togglePrelisten();
  EXPECT_EQ(deck.fake().prelistenVolume, 0);
  deck.controller.onPrelistenVolume(ScrollCode::ThumbPosition, 1000);
  EXPECT_EQ(deck.fake().prelistenVolume, -1000);
  deck.controller.togglePrelisten();
  EXPECT_EQ(deck.fake().prelistenVolume, -10000);
}

TEST(DeckController, NothingActsBeforeTheFirstLoad) {
  Deck deck;
  deck.controller.onPlay();
  deck.controller.onCue();
  deck.controller.onPosition(ScrollCode::LineDown, 0);
  deck.controller.onMainVolume(ScrollCode::ThumbPosition, 100);
  deck.controller.toggleTimeMode();
  EXPECT_EQ(deck.controller.state(), DeckState::NoSong);
  EXPECT_EQ(deck.controller.view().time, "No Song");
  // Neither the volume of 100 nor the change of time mode asked for above was kept for later.
  EXPECT_EQ(deck.controller.mainBar(), 0);
  EXPECT_TRUE(deck.controller.showElapsed());
}

}  // namespace
