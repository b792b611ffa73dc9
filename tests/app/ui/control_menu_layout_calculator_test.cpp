/*
 * Checks, with worked numbers for one phone-sized screen, where a control menu lands beside its
 * source, and how the source looks while the menu shows. Most layout cases go through layoutFor,
 * which fixes the screen and insets so that a case varies just menu, preference, source and
 * keyboard. The expected path is: shrink the screen to an available area, find the edges whose
 * placement fits in it, choose by preference or by thirds, and fall back to a compromised layout
 * when none fits. The calculator is called through static functions, so the cases share no state
 * beyond the constants.
 */
#include "app/ui/control_menu_layout_calculator.h"

#include <gtest/gtest.h>

#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {
namespace {

using Edge = ControlMenuLayoutCalculator::PresentationEdge;
using Pref = ControlMenu::EdgePreference;
using ui::EdgeInsets;
using ui::Rect;
using ui::Size;

const Rect kScreen{0, 0, 390, 844};
// The available area also loses 12 points on each side: its top is 47 + 12 = 59, its height 844 -
// 34 - 12 - 59 = 739 and its width 390 - 24 = 366.
const EdgeInsets kInsets{47, 0, 34, 0};

ControlMenu::Layout layoutFor(Size menu, Pref pref, Rect source, double keyboard = 0) {
  return ControlMenuLayoutCalculator::calculateLayout(menu, pref, source, keyboard, kScreen, kInsets);
}

TEST(ControlMenuLayoutCalculatorTest, PhoneExamplePlacesMenuAboveAndTrailingAligned) {
  EXPECT_EQ(ControlMenuLayoutCalculator::availableRect(kScreen, kInsets, 0), (Rect{12, 59, 366, 739}));

  // Trailing alignment gives x = 300 + 44 - 250 = 94, and sitting above gives y = 700 - 200 = 500.
  // A leading or centred menu would end at 550 or 447, beyond the right limit of 378, and one
  // below would end at 944, beyond 798.
  auto layout = layoutFor({250, 200}, Pref::automatic, {300, 700, 44, 44});
  EXPECT_EQ(layout.rect, (Rect{94, 500, 250, 200}));
  // The anchor is the source's centre as a fraction of the menu's width: (322 - 94) / 250 = 0.912.
  // Its y is 1 because the menu's bottom edge touches the source.
  EXPECT_NEAR(layout.anchor.x, 0.912, 1e-9);
  EXPECT_EQ(layout.anchor.y, 1);
  EXPECT_FALSE(layout.isCompromised);
  EXPECT_EQ(ControlMenuLayoutCalculator::fittingEdges({250, 200}, {300, 700, 44, 44},
                                                      {12, 59, 366, 739}),
            std::vector<Edge>{Edge::topTrailing});
}

TEST(ControlMenuLayoutCalculatorTest, PreferenceChoosesAmongFittingEdges) {
  // Source near the bottom of the middle third: only the three top edges fit.
  const Rect source{150, 700, 90, 44};
  // The source spans x 150 to 240 with its centre at 195, so a 100-point menu starts at 150
  // leading, 195 - 50 = 145 centred and 240 - 100 = 140 trailing.
  static const struct {
    Pref pref;
    Rect expected;
  } cases[] = {
      {Pref::automatic, {145, 500, 100, 200}},       // topCenter for the middle third
      {Pref::topTrailing, {140, 500, 100, 200}},
      {Pref::bottomCenter, {150, 500, 100, 200}},    // not fitting: first fitting, topLeading
      {Pref::bottomTrailing, {150, 500, 100, 200}},
  };
  for (const auto& c : cases) {
    auto layout = layoutFor({100, 200}, c.pref, source);
    EXPECT_EQ(layout.rect, c.expected) << static_cast<int>(c.pref);
    EXPECT_FALSE(layout.isCompromised);
  }
}

// The thirds are those of the whole 390-point screen, at 130 and 260. Measured on the available
// area the first bound would be 12 + 122 = 134, and the 130 row would fail.
TEST(ControlMenuLayoutCalculatorTest, AutomaticThirdsIncludeTheirBoundsInTheMiddle) {
  // A 100x100 menu fits on all six edges around a 44-point source at y 400.
  static const struct {
    double midX;
    Edge expected;
  } cases[] = {
      {129.9, Edge::topTrailing},  // left third: trailing-aligned edges
      {130, Edge::topCenter},      // exactly one third is the middle
      {260, Edge::topCenter},      // exactly two thirds is the middle
      {260.1, Edge::topLeading},   // right third: leading-aligned edges
  };
  for (const auto& c : cases) {
    // Half the 44-point width is taken off so that the source's centre falls on midX.
    Rect source{c.midX - 22, 400, 44, 44};
    auto layout = layoutFor({100, 100}, Pref::automatic, source);
    EXPECT_EQ(layout.rect.origin, ControlMenuLayoutCalculator::menuOrigin(c.expected, {100, 100}, source))
        << c.midX;
  }
}

TEST(ControlMenuLayoutCalculatorTest, KeyboardRemovesBottomPlacementsThatReachUnderIt) {
  const Rect source{150, 400, 90, 44};
  // The keyboard height comes off on top of the bottom inset, which leaves the area ending at 462.
  EXPECT_EQ(ControlMenuLayoutCalculator::availableRect(kScreen, kInsets, 336).maxY(), 844 - 34 - 336 - 12);

  auto noKeyboard = layoutFor({100, 300}, Pref::bottomLeading, source);
  EXPECT_EQ(noKeyboard.rect, (Rect{150, 444, 100, 300}));
  EXPECT_EQ(noKeyboard.anchor.y, 0);

  // Below the source the menu would span 444 to 744, which passes the 798 limit but not 462. It
  // moves above, to 400 - 300 = 100, and keeps its leading alignment.
  auto withKeyboard = layoutFor({100, 300}, Pref::bottomLeading, source, 336);
  EXPECT_EQ(withKeyboard.rect, (Rect{150, 100, 100, 300}));
  EXPECT_EQ(withKeyboard.anchor.y, 1);
  EXPECT_FALSE(withKeyboard.isCompromised);
}

TEST(ControlMenuLayoutCalculatorTest, TallMenuIsCompromisedAndCutToTheAvailableHeight) {
  // 341 points show above the source and 354 below: the bottom wins.
  auto layout = layoutFor({200, 900}, Pref::topCenter, {150, 400, 90, 44});
  EXPECT_TRUE(layout.isCompromised);
  EXPECT_EQ(layout.rect, (Rect{150, 444, 200, 739}));  // reaches past the available area
  EXPECT_EQ(layout.anchor.y, 0);
}

TEST(ControlMenuLayoutCalculatorTest, UnknownSourceFrameGivesCompromisedCornerPlacement) {
  // The part of the menu inside the available area decides here: bottomLeading shows x 12 to 250
  // and y 59 to 200, while the placements above the source lie wholly off the screen.
  auto large = layoutFor({250, 200}, Pref::automatic, Rect::zero());
  EXPECT_TRUE(large.isCompromised);
  EXPECT_EQ(large.rect, (Rect{0, 0, 250, 200}));  // bottomLeading at the screen's corner

  // A 10-point menu at the corner ends before the 12-point margin, so no edge shows more than
  // another.
  auto small = layoutFor({10, 10}, Pref::automatic, Rect::zero());
  EXPECT_TRUE(small.isCompromised);
  EXPECT_EQ(small.rect, (Rect{0, -10, 10, 10}));  // nothing visible anywhere: topLeading
}

TEST(ControlMenuLayoutCalculatorTest, AnchorIsClampedAndCentredForEmptyMenus) {
  // With zero width the fraction has no divisor, so the anchor falls back to the centre on both
  // axes.
  EXPECT_EQ(ControlMenuLayoutCalculator::anchorPoint(Edge::bottomLeading, {0, 50}, {0, 0, 40, 40}),
            ui::UnitPoint::center());
  // A source wider than the menu: its centre lies beyond the menu's trailing edge.
  EXPECT_EQ(ControlMenuLayoutCalculator::anchorPoint(Edge::topLeading, {50, 50}, {0, 100, 200, 40}),
            (ui::UnitPoint{1, 1}));
}

TEST(ControlMenuLayoutCalculatorTest, WindowFormMeasuresInTheAvailableSize) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, kInsets, clock);
  // Filled in by the measuring callback, to show which size the window form offers the menu before
  // it is placed.
  Size proposed;
  auto layout = ControlMenuLayoutCalculator::calculateLayout(
      [&](Size fit) {
        proposed = fit;
        return Size{250, 200};
      },
      Pref::automatic, {300, 700, 44, 44}, 0, *window);
  EXPECT_EQ(proposed, (Size{366, 739}));
  EXPECT_EQ(layout.rect, (Rect{94, 500, 250, 200}));
}

TEST(ControlMenuTest, SourceAppearanceFollowsTheAnchorAnimation) {
  using A = ControlMenu::AnchorAnimation;
  using S = ControlMenu::SourceAppearance;
  // The argument of scaleAndFade counts while the menu is closed, and the presented look is fixed
  // at 2, 15, 0. A custom animation is the reverse: its values apply while presented and the
  // default look otherwise.
  static const struct {
    A animation;
    bool presented;
    S expected;
  } cases[] = {
      {A::none(), true, S{}},
      {A::scaleAndFade(0.9), false, S{0.9, 0, 1, {}}},
      {A::scaleAndFade(0.9), true, S{2, 15, 0, {}}},
      {A::custom(1.2, 4, 0.5, {0, 8}), false, S{}},
      {A::custom(1.2, 4, 0.5, {0, 8}), true, S{1.2, 4, 0.5, {0, 8}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ControlMenu::sourceAppearance(c.animation, c.presented), c.expected);
  }
  EXPECT_EQ(ControlMenu::Blur::none().effectiveFraction(), 0);
  EXPECT_EQ(ControlMenu::Blur::withFraction(0.08).effectiveFraction(), 0.08);
}

}  // namespace
}  // namespace zorb::appui
