/*
 * Checks the navigation bar's rules as plain functions, with tables of inputs and expected results
 * and no window or view model. One group covers the segmented control: opacity, indicator, hit
 * testing, badges, and the mapping between a selection or sidebar progress and a page. The other
 * covers what the bar shows around it: its buttons, insets, background, compose slot and companion
 * title. Positions count from 1 for the first segment, and 0 stands for the left sidebar.
 */
#include "app/shell/navigation/navigation_rules.h"
#include "app/shell/main/sidebars_manager.h"

#include <gtest/gtest.h>

namespace zorb::shell::navigation {
namespace {

using appui::SidebarLayout;

TEST(NavigationSegmentsTest, OpacityFollowsTheSelection) {
  const struct {
    int position;
    double selection;
    // Opacity is 1 minus the distance between position and selection, but not below 0.5. Position
    // 2 at selection 1.75 is 0.25 away and gives 0.75; position 1 at 0 is a full step away and
    // stays at 0.5.
    double opacity;
  } cases[] = {{1, 1, 1}, {2, 1, 0.5}, {3, 1, 0.5}, {1, 1.5, 0.5}, {2, 1.5, 0.5}, {2, 1.75, 0.75},
               {1, 0, 0.5}, {1, 0.5, 0.5}, {3, 2.9, 0.9}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(segmentOpacity(c.position, c.selection), c.opacity) << c.position << " at " << c.selection;
}

TEST(NavigationSegmentsTest, IndicatorLiesUnderTheShownPosition) {
  const std::vector<ui::Rect> three{{2, 2, 40, 34}, {42, 2, 60, 34}, {102, 2, 100, 34}};  // centres 22, 72, 152
  const std::vector<ui::Rect> two{three[0], three[1]};
  const struct {
    const std::vector<ui::Rect>* segments;
    double position;
    // Between segments the centre is interpolated: 1.5 gives (22 + 72) / 2 = 47. Below 1 it stays
    // on the first segment. Past the end it moves on by the last gap, once: two segments at 3 give
    // 72 + 50 = 122, and three at 9 give 152 + 80 = 232, not six gaps.
    double centre;
  } cases[] = {{&three, 1, 22},  {&three, 1.5, 47}, {&three, 2, 72}, {&three, 3, 152}, {&three, 0, 22},
               {&three, 0.5, 22}, {&two, 3, 122},   {&three, 9, 232}};
  for (const auto& c : cases) {
    const Indicator indicator = indicatorPosition(*c.segments, c.position);
    EXPECT_DOUBLE_EQ(indicator.centerX, c.centre) << c.position;
    EXPECT_DOUBLE_EQ(indicator.height, 34) << c.position;
  }
  EXPECT_EQ(indicatorPosition({}, 2), (Indicator{0, 0})) << "before any segment reported its bounds";
}

TEST(NavigationSegmentsTest, SegmentUnderAFingerAndBadgeRules) {
  const ui::Rect ask{0, 0, 40, 30}, lumora{40, 0, 60, 30};
  // A frame owns its left edge but not its right one, so x = 39.9 is in the first segment and x =
  // 40, shared by both frames, goes to the second without a tie.
  EXPECT_EQ(segmentIndexAt(ask, lumora, std::nullopt, {39.9, 10}), 1);
  EXPECT_EQ(segmentIndexAt(ask, lumora, std::nullopt, {40, 10}), 2);
  EXPECT_EQ(segmentIndexAt(ask, lumora, std::nullopt, {120, 10}), std::nullopt);
  EXPECT_EQ(segmentIndexAt(ui::Rect{}, std::nullopt, std::nullopt, {0, 0}), std::nullopt) << "an empty frame holds nothing";

  EXPECT_TRUE(lumoraBadgeActive(false, false));
  EXPECT_FALSE(lumoraBadgeActive(true, false));
  EXPECT_FALSE(lumoraBadgeActive(false, true));
  // The count must reach the threshold: 4 of 5 is too few and 5 of 5 is enough. The last flag
  // overrules the count, so even 50 leaves the badge off.
  EXPECT_FALSE(companionsBadgeActive(4, 5, false));
  EXPECT_TRUE(companionsBadgeActive(5, 5, false));
  EXPECT_FALSE(companionsBadgeActive(50, 5, true));
}

TEST(PrimaryNavigationTest, WholeSelectionsAskForPagesAndProgressGivesThePosition) {
  EXPECT_EQ(pageForSelection(0), SidebarLayout::left);
  EXPECT_EQ(pageForSelection(1), SidebarLayout::none);
  EXPECT_EQ(pageForSelection(2), SidebarLayout::lumora);
  EXPECT_EQ(pageForSelection(3), SidebarLayout::companions);
  // The match is exact, with no rounding: 2.0001 yields no page, and neither do whole numbers
  // outside 0 to 3. A drag between pages therefore asks for nothing.
  for (double v : {1.5, -1.0, 4.0, 2.0001}) EXPECT_FALSE(pageForSelection(v)) << v;

  const struct {
    // Left progress is subtracted from 1 and right progress is added to it: 0.3 on the left gives
    // 0.7, 0.5 on the right gives 1.5. When both are nonzero the left one wins, so 0.3 with 0.8 is
    // still 0.7.
    double l, r, position;
  } cases[] = {{1, 0, 0}, {0.3, 0, 0.7}, {0, 0, 1}, {0, 0.5, 1.5}, {0, 1, 2}, {0, 2, 3}, {0.3, 0.8, 0.7}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(shownPosition(c.l, c.r), c.position) << c.l << ", " << c.r;
}

TEST(NavigationBarRowTest, ButtonsAndAppearanceByPageAndSignIn) {
  const struct {
    SidebarLayout page;
    bool signedIn;
    // Signed out, the two buttons are the same on the pages listed here. The last field still
    // follows the page, being true on lumora with or without a sign-in.
    BarRow row;
  } cases[] = {
      {SidebarLayout::none, true, {BarButton::sidebar, BarButton::compose, false}},
      {SidebarLayout::left, true, {BarButton::sidebar, BarButton::none, false}},
      {SidebarLayout::lumora, true, {BarButton::sidebar, BarButton::canvas, true}},
      {SidebarLayout::companions, true, {BarButton::sidebar, BarButton::companion, true}},
      {SidebarLayout::none, false, {BarButton::newConversation, BarButton::signIn, false}},
      {SidebarLayout::left, false, {BarButton::newConversation, BarButton::signIn, false}},
      {SidebarLayout::lumora, false, {BarButton::newConversation, BarButton::signIn, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(barRow(c.page, c.signedIn), c.row) << layoutName(c.page) << " " << c.signedIn;

  EXPECT_EQ(primarySideInset(60, std::nullopt), 34);
  // The same first value of 20 gives 46 with a second value present and 0 without one. Absent
  // values are accepted and give 0.
  EXPECT_EQ(primarySideInset(20, 80), 46);
  EXPECT_EQ(primarySideInset(20, std::nullopt), 0);
  EXPECT_EQ(primarySideInset(std::nullopt, std::nullopt), 0);
}

TEST(NavigationBarBackgroundTest, BackgroundsByPage) {
  const struct {
    SidebarLayout page;
    bool camera, blur, grid, companion, voice;
    // On the none page the camera clears all three fields, and blur decides the second alone. On
    // companions the third field needs the grid, or a companion with voice off; the last row shows
    // that the grid wins even while voice is on.
    BarBackground expected;
  } cases[] = {
      {SidebarLayout::none, false, true, false, false, false, {true, true, false}},
      {SidebarLayout::none, false, false, false, false, false, {true, false, false}},
      {SidebarLayout::none, true, true, false, false, false, {false, false, false}},
      {SidebarLayout::left, false, true, false, false, false, {true, true, false}},
      {SidebarLayout::lumora, false, true, false, false, false, {false, false, true}},
      {SidebarLayout::companions, false, true, false, false, false, {false, false, false}},
      {SidebarLayout::companions, false, true, false, true, false, {false, false, true}},
      {SidebarLayout::companions, false, true, false, true, true, {false, false, false}},
      {SidebarLayout::companions, false, true, true, false, true, {false, false, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(barBackground(c.page, c.camera, c.blur, c.grid, c.companion, c.voice), c.expected)
        << layoutName(c.page) << " camera " << c.camera << " grid " << c.grid << " companion " << c.companion;
  }
}

}  // namespace
}  // namespace zorb::shell::navigation

namespace zorb::shell::navigation {
namespace {

TEST(NavigationComposeSlotTest, TheSlotShowsOneButtonByConversationAndVoice) {
  const struct {
    bool companion, gate, empty, voice;
    // Companion and gate together decide first, whatever the other two say. Otherwise an empty
    // conversation without voice gets the temporary-chat button, and the remaining cases get a new
    // conversation.
    BarButton shown;
  } cases[] = {
      {true, true, true, false, BarButton::closeConversation},
      {true, false, true, false, BarButton::temporaryChat},  // the gate off: as any conversation
      {false, false, true, false, BarButton::temporaryChat},
      {false, false, true, true, BarButton::newConversation},  // voice mode shown
      {false, false, false, false, BarButton::newConversation},
      {true, true, false, true, BarButton::closeConversation},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(composeSlotButton(c.companion, c.gate, c.empty, c.voice), c.shown)
        << c.companion << c.gate << c.empty << c.voice;
  }
}

TEST(NavigationCompanionTitleTest, TitlesByPageGridSelectionAndStoredCompanion) {
  using Characters = std::vector<std::pair<std::string, std::string>>;
  const struct {
    // The first flag, the grid, beats the rest. With the second flag set the selected name is
    // used. Otherwise the stored id is looked up in the character list, whose name replaces the
    // stored one (Mirel Renamed over Mira). An id not in the list falls back to the page title,
    // while having no list at all keeps the stored name.
    CompanionTitleInputs in;
    const char* title;
  } cases[] = {
      {{true, true, "Mirel", "mirel", "Mirel", Characters{}}, "Companions"},
      {{false, true, "Mirel", std::nullopt, std::nullopt, std::nullopt}, "Mirel"},
      {{false, false, std::nullopt, std::nullopt, std::nullopt, Characters{{"mirel", "Mirel"}}}, "Companions"},
      {{false, false, std::nullopt, "mirel", "Mira", Characters{{"mirel", "Mirel Renamed"}}}, "Mirel Renamed"},
      {{false, false, std::nullopt, "gone", "Gone", Characters{{"mirel", "Mirel"}}}, "Companions"},
      {{false, false, std::nullopt, "mirel", "Mira", std::nullopt}, "Mira"},
  };
  for (const auto& c : cases) EXPECT_EQ(companionTitle(c.in), c.title);
}

}  // namespace
}  // namespace zorb::shell::navigation
