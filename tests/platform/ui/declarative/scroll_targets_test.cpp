// Scroll views with targets: the bound position scrolls the view when set
// from outside; a swipe rests one target further in its direction with the
// target at the leading margin and reports it; a slow drag rests on the
// nearest; margins add room around the content. A reader scrolls to a
// target with an anchor, at once or animated, and a request made before
// the layout waits for it. Every change of the offset reaches `onScroll`.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/scroll_view_proxy.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

struct Strip {
  std::shared_ptr<std::optional<std::string>> position = std::make_shared<std::optional<std::string>>();
  int writes = 0;
  TestApp app{{.screen = {390, 300}}};
  // Sets the position as the owner of the state would, not the scroll view.
  std::function<void(std::string)> select;

  Strip() {
    app.setRoot(Component([this](BuildContext& ctx) {
      auto version = ctx.state<int>(0);
      select = [this, version](std::string id) {
        *position = std::move(id);
        version.set(version.get() + 1);
      };
      Binding<std::optional<std::string>> bound([this] { return *position; },
                                                [this, version](std::optional<std::string> id) {
                                                  *position = std::move(id);
                                                  ++writes;
                                                  version.set(version.get() + 1);
                                                });
      std::vector<Node> items;
      for (int i = 0; i < 5; ++i) {
        items.push_back(ColorNode(Color::gray(0.5)).frame(300, 80).id("item" + std::to_string(i)));
      }
      return VStack({nodes::ScrollView(ScrollAxis::horizontal, HStack({.spacing = 14}, std::move(items)),
                                ScrollOptions{.showsIndicators = false,
                                              .position = bound,
                                              .viewAligned = true,
                                              .contentMargins = {0, 32, 14, 32}})
                         .fixedSize(false, true)
                         .accessibilityIdentifier("strip"),
                     Spacer()});
    }));
    app.advance(0.1);
  }
  ui::ScrollView& view() { return *static_cast<ui::ScrollView*>(app.find(byType("ScrollView"))); }
  // The content offset that rests item `i` at the leading margin.
  static double resting(int i) { return i * (300 + 14) - 32; }
};

TEST(ScrollTargetsTest, PositionSetFromOutsideScrollsThere) {
  Strip s;
  EXPECT_DOUBLE_EQ(s.view().contentOffset().x, -32) << "starts before the leading margin";
  EXPECT_NEAR(s.app.frameInWindow(*s.app.find(byId("strip"))).height(), 80 + 14, 0.5) << "the bottom margin adds room";
  s.select("item3");
  s.app.advance(1);
  EXPECT_NEAR(s.view().contentOffset().x, Strip::resting(3), 0.5);
  EXPECT_EQ(*s.position, "item3");
  EXPECT_EQ(s.writes, 0) << "the scroll it caused reports nothing new";
}

TEST(ScrollTargetsTest, SwipesRestOnTheNextTargetAndReportIt) {
  Strip s;
  ui::ScrollView& view = s.view();
  // A quick swipe to the left moves one target on, however far it flings.
  s.app.drag(view, {-120, 0}, 0.1);
  s.app.advance(5);
  EXPECT_NEAR(view.contentOffset().x, Strip::resting(1), 0.5);
  EXPECT_EQ(*s.position, "item1");
  s.app.drag(view, {-120, 0}, 0.1);
  s.app.advance(5);
  EXPECT_EQ(*s.position, "item2");
  // And back.
  s.app.drag(view, {120, 0}, 0.1);
  s.app.advance(5);
  EXPECT_NEAR(view.contentOffset().x, Strip::resting(1), 0.5);
  EXPECT_EQ(*s.position, "item1");
  const int writes = s.writes;
  // A slow drag of a few points comes back to the same target: no new report.
  s.app.drag(view, {-20, 0}, 2);
  s.app.advance(5);
  EXPECT_NEAR(view.contentOffset().x, Strip::resting(1), 0.5);
  EXPECT_EQ(s.writes, writes);
}

// Ten 100-point cards with 10 points between them in a 390-point strip
// padded 12 on both sides, scrolled by a reader.
struct ReadStrip {
  std::shared_ptr<ScrollViewProxy> proxy = std::make_shared<ScrollViewProxy>();
  TestApp app{{.screen = {390, 300}}};
  // The offsets `onScroll` was told, in order.
  std::vector<double> scrolled;

