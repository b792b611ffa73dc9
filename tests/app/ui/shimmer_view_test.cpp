/*
 * Checks the timing arithmetic of the shimmer on its own, then the shimmer and the pulsing
 * container live in a test app. Time moves only through advance, so each test steps to a chosen
 * moment and reads the gradient's points or the text on show. The pulsing tests also count the
 * clock's timers, to prove that a view off screen costs nothing.
 */
#include "app/ui/shimmer_view.h"

#include <gtest/gtest.h>

#include "app/ui/app_environment.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/gradient_view.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(ShimmerViewTest, EachRepetitionWaitsThenSweepsAndAutoreversingSweepsBack) {
  // One round lasts 1.75 s. At 1.0 s the sweep has run 0.75 of its 1.5 s, hence 0.5. At 1.75 s the
  // next round begins at 0, and 2.75 s is again 1.0 s into a round.
  ShimmerAnimation plain;  // 0.25 s wait, 1.5 s sweep
  // Sweeps for 1 s with no wait, then back: at 1.25 s it has come back by a quarter, to 0.75.
  ShimmerAnimation reversing{1, 0, true};
  static const struct {
    const ShimmerAnimation* animation;
    double elapsed, progress;
  } cases[] = {
      {&plain, 0.2, 0}, {&plain, 1.0, 0.5}, {&plain, 1.75, 0}, {&plain, 2.75, 0.5},
      {&reversing, 0.25, 0.25}, {&reversing, 1.25, 0.75},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.animation->progress(c.elapsed), c.progress, 1e-9) << c.elapsed;
}

struct Shimmered {
  ui::TestApp app;
  std::vector<std::string> asked;
  Shimmered(bool active, bool gate, Shimmer::Direction direction = Shimmer::Direction::horizontal,
            ui::TraitCollection traits = {})
      : app({.traits = traits}) {
    app.setRoot(shimmering(Text("Thinking").accessibilityIdentifier("label"), active, {}, shimmerDefaultGradient(), 0.8,
                           ShimmerMode::mask(), direction)
                    .environment(AppEnvironment::featureGate(),
                                 std::function<bool(const std::string&)>([this, gate](const std::string& name) {
                                   asked.push_back(name);
                                   return gate;
                                 })));
    // Shorter than the 0.25 s wait, so a new fixture shows the band in its starting place.
    app.advance(0.05);
  }
  // The gradient sits inside a view's mask, so each masked view is searched from its mask. A null
  // result means that no shimmer is applied.
  ui::GradientView* band() {
    for (ui::View* v : app.findAll([](const ui::View& v) { return v.layer().mask != nullptr; })) {
      if (auto* g = app.find(ui::byType("GradientView"), v->layer().mask.get())) return static_cast<ui::GradientView*>(g);
    }
    return nullptr;
  }
};

TEST(ShimmerViewTest, InactiveOrGatedOffTheViewIsLeftAloneAndTheGateIsAskedOnlyWhenActive) {
  Shimmered inactive(false, true);
  EXPECT_TRUE(inactive.asked.empty());
  EXPECT_EQ(inactive.band(), nullptr);
  Shimmered gated(true, false);
  // Asked exactly once, and the refusal leaves the view without a mask.
  EXPECT_EQ(gated.asked, std::vector<std::string>{"ios_shimmering_enabled"});
  EXPECT_EQ(gated.band(), nullptr);
}

