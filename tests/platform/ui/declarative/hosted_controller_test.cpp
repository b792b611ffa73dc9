/*
 * Checks that a controller placed in a declarative tree is the hosting controller's child while
 * its node is there and leaves with it, and that one shown in a sheet can close itself. Both tests
 * keep their own pointer to the controller, so it can be examined after its node has gone.
 */
#include "platform/ui/declarative/hosted_controller.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

class Panel : public ViewController {
 public:
  std::string className() const override { return "Panel"; }
};

TEST(HostedControllerTest, ControllerIsAChildWhileInTheTreeAndFillsItsSpace) {
  TestApp app;
  auto panel = std::make_shared<Panel>();
  auto show = std::make_shared<bool>(true);
  auto& host = app.setRoot(Component([panel, show](BuildContext&) {
    return *show ? HostedController([panel] { return panel; }).frame(200, 120) : Text("gone");
  }));
  ASSERT_EQ(panel->parent(), &host);
  EXPECT_EQ(app.frameInWindow(*panel->view()).size, (Size{200, 120}));
  EXPECT_TRUE(panel->isAppeared());

  *show = false;
  // The flag is a plain bool that no body observes, so a new root is set to have the tree
  // evaluated again.
  host.setRoot(Component([panel, show](BuildContext&) {
    return *show ? HostedController([panel] { return panel; }).frame(200, 120) : Text("gone");
  }));
  app.advance(0.01);
  EXPECT_EQ(panel->parent(), nullptr);
  EXPECT_TRUE(host.children().empty());
}

TEST(HostedControllerTest, ChildDismissingItselfClosesTheSheetAndClearsTheBinding) {
  TestApp app;
  auto panel = std::make_shared<Panel>();
  auto root = Component([panel](BuildContext& ctx) {
    auto presented = ctx.state<bool>(true);
    return Text(presented.get() ? "open" : "closed")
        .sheet(presented.binding(), [panel] { return HostedController([panel] { return panel; }); });
  });
  app.setRoot(root);
  app.advance(0.5);
  ASSERT_NE(panel->window(), nullptr);
  ASSERT_NE(panel->parent(), nullptr);

  panel->dismiss(false);  // as a system picker closes itself
  app.advance(0.5);
  EXPECT_EQ(panel->window(), nullptr);
  EXPECT_NE(app.find(byText("closed")), nullptr);
  // A binding still true could present the sheet again; the extra second gives that time to show.
  app.advance(1);
  EXPECT_EQ(app.window().topViewController(), app.window().rootViewController());  // not presented again
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
