/*
 * Presents menus through a host object that forwards to an overlay controller, then checks
 * placement, touch blocking, dismissal and the delayed removal of the panel. The host refers to
 * the overlay weakly, so it does nothing when no overlay exists. Closing a menu runs its dismissal
 * callback and frees touches immediately, while the panel stays until its exit animation ends. The
 * fixture plays the menu's owner: its flag is set on presenting and cleared by the callback.
 */
#include "app/ui/control_menu_host_view_controller.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;
using Pref = ControlMenu::EdgePreference;
using ui::Rect;

// The overlay over a phone screen, and a menu owner's flag.
class ControlMenuHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.setRoot(overlay);
    app.layout();
  }

  // A 250 x 200 panel (content plus 8 points of padding) beside `source`.
  void presentMenu(Rect source = {300, 700, 44, 44}, Pref pref = Pref::automatic,
                   ControlMenu::Blur blur = ControlMenu::Blur::withFraction(0.08)) {
    // Set before presenting, as an owner would do, so that the callback has something to clear.
    isPresented = true;
    host->present(
        pref, blur, ui::UserInterfaceStyle::light,
        [this] {
          ++dismissals;
          isPresented = false;
        },
        [] { return Text("Rename").frame(234, 184); }, source);
    // One short step builds the panel views, which panel() could not find before.
    app.advance(0.01);
  }

  ui::View* panel() { return app.find(ui::byId("controlMenuPanel")); }

  ui::TestApp app;
  // Must be declared before the overlay, whose initializer takes this pointer; members are
  // initialised in declaration order.
  std::shared_ptr<ControlMenuHost> host = std::make_shared<ControlMenuHost>();
  std::shared_ptr<ControlMenuHostViewController> overlay = std::make_shared<ControlMenuHostViewController>(host);
  bool isPresented = false;
  int dismissals = 0;
};

TEST_F(ControlMenuHostTest, IdleOverlayShowsNothingAndPassesTouches) {
  EXPECT_FALSE(overlay->view()->isUserInteractionEnabled());
  EXPECT_EQ(overlay->blurEffectView().alpha(), 0);
  EXPECT_EQ(panel(), nullptr);
  // With no menu open the escape gesture is reported as not handled.
  EXPECT_FALSE(overlay->accessibilityPerformEscape());
}

TEST_F(ControlMenuHostTest, PresentPlacesPanelBesideSourceOverBackdrop) {
  presentMenu();
  auto state = overlay->menuStatePublisher.value();
  ASSERT_TRUE(state);
  // The panel's right edge lines up with the source, 94 + 250 = 300 + 44, and its bottom meets the
  // source's top, 500 + 200 = 700.
  EXPECT_EQ(state->layout.rect, (Rect{94, 500, 250, 200}));
  EXPECT_TRUE(overlay->view()->isUserInteractionEnabled());
  EXPECT_EQ(overlay->blurEffectView().alpha(), 1);
  EXPECT_DOUBLE_EQ(overlay->blurFraction(), 0.08);
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(app.isVisible(*panel()));
  EXPECT_EQ(dismissals, 0);
}

TEST_F(ControlMenuHostTest, TapOutsideDismissesOnceAndRemovesPanelAfterDelay) {
  presentMenu();
  app.tap(ui::Point{200, 600});  // on the panel
  EXPECT_EQ(dismissals, 0);
  // Outside the panel, which covers x from 94 to 344 and y from 500 to 700. The earlier tap at
  // (200, 600) was inside and closed nothing.
  app.tap(ui::Point{40, 150});
  EXPECT_EQ(dismissals, 1);
  EXPECT_FALSE(isPresented);
  EXPECT_FALSE(overlay->view()->isUserInteractionEnabled());
  EXPECT_EQ(overlay->blurFraction(), 0);
  EXPECT_TRUE(overlay->isPanelShown());  // animating out
  app.advance(0.36);
  EXPECT_FALSE(overlay->isPanelShown());
  // Runs well past the animation, so a second dismissal call arriving late would show in the count
  // below.
  app.advance(1);
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(overlay->blurEffectView().alpha(), 0);
  EXPECT_EQ(dismissals, 1);
}