  void show() {
    std::vector<Node> items;
    for (int i = 0; i < 10; ++i) items.push_back(ColorNode(Color::gray(0.5)).frame(100, 60).id("card" + std::to_string(i)));
    app.setRoot(VStack({nodes::ScrollView(ScrollAxis::horizontal, HStack({.spacing = 10}, std::move(items)).padding(Edge::horizontal, 12),
                                          ScrollOptions{.showsIndicators = false,
                                                        .reader = proxy,
                                                        .onScroll = [this](const ScrollGeometry& at) {
                                                          scrolled.push_back(at.contentOffset.x);
                                                        }})
                            .fixedSize(false, true),
                        Spacer()}));
    app.advance(0.1);
  }
  ui::ScrollView& view() { return *static_cast<ui::ScrollView*>(app.find(byType("ScrollView"))); }
  // Card i spans 12 + 110 i to 112 + 110 i in the content (1114 wide).
  static double minX(int i) { return 12 + 110.0 * i; }
};

TEST(ScrollTargetsTest, AReaderScrollsToATargetWithItsAnchor) {
  static const struct {
    const char* name;
    int card;
    UnitPoint anchor;
    double offset;
  } cases[] = {
      {"trailing: the card's trailing edge on the visible trailing edge", 6, UnitPoint::trailing(), ReadStrip::minX(6) + 100 - 390},
      {"centre: the card centred", 5, UnitPoint::center(), ReadStrip::minX(5) + 50 - 195},
      {"leading", 4, UnitPoint::leading(), ReadStrip::minX(4)},
      {"kept within the content at the end", 9, UnitPoint::leading(), 1114 - 390},
      {"and at the start", 0, UnitPoint::center(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadStrip s;
    s.show();
    s.view().setContentOffset({200, 0});
    s.proxy->scrollTo("card" + std::to_string(c.card), c.anchor);
    EXPECT_NEAR(s.view().contentOffset().x, c.offset, 0.5) << "without animation it is there at once";
    EXPECT_FALSE(s.proxy->pending());
  }
}

TEST(ScrollTargetsTest, AReaderAnimatesAndARequestBeforeLayoutWaitsForIt) {
  ReadStrip s;
  // Asked before the scroll view exists: done by its first layout.
  s.proxy->scrollTo("card6", UnitPoint::trailing());
  EXPECT_TRUE(s.proxy->pending());
  s.show();
  EXPECT_NEAR(s.view().contentOffset().x, ReadStrip::minX(6) + 100 - 390, 0.5);
  EXPECT_FALSE(s.proxy->pending());

  // Animated: on the way, then there.
  s.proxy->scrollTo("card2", UnitPoint::center(), true);
  const double target = ReadStrip::minX(2) + 50 - 195;
  s.app.advance(0.05);
  const double midway = s.view().contentOffset().x;
  EXPECT_GT(midway, target + 1);
  EXPECT_LT(midway, ReadStrip::minX(6) + 100 - 390 - 1);
  s.app.advance(1);
  EXPECT_NEAR(s.view().contentOffset().x, target, 0.5);

  // An id no card has waits; it does not move the strip.
  s.proxy->scrollTo("card42");
  EXPECT_TRUE(s.proxy->pending());
  EXPECT_NEAR(s.view().contentOffset().x, target, 0.5);
}

TEST(ScrollTargetsTest, EveryChangeOfTheOffsetReachesOnScroll) {
  ReadStrip s;
  s.show();
  ui::ScrollView& view = s.view();
  // A drag: its steps and the deceleration after it, each as it happens.
  s.app.drag(view, {-200, 0}, 0.25);
  s.app.advance(3);
  ASSERT_GE(s.scrolled.size(), 3u);
  EXPECT_GT(view.contentOffset().x, 150);
  EXPECT_DOUBLE_EQ(s.scrolled.back(), view.contentOffset().x);
  EXPECT_TRUE(std::is_sorted(s.scrolled.begin(), s.scrolled.end())) << "a drag to the left only moves on";

  // A reader's animated scroll is told on its way and at its end.
  const std::size_t before = s.scrolled.size();
  s.proxy->scrollTo("card0", UnitPoint::leading(), true);
  s.app.advance(1);
  EXPECT_GE(s.scrolled.size(), before + 2);
  EXPECT_DOUBLE_EQ(s.scrolled.back(), ReadStrip::minX(0));
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
