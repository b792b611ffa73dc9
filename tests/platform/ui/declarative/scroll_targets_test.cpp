// Scroll views with targets: the bound position scrolls the view when set
// from outside; a swipe rests one target further in its direction with the
// target at the leading margin and reports it; a slow drag rests on the
// nearest; margins add room around the content.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::ui {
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

}  // namespace
}  // namespace zorb::ui
