#include "app/shell/main/pager_progress.h"

#include <gtest/gtest.h>

namespace zorb::shell {
namespace {

using appui::HorizontalPagerDetentID;
using Position = appui::HorizontalPagerIntermediateDetentID;
using Between = appui::HorizontalPagerIntermediateDetentID::IntermediateDetentID;

appui::HorizontalPagerResolvedDetents signedIn() {
  return appui::resolveDetents(appui::mainPagerDetents(true), {{0, 0, 400, 844}, {}});
}

appui::HorizontalPagerResolvedDetents anonymous() {
  return appui::resolveDetents({appui::HorizontalPagerDetent{HorizontalPagerDetentID::mainChat,
                                                             appui::HorizontalPagerDetent::WidthProvider::dynamic(
                                                                 [](const auto& c) { return c.bounds.width(); })}},
                               {{0, 0, 400, 844}, {}});
}

TEST(PagerProgressTest, PositionsGiveSidebarAndRightProgress) {
  const auto four = signedIn();  // sidebar 280, then three pages of 400
  ASSERT_EQ(firstPageWidth(four), 280);
  const struct {
    const char* name;
    appui::HorizontalPagerResolvedDetents pages;
    Position position;
    PagerProgress expected;
  } cases[] = {
      {"halfway from the chat to the sidebar", four, {Between{HorizontalPagerDetentID::leftSidebar, HorizontalPagerDetentID::mainChat, 0.5, 280}}, {0.5, 0}},
      {"halfway from the chat to Lumora", four, {Between{HorizontalPagerDetentID::mainChat, HorizontalPagerDetentID::lumora, 0.5, 400}}, {0, 0.5}},
      {"halfway from Lumora to companions", four, {Between{HorizontalPagerDetentID::lumora, HorizontalPagerDetentID::companions, 0.5, 400}}, {0, 1.5}},
      {"pulled beyond the sidebar", four, {Position::TooFarLeft{56}}, {1.2, 0}},
      {"pulled beyond the companions", four, {Position::TooFarRight{100}}, {0, 2.25}},
      {"anonymous pulled left", anonymous(), {Position::TooFarLeft{80}}, {0.2, 0}},
      {"anonymous pulled right", anonymous(), {Position::TooFarRight{200}}, {0, 1.5}},
      {"no pages", {}, {Position::TooFarLeft{50}}, {0, 0}},
  };
  for (const auto& c : cases) {
    const auto p = pagerProgress(c.pages, c.position);
    EXPECT_DOUBLE_EQ(p.sidebar, c.expected.sidebar) << c.name;
    EXPECT_DOUBLE_EQ(p.right, c.expected.right) << c.name;
  }
}

TEST(PagerProgressTest, EachPageRestsAtItsOwnRightProgress) {
  const struct {
    HorizontalPagerDetentID page;
    double right;
  } cases[] = {{HorizontalPagerDetentID::leftSidebar, 0},
               {HorizontalPagerDetentID::mainChat, 0},
               {HorizontalPagerDetentID::lumora, 1},
               {HorizontalPagerDetentID::companions, 2}};
  for (const auto& c : cases) EXPECT_EQ(restingRightProgress(c.page), c.right) << appui::caseName(c.page);
}

TEST(PagerProgressTest, ContainersSlideAndDimWithTheSidebar) {
  const struct {
    double p;
    ContainerLook expected;
  } cases[] = {
      {0, {-280, 0, 1}},
      {0.5, {-140, 105, 0.875}},
      {1, {0, 210, 0.75}},
      {1.2, {56, 252, 0.7}},
  };
  for (const auto& c : cases) {
    const auto look = containerLook(c.p, 280);
    EXPECT_DOUBLE_EQ(look.sidebarTranslationX, c.expected.sidebarTranslationX) << c.p;
    EXPECT_DOUBLE_EQ(look.contentTranslationX, c.expected.contentTranslationX) << c.p;
    EXPECT_DOUBLE_EQ(look.contentAlpha, c.expected.contentAlpha) << c.p;
  }
}

}  // namespace
}  // namespace zorb::shell
