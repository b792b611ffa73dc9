/*
 * Drives the menu modifier end to end: a bound flag opens a menu from a source button, the menu
 * appears in an overlay controller, and closing it clears the flag. MenuScreen joins the two sides
 * by placing one host both in the window's environment, where the source finds it, and in the
 * overlay that shows the menu. The tests flip the flag or tap, let the app's clock advance, then
 * read the overlay's published state and the source's label.
 */
#include "app/ui/control_menu_modifier.h"

#include <gtest/gtest.h>

#include "app/ui/control_menu_host_view_controller.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

// A screen with a source button at the bottom and the menu overlay above
// it, in a window of its own that hands its views the screen's host.
struct MenuScreen {
  MenuScreen() {
    // The host goes into the window's environment before any view is mounted, so the source can
    // find it from its first build.
    app.window().setEnvironmentValue(ControlMenuEnvironment::controlMenuHost().name, host);
    auto root = std::make_shared<ui::ViewController>();
    app.setRoot(root);
    // The first screen() call runs while hosting is still null. That works because just the
    // binding's setter uses hosting, and it runs later. The overlay is added after hosting, so it
    // lies on top.
    hosting = std::make_shared<ui::HostingController>(screen());
    for (const std::shared_ptr<ui::ViewController>& child :
         std::vector<std::shared_ptr<ui::ViewController>>{hosting, overlay}) {
      root->addChild(child);
      child->view()->setFrame(root->view()->bounds());
      root->view()->addSubview(child->viewShared());
    }
    app.advance(0.01);
  }

  ui::Node screen() {
    // The closures keep this, so a MenuScreen has to stay at one address while its views live. The
    // setter rebuilds the tree itself, since isOpen is a plain bool that notifies nobody.
    ui::Binding<bool> binding([this] { return isOpen; }, [this](bool v) {
      isOpen = v;
      hosting->setRoot(screen());
    });
    auto source = Component([](ui::BuildContext& ctx) {
      return Text(ctx.environment(ControlMenuEnvironment::isControlMenuPresenting()) ? "open" : "closed");
    });
    // The spacer pushes the source to the bottom, which leaves room for the menu above it. The
    // content measures 234 by 184 and the menu 250 by 200, so the menu adds 16 points in each
    // direction.
    return VStack({Spacer(), controlMenu(source.frame(44, 44), binding, ControlMenu::EdgePreference::automatic,
                                         ControlMenu::Blur::withFraction(0.08),
                                         ControlMenu::AnchorAnimation::scaleAndFade(1),
                                         [] { return Text("Rename").frame(234, 184); })});
  }

  // Changes the flag as an owner would, without going through the binding's setter, then advances
  // the clock so the new tree takes effect.
  void setOpen(bool open) {
    isOpen = open;
    hosting->setRoot(screen());
    app.advance(0.01);
  }

  ui::TestApp app;
  // Declared before overlay, whose initializer takes this pointer; members are initialized in
  // declaration order.
  std::shared_ptr<ControlMenuHost> host = std::make_shared<ControlMenuHost>();
  std::shared_ptr<ControlMenuHostViewController> overlay = std::make_shared<ControlMenuHostViewController>(host);
  std::shared_ptr<ui::HostingController> hosting;
  bool isOpen = false;
};

class ControlMenuModifierTest : public ::testing::Test, protected MenuScreen {};

TEST_F(ControlMenuModifierTest, BindingOpensMenuBesideSourceAndTapOutsideClearsIt) {
  EXPECT_NE(app.find(ui::byText("closed")), nullptr);
  setOpen(true);
  auto state = overlay->menuStatePublisher.value();
  ASSERT_TRUE(state);
  ui::Rect source;
  // Climbs from the label to the 44 by 44 frame around it. The loop does not stop at the first
  // match, so the outermost view of that size gives the rectangle.
  for (const ui::View* v = app.find(ui::byText("open")); v; v = v->superview()) {
    if (v->bounds().size == ui::Size{44, 44}) source = app.frameInWindow(*v);
  }
  EXPECT_DOUBLE_EQ(state->layout.rect.maxY(), source.minY());  // right above the source
  EXPECT_EQ(state->layout.rect.size, (ui::Size{250, 200}));
  EXPECT_FALSE(state->layout.isCompromised);
  EXPECT_NE(app.find(ui::byText("open")), nullptr);  // the source knows its menu is shown

  // The point lies outside the menu. The tap has to reach isOpen through the binding's setter, as
  // nothing in the test writes the flag.
  app.tap(ui::Point{20, 100});
  EXPECT_FALSE(isOpen);
  app.advance(0.01);
  EXPECT_NE(app.find(ui::byText("closed")), nullptr);
}

TEST_F(ControlMenuModifierTest, OwnerClearingTheBindingClosesTheMenu) {
  setOpen(true);
  ASSERT_TRUE(overlay->menuStatePublisher.value());
  setOpen(false);
  EXPECT_FALSE(overlay->menuStatePublisher.value());
  EXPECT_FALSE(isOpen);
}

TEST(ControlMenuModifierTwoScreensTest, EachSourceOpensInTheOverlayOfItsOwnScreen) {
  // The first screen's overlay loaded first; the second's last.
  MenuScreen first;
  // Both screens exist before either menu opens, so an overlay lookup that kept just the latest
  // one would send the first screen's menu to the second.
  MenuScreen second;
  first.setOpen(true);
  EXPECT_TRUE(first.overlay->menuStatePublisher.value());
  EXPECT_FALSE(second.overlay->menuStatePublisher.value());
  second.setOpen(true);
  first.setOpen(false);
  EXPECT_FALSE(first.overlay->menuStatePublisher.value());
  EXPECT_TRUE(second.overlay->menuStatePublisher.value()) << "closing one screen's menu leaves the other's";
}

}  // namespace
}  // namespace zorb::appui
