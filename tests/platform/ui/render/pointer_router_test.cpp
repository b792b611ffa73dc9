/*
 * Drives a pointer router with presses, moves, releases and taps, and checks whether the window's
 * views, an alert or an open menu answers them. The fixture puts one window in the stack and
 * records outcomes in two places: a count of button taps and a list of chosen action titles. Tests
 * that need an alert or menu bring it up themselves, then read both records to see what the touch
 * reached.
 */
#include "platform/ui/render/pointer_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/render/system_overlays.h"
#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {
namespace pointer_routing {

// A window with a button near its top, where no alert or menu card is drawn.
struct PointerRouterTest : ::testing::Test {
  void SetUp() override {
    window->setRootViewController(root);
    button->addAction(ControlEvent::touchUpInside, [this](Control&) { ++taps; });
    button->menu = Menu::make("", {MenuAction::make("Copy", [this] { chosen.push_back("Copy"); }),
                                   MenuAction::make("Share", [this] { chosen.push_back("Share"); })});
    root->view()->addSubview(button);
    stack.add(window);
    window->layoutIfNeeded();
  }

  void showAlert() {
    auto alert = AlertController::make("Delete chat?", "This cannot be undone.");
    alert->addAction({"Cancel", AlertActionStyle::cancel, [this] { chosen.push_back("Cancel"); }});
    alert->addAction({"Delete", AlertActionStyle::destructive, [this] { chosen.push_back("Delete"); }});
    // Presented without animation, so the tests can use the alert at once without advancing the
    // clock.
    root->present(alert, false);
  }

  // With the frame {20, 40, 120, 40} this is (80, 60).
  Point buttonCentre() const { return {button->frame().midX(), button->frame().midY()}; }

  // Members are initialised in the order declared: the window takes the clock and the router takes
  // the stack, so each must stay below what it uses.
  ManualTimeline clock;
  std::shared_ptr<Window> window = Window::make({300, 600}, {}, clock);
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  std::shared_ptr<Button> button = std::make_shared<Button>(Rect{20, 40, 120, 40});
  WindowStack stack;
  PointerRouter router{stack, 1};
  int taps = 0;
  std::vector<std::string> chosen;
};

TEST_F(PointerRouterTest, WithNothingShownOverTheWindowATapReachesItsViews) {
  EXPECT_FALSE(PointerRouter::modal(stack));
  EXPECT_EQ(router.down(buttonCentre()), PointerRouter::Target::views);
  router.up(buttonCentre());
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(router.pressed(), PointerRouter::Target::none);
}

TEST_F(PointerRouterTest, UnderAnAlertATapReachesNoViewAndItsButtonRunsItsAction) {
  showAlert();
  ASSERT_TRUE(PointerRouter::modal(stack));
  EXPECT_EQ(PointerRouter::windowWithAlert(stack), window.get());
  router.tap(buttonCentre());
  EXPECT_EQ(taps, 0) << "the button lies under the alert's dimming";
  EXPECT_TRUE(chosen.empty());
  const auto buttons = shownAlertButtons(*window);
  ASSERT_EQ(buttons.size(), 2u);
  // A drag that ends on a button chooses it, wherever it began.
  EXPECT_EQ(router.down(buttonCentre()), PointerRouter::Target::alert);
  router.move({buttons[0].frame.midX(), buttons[0].frame.midY()});
  router.up({buttons[0].frame.midX(), buttons[0].frame.midY()});
  // Compared with the title found at index 0, not a fixed word, so the test does not depend on
  // which button is placed first.
  EXPECT_EQ(chosen, std::vector<std::string>{buttons[0].title});
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(PointerRouter::modal(stack));
  router.tap(buttonCentre());
  EXPECT_EQ(taps, 1) << "once answered, the views take touches again";
}

TEST_F(PointerRouterTest, AnOpenMenuTakesTapsOnItsRowsAndClosesOnOneOutside) {
  ASSERT_TRUE(button->presentMenu());
  ASSERT_TRUE(PointerRouter::modal(stack));
  const auto rows = shownMenuRows(*window);
  ASSERT_EQ(rows.size(), 2u);
  router.tap({rows[1].frame.midX(), rows[1].frame.midY()});
  EXPECT_EQ(chosen, std::vector<std::string>{"Share"});
  EXPECT_FALSE(window->system().menuOpen);

  // Choosing Share closed the first menu, so it is presented again; the list is not cleared and
  // must still hold just that one entry at the end.
  ASSERT_TRUE(button->presentMenu());
  router.tap(buttonCentre());
  EXPECT_FALSE(window->system().menuOpen) << "a tap outside the menu closes it";
  EXPECT_EQ(taps, 0) << "and reaches nothing under it";
  EXPECT_EQ(chosen, std::vector<std::string>{"Share"});
}

// The press picks the target and the release follows it: the alert is up by then, yet the button
// counts the tap and no alert action runs.
TEST_F(PointerRouterTest, APressOnTheViewsStaysWithThemWhenAnAlertShowsBeforeItsRelease) {
  EXPECT_EQ(router.down(buttonCentre()), PointerRouter::Target::views);
  showAlert();
  router.up(buttonCentre());
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(PointerRouter::modal(stack));
}

}  // namespace pointer_routing
}  // namespace zorb::ui
