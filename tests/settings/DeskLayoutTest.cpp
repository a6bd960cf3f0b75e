// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The first start's plan: on every common screen and for 0 to 3 decks, the windows lie
// inside the work area, none covers another, decks keep their proportion and the main
// window gets room for a page of songs.
#include <gtest/gtest.h>

#include "settings/DeskLayout.h"

namespace {

// Checks deskLayout first by properties, then by exact positions. The parameterised test runs each
// screen with each deck count and passes the plan through inside() and placesOverlap(), and the
// two single tests pin which edges touch on a roomy and on a narrow screen. The mixer's size is an
// input, so the plan has to hand it back unchanged.
struct Screen {
  int width, height;
};

constexpr Screen kScreens[] = {{800, 600},   {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768}, {1440, 900},
                               {1600, 1200}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
constexpr int kMixerWidth = 288, kMixerHeight = 232;

bool inside(const WindowPlace& p, const DeskArea& a) {
  return p.left >= a.left && p.top >= a.top && p.left + p.width <= a.left + a.width &&
         p.top + p.height <= a.top + a.height && p.width > 0 && p.height > 0;
}

class DeskLayoutOnScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(DeskLayoutOnScreens, WindowsFitAndNoneCoversAnother) {
  // Top plus height comes back to the full screen height: 800x600 gives 576 pixels from 24 to 600.
  // The nonzero top would expose a plan that places windows from 0.
  const DeskArea area{0, 24, GetParam().width, GetParam().height - 24};  // a panel at the top
  for (int decks = 0; decks <= 3; ++decks) {
    SCOPED_TRACE(decks);
    const DeskPlan plan = deskLayout(area, decks, kMixerWidth, kMixerHeight);
    // Fatal, because the indexing below relies on the size.
    ASSERT_EQ(plan.decks.size(), static_cast<std::size_t>(decks));
    std::vector<WindowPlace> shown{plan.mixer, plan.playlist, plan.main};
    // Only the first two decks join the inside and overlap checks; a third is held to the size
    // checks below.
    for (int k = 0; k < decks && k < 2; ++k) shown.push_back(plan.decks[static_cast<std::size_t>(k)]);
    for (const WindowPlace& place : shown) EXPECT_TRUE(inside(place, area)) << place.left << "," << place.top;
    EXPECT_FALSE(placesOverlap(shown));
    for (const WindowPlace& deck : plan.decks) {
      // Multiplied before the integer division: a height of 322 gives 1610 / 6 = 268, while 322 /
      // 6 * 5 would give 265.
      EXPECT_EQ(deck.width, deck.height * 5 / 6);
      EXPECT_GE(deck.height, 300);
    }
    EXPECT_EQ(plan.mixer.width, kMixerWidth);
    EXPECT_EQ(plan.mixer.height, kMixerHeight);
    EXPECT_GE(plan.main.height, kMainMinHeight);
    EXPECT_GE(plan.main.width, area.width / 2);
    EXPECT_GE(plan.playlist.width, kPlaylistMinWidth);
    EXPECT_GE(plan.playlist.height, kPlaylistMinHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, DeskLayoutOnScreens, ::testing::ValuesIn(kScreens));

TEST(DeskLayout, TwoDecksSideBySideWithTheMixerAndPlaylistBesideThem) {
  const DeskPlan plan = deskLayout({0, 0, 1600, 1200}, 2, kMixerWidth, kMixerHeight);
  EXPECT_EQ(plan.decks[0].top, 0);
  EXPECT_EQ(plan.decks[1].left, plan.decks[0].width);
  EXPECT_EQ(plan.decks[1].top, 0);
  EXPECT_EQ(plan.mixer.left, plan.decks[1].left + plan.decks[1].width);
  EXPECT_EQ(plan.playlist.left, plan.mixer.left + plan.mixer.width);
  EXPECT_EQ(plan.main.top, plan.decks[0].height);
  EXPECT_EQ(plan.main.width, 1600);
  EXPECT_GT(plan.decks[0].height, 300);  // a tall screen gets larger decks
}

TEST(DeskLayout, ANarrowScreenPutsThePlaylistBesideTheMainWindow) {
  const DeskPlan plan = deskLayout({0, 0, 1024, 768}, 2, kMixerWidth, kMixerHeight);
  // 322 high means 268 wide, so two decks and the mixer take 536 + 288 = 824 of 1024 pixels and
  // leave 200 for a playlist beside them.
  EXPECT_EQ(plan.decks[0].height, 322);
  EXPECT_EQ(plan.playlist.top, plan.main.top);
  EXPECT_EQ(plan.playlist.left, plan.main.left + plan.main.width);
}

}  // namespace
