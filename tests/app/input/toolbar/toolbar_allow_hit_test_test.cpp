// Touch regions of the toolbar's controls: registration follows frame
// changes, activation and appearance, and the pass-through root view takes
// touches only inside live regions.
#include "app/input/toolbar/toolbar_allow_hit_test.h"

#include <gtest/gtest.h>

#include "app/input/toolbar_passthrough_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;

TEST(ToolbarHitTestRegionTest, RegistrationFollowsFramesActivationAndAppearance) {
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  auto& table = toolbar->toolbarAllowHitTest;
  ToolbarHitTestRegion region(toolbar, "JumpDownWrapper", true);

  // Activation before any frame: nothing to register.
  region.appeared();
  EXPECT_FALSE(table.contains("JumpDownWrapper"));
  region.frameChanged({10, 700, 40, 40});
  EXPECT_EQ(table.at("JumpDownWrapper"), (ui::Rect{10, 700, 40, 40}));
  // The control moves (keyboard up): the region moves with it.
  region.frameChanged({10, 400, 40, 40});
  EXPECT_EQ(table.at("JumpDownWrapper"), (ui::Rect{10, 400, 40, 40}));

  // Inactive: removed at once though still drawn; frames keep being noted.
  region.activeChanged(false);
  EXPECT_FALSE(table.contains("JumpDownWrapper"));
  region.frameChanged({10, 300, 40, 40});
  EXPECT_FALSE(table.contains("JumpDownWrapper"));
  // Reactivation registers the last frame without waiting for a report.
  region.activeChanged(true);
  EXPECT_EQ(table.at("JumpDownWrapper"), (ui::Rect{10, 300, 40, 40}));

  // Leaving the screen removes it whatever the switch; other keys stay.
  table["FollowUp"] = {0, 0, 10, 10};
  region.disappeared();
  EXPECT_FALSE(table.contains("JumpDownWrapper"));
  EXPECT_TRUE(table.contains("FollowUp"));

  // Reactivation without a frame removes a key another control left behind.
  ToolbarHitTestRegion fresh(toolbar, "FollowUp", false);
  fresh.activeChanged(true);
  EXPECT_FALSE(table.contains("FollowUp"));
}

TEST(ToolbarAllowHitTestTest, OnlyLiveRegionsTakeTouchesThroughThePassThroughRoot) {
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  ui::TestApp app;
  auto active = std::make_shared<bool>(true);
  auto shown = std::make_shared<bool>(true);
  auto model = std::make_shared<ui::ObservableObject>();
  app.setRoot(Component([toolbar, active, shown, model](ui::BuildContext& ctx) {
    ctx.observe(model);
    if (!*shown) return VStack({Spacer()});
    return VStack({Spacer(), ToolbarAllowHitTest(ColorNode(ui::Color::white()).frame(80, 40).accessibilityIdentifier("jump"),
                                                 toolbar, "JumpDownWrapper", *active)});
  }));
  app.advance(0.1);
  ASSERT_TRUE(toolbar->toolbarAllowHitTest.contains("JumpDownWrapper"));
  const ui::Rect region = toolbar->toolbarAllowHitTest.at("JumpDownWrapper");
  const ui::View* jump = app.find(ui::byId("jump"));
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(region, app.frameInWindow(*jump));

  auto rootView = std::make_shared<ToolbarPassthroughView>(toolbar);
  auto& root = *rootView;
  root.setFrame({0, 0, 2000, 2000});
  const ui::Point inside{region.midX(), region.midY()};
  EXPECT_NE(root.hitTest(inside), nullptr);
  EXPECT_EQ(root.hitTest({region.midX(), region.minY() - 20}), nullptr);
  toolbar->setDisabled(true);
  EXPECT_EQ(root.hitTest(inside), nullptr);
  toolbar->setDisabled(false);

  // The control turns inactive: its touches go through at once.
  *active = false;
  model->objectWillChange();
  app.advance(0.1);
  EXPECT_FALSE(toolbar->toolbarAllowHitTest.contains("JumpDownWrapper"));
  EXPECT_EQ(root.hitTest(inside), nullptr);
  *active = true;
  model->objectWillChange();
  app.advance(0.1);
  EXPECT_EQ(toolbar->toolbarAllowHitTest.at("JumpDownWrapper"), region);

  // Off screen: gone.
  *shown = false;
  model->objectWillChange();
  app.advance(0.1);
  EXPECT_FALSE(toolbar->toolbarAllowHitTest.contains("JumpDownWrapper"));
}

}  // namespace
}  // namespace zorb::input
