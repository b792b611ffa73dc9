/*
 * Runs a load-then-press button inside a test app, with its delayed spinner and its error alert.
 * One virtual clock feeds the main loop, and the app uses that same loop, so advancing the app
 * moves both the two-second load and the animations without real waiting. Tests tap the button,
 * advance to chosen moments, and compare the visible tree with the counts of loads and shared
 * links.
 */
#include "app/ui/await_button_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/ui/show_after_delay.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace std::chrono_literals;
using namespace ui::nodes;

// Opacity multiplies down the tree: a spinner at alpha 1 inside a parent at 0.02 is seen at 0.02.
// Reading the spinner's own alpha would miss a delay applied to a view around it.
double shownAlpha(const ui::View& v) {
  double a = 1;
  for (const ui::View* p = &v; p; p = p->superview()) a *= p->alpha();
  return a;
}

// A share button whose link takes two seconds of virtual time to arrive.
class AwaitButtonViewTest : public ::testing::Test {
 protected:
  ui::Node shareButton(bool onlyLoadOnPress, Result<std::string> answer) {
    return AwaitButtonView<std::string>(
        onlyLoadOnPress,
        [this, answer](AwaitButtonModel<std::string>::Completion done) {
          // Counts loads as they start, so a second one shows up before the first has finished.
          ++loads;
          // The answer is captured by value because this runs long after shareButton has returned.
          loop.asyncAfter(2s, [done = std::move(done), answer] { done(answer); });
        },
        [this](const std::string& link) { shared.push_back(link); },
        [](bool, bool loading) {
          return VStack({Text(loading ? "Loading" : "Share"), loading ? ProgressViewShowAfterDelay(1.5) : EmptyNode()});
        });
  }
  // Searched anew at each use, so no pointer is held across a rebuild of the label.
  ui::View* button() { return app.find(ui::byType("Button")); }

  // The loop refers to the clock and the app to the loop, so this order of declaration must stay:
  // it also makes the app go first on destruction.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  ui::TestApp app{{.loop = &loop}};
  int loads = 0;
  std::vector<std::string> shared;
};

TEST_F(AwaitButtonViewTest, FirstPressLoadsWithADelayedSpinnerThenLaterPressesAnswerAtOnce) {
  auto& host = app.setRoot(shareButton(/*onlyLoadOnPress=*/true, std::string("https://zorb.example/s/1")));
  // Stepped animation lets an advance stop partway through the spring, where the alpha can be
  // read.
  host.hostingView().animationMode = ui::AnimationMode::stepped;
  app.advance(0.1);
  EXPECT_EQ(loads, 0);

  ASSERT_TRUE(app.tap(*button()));
  EXPECT_EQ(loads, 1);
  ASSERT_NE(app.find(ui::byText("Loading")), nullptr);
  // Still short of the 1.5 second delay: the spinner is in the tree but practically invisible.
  app.advance(1.3);
  const ui::View* spinner = app.find(ui::byType("ActivityIndicatorView"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_LT(shownAlpha(*spinner), 0.05);  // held back by the delay
  app.advance(0.6);                       // 1.9 s: the spring is under way
  EXPECT_GT(shownAlpha(*spinner), 0.3);
  ASSERT_TRUE(app.tap(*button()));  // a second press during the load starts nothing
  EXPECT_EQ(loads, 1);

  // The steps add up to 1.3 + 0.6 + 0.2 = 2.1 seconds since the first tap.
  app.advance(0.2);  // the link arrives at 2 s
  EXPECT_EQ(shared, std::vector<std::string>{"https://zorb.example/s/1"});
  EXPECT_NE(app.find(ui::byText("Share")), nullptr);

  ASSERT_TRUE(app.tap(*button()));
  EXPECT_EQ(shared.size(), 2u);
  EXPECT_EQ(loads, 1);
}

TEST_F(AwaitButtonViewTest, AppearTimeLoadIsSilentAndAFailureShowsTheErrorAlert) {
  app.setRoot(shareButton(/*onlyLoadOnPress=*/false, Error("rpc", "permission denied")));
  app.advance(0.1);
  EXPECT_EQ(loads, 1);
  EXPECT_NE(app.find(ui::byText("Share")), nullptr);  // prefetching shows no loading state
  app.advance(2);
  // A load begun at appearance reports its failure even though no press was waiting.
  ASSERT_EQ(app.window().system().alerts.size(), 1u);
  EXPECT_EQ(app.window().system().alerts[0].title, "Error");
  EXPECT_EQ(app.window().system().alerts[0].message, "permission denied");
  ASSERT_EQ(app.window().system().alerts[0].actions.size(), 1u);
  EXPECT_EQ(app.window().system().alerts[0].actions[0].title, "Ok");

  ASSERT_TRUE(app.tap(*button()));  // nothing kept: loads again
  EXPECT_EQ(loads, 2);
}

}  // namespace
}  // namespace zorb::appui