TEST(ShimmerViewTest, TheBandSweepsAcrossFromBeforeTheLeadingEdgeAndRightToLeftFromTheRight) {
  Shimmered ltr(true, true);
  ASSERT_NE(ltr.band(), nullptr);
  EXPECT_NEAR(ltr.band()->startPoint.x, -0.8, 1e-9) << "before the sweep the band lies before the view";
  ltr.app.advance(0.25 + 0.75);
  // The start point travels from -0.8 to 1, so half way is 0.1. A frame of 1/60 s moves it by 1.8
  // / 1.5 / 60 = 0.02.
  EXPECT_NEAR(ltr.band()->startPoint.x, 0.1, 0.06) << "half way, to within a frame or two";
  ui::TraitCollection rtl;
  rtl.layoutDirection = ui::LayoutDirection::rightToLeft;
  Shimmered mirrored(true, true, Shimmer::Direction::horizontal, rtl);
  EXPECT_NEAR(mirrored.band()->startPoint.x, 1.8, 1e-9) << "enters at the right";
  Shimmered vertical(true, true, Shimmer::Direction::vertical, rtl);
  EXPECT_NEAR(vertical.band()->startPoint.y, -0.8, 1e-9) << "top to bottom in either direction";
  EXPECT_NEAR(vertical.band()->startPoint.x, 0.5, 1e-9);
}

// Shows the current phase as text, so a test can read it from the screen. The state is assigned
// while the component builds, so set it only after the app has advanced.
struct Pulsing {
  ui::TestApp app;
  ui::State<bool> on;
  std::vector<bool> phases;
  explicit Pulsing(bool initially) {
    app.setRoot(Component([this, initially](ui::BuildContext& ctx) {
      on = ctx.state<bool>(initially);
      return PulsingContainer(on.get(), 0.5, [this](bool phase) {
        phases.push_back(phase);
        return Text(phase ? "up" : "down");
      });
    }));
  }
  bool up() { return app.find(ui::byText("up")) != nullptr; }
};

TEST(PulsingContainerTest, APhaseSwingsEachDurationWhilePulsingAndSettlesWhenOff) {
  Pulsing p(true);
  p.app.advance(0.05);
  EXPECT_FALSE(p.up()) << "waits 0.1 s after appearing";
  // Now 0.15 s in, just past the first swing. Steps of 0.5 s match the duration, so the later
  // checks also fall shortly after a swing.
  p.app.advance(0.1);
  EXPECT_TRUE(p.up());
  p.app.advance(0.5);
  EXPECT_FALSE(p.up());
  p.app.advance(0.5);
  EXPECT_TRUE(p.up());
  p.on.set(false);
  // Long enough for four more swings, had the pulse gone on.
  p.app.advance(2);
  EXPECT_FALSE(p.up()) << "off: back to false and stays";
}

TEST(PulsingContainerTest, NotPulsingAtAppearanceNothingMovesUntilItTurnsOn) {
  Pulsing p(false);
  p.app.advance(1);
  EXPECT_FALSE(p.up());
  p.on.set(true);
  // Far less than the 0.1 s wait that applies when a view appears already pulsing.
  p.app.advance(0.01);
  EXPECT_TRUE(p.up()) << "turning on starts at once";
}

// A screen taken away while its view pulses, its controller kept (as the
// sign-in screen's is when the sign-in ends), runs no timer until it is
// shown again, and pulses again then.
TEST(PulsingContainerTest, APulseStopsWhileItsViewIsInNoWindowAndGoesOnWhenItIsBack) {
  Pulsing p(true);
  p.app.advance(0.15);
  ASSERT_TRUE(p.up());
  // Holds on to the controller, which the window gives up when the next root is set.
  std::shared_ptr<ui::ViewController> screen = p.app.window().rootViewController()->shared_from_this();
  p.app.window().setRootViewController(std::make_shared<ui::HostingController>(Text("next")));
  p.app.advance(1);  // the swing under way when it left ends
  const auto timers = p.app.clock().timersRun();
  p.app.advance(3);
  EXPECT_EQ(p.app.clock().timersRun(), timers) << "a timer ran for a view in no window";
  // An unchanged count could still hide a timer set for later, so nothing may be pending either.
  EXPECT_EQ(p.app.clock().pendingCount(), 0U);

  p.app.window().setRootViewController(screen);
  p.app.advance(0.05);
  // Which phase it resumes in is left open. The test only asks that one duration later it has
  // changed.
  const bool phase = p.up();
  p.app.advance(0.5);
  EXPECT_NE(p.up(), phase) << "back on screen, it pulses again";
}

}  // namespace
}  // namespace zorb::appui