TEST_F(ControlMenuHostTest, ReopeningWhileClosingKeepsThePanel) {
  presentMenu();
  overlay->dismiss();
  app.advance(0.2);
  presentMenu();
  // Brings the time since the dismissal to about 0.5 s, beyond the 0.36 s after which a closed
  // panel is gone. The first menu's pending removal must therefore not take away the reopened
  // panel.
  app.advance(0.3);
  EXPECT_TRUE(overlay->isPanelShown());
  EXPECT_TRUE(overlay->view()->isUserInteractionEnabled());
  EXPECT_EQ(dismissals, 1);  // only the first menu's
}

TEST_F(ControlMenuHostTest, EveryWayOfClosingRunsOnDismissExactlyOnce) {
  static const struct {
    const char* name;
    // A plain function pointer is enough, as the closures in the table capture nothing and get the
    // overlay as an argument.
    void (*close)(ControlMenuHostViewController&);
  } cases[] = {
      {"row or content", [](ControlMenuHostViewController& o) { o.dismiss(); }},
      {"owner", [](ControlMenuHostViewController& o) { o.dismissFromOwner(); }},
      {"escape", [](ControlMenuHostViewController& o) { EXPECT_TRUE(o.accessibilityPerformEscape()); }},
  };
  for (const auto& c : cases) {
    // The overlay is reused across the cases, so the count restarts while the closing state of the
    // case before must not leak in.
    dismissals = 0;
    presentMenu();
    c.close(*overlay);
    app.advance(0.5);
    EXPECT_EQ(dismissals, 1) << c.name;
    EXPECT_FALSE(overlay->menuStatePublisher.value()) << c.name;
  }
}

TEST_F(ControlMenuHostTest, SecondPresentationReplacesTheFirstsDismissal) {
  int firstDismissals = 0;
  host->present(Pref::automatic, ControlMenu::Blur::none(), ui::UserInterfaceStyle::light, [&] { ++firstDismissals; },
                [] { return Text("A"); }, {300, 700, 44, 44});
  // Presented while the first menu is still open. The first callback is dropped without being run,
  // so an owner that is replaced gets no notice.
  presentMenu(Rect{300, 700, 44, 44}, Pref::automatic, ControlMenu::Blur::none());
  EXPECT_EQ(overlay->blurFraction(), 0);  // no blur, still blocks touches
  EXPECT_TRUE(overlay->view()->isUserInteractionEnabled());
  overlay->dismiss();
  EXPECT_EQ(firstDismissals, 0);
  EXPECT_EQ(dismissals, 1);
}

TEST_F(ControlMenuHostTest, MenuOpenedWithKeyboardUpIsPlacedAboveIt) {
  app.window().showKeyboard(336);
  app.advance(0.3);
  // The keyboard is already up at this point, and the layout is worked out from the height the
  // overlay has recorded.
  presentMenu({100, 400, 90, 44}, Pref::bottomLeading);
  EXPECT_EQ(overlay->keyboardHeight(), 336);
  // The preferred place below the source would span 444 to 644. With the keyboard up the panel
  // goes above instead, at 400 - 200 = 200.
  EXPECT_EQ(overlay->menuStatePublisher.value()->layout.rect, (Rect{100, 200, 250, 200}));

  overlay->dismiss();
  app.window().hideKeyboard();
  app.advance(0.5);
  presentMenu({100, 400, 90, 44}, Pref::bottomLeading);
  // With the keyboard gone the same request fits below the source, at 400 + 44 = 444.
  EXPECT_EQ(overlay->menuStatePublisher.value()->layout.rect, (Rect{100, 444, 250, 200}));
}

TEST(ControlMenuHostWithoutOverlayTest, PresentingDoesNothing) {
  bool dismissed = false;
  ControlMenuHost host;
  host.present(Pref::automatic, ControlMenu::Blur::none(), ui::UserInterfaceStyle::dark, [&] { dismissed = true; },
               [] { return Text("A"); }, {});
  EXPECT_TRUE(host.hostViewController.expired());
  // The callback is not run either, so an owner that set its flag before presenting would find it
  // still set.
  EXPECT_FALSE(dismissed);
}

}  // namespace
}  // namespace zorb::appui
