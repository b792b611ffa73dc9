/*
 * Checks the gradient band that sweeps across a view to make it shimmer, and the text view built
 * on the same band. Layout puts the band outside the view; a sweep moves it past the far end.
 * Starting the shimmer queues an early sweep and a repeating timer, and stopping it hides the band
 * and drops the timer. Time comes from the test app's clock, so the sweeps can be checked against
 * exact moments.
 */
#include "app/ui/kit/shimmering_background_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/ui/kit/shimmering_text_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using Axis = GradientView::Axis;

// Notes when each sweep starts.
class CountingShimmer : public ShimmeringBackgroundView {
 public:
  using ShimmeringBackgroundView::ShimmeringBackgroundView;
  std::vector<double> sweeps;
  // Has to be set before the first sweep, since the override below reads it without a check.
  ui::Timeline* clock = nullptr;
  // The shimmer's timed sweeps come through this virtual call, so noting the time here catches
  // them; the base call then moves the band as usual.
  void startShimmerAnimation() override {
    sweeps.push_back(clock->now());
    ShimmeringBackgroundView::startShimmerAnimation();
  }
};

TEST(GradientViewTest, FadesTheColourInAndOutAlongItsAxis) {
  GradientView horizontal(ui::Color::white(), Axis::horizontal);
  ASSERT_EQ(horizontal.stops.size(), 3u);
  EXPECT_EQ(horizontal.stops[0].color.alpha(), 0);
  EXPECT_EQ(horizontal.stops[1].color.alpha(), 0.75);
  EXPECT_EQ(horizontal.stops[1].location, 0.5);
  EXPECT_EQ(horizontal.stops[2].color.alpha(), 0);
  EXPECT_EQ(horizontal.startPoint.x, 0);
  EXPECT_EQ(horizontal.endPoint.x, 1);
  // Without arguments the gradient runs vertically, centred across its width at x = 0.5.
  GradientView vertical;
  EXPECT_EQ(vertical.startPoint.y, 0);
  EXPECT_EQ(vertical.endPoint.y, 1);
  EXPECT_EQ(vertical.startPoint.x, 0.5);
}

TEST(ShimmeringBackgroundViewTest, BandWaitsOutsideAndSweepsWhollyAcross) {
  // The band is a quarter of the length along the axis, kept between 50 and 200: 300 gives 75, 100
  // gives 25 raised to 50, and 1000 gives 250 cut to 200. It waits centred one band length before
  // the start and ends half a band past the end, so for 300 the centre goes from -75 to 300 + 37.5
  // = 337.5.
  static const struct {
    Axis axis;
    ui::Size size;
    double band;
    ui::Point waiting, swept;  // band centre before and after a sweep
  } cases[] = {
      {Axis::horizontal, {300, 40}, 75, {-75, 20}, {337.5, 20}},
      {Axis::horizontal, {100, 40}, 50, {-50, 20}, {125, 20}},
      {Axis::horizontal, {1000, 40}, 200, {-200, 20}, {1100, 20}},
      {Axis::vertical, {300, 400}, 100, {150, -100}, {150, 450}},
  };
  for (const auto& c : cases) {
    ui::TestApp app;
    auto v = std::make_shared<ShimmeringBackgroundView>(ui::Color::white(), c.axis, app.clock());
    app.window().addSubview(v);
    v->setFrame({0, 100, c.size.width, c.size.height});
    app.layout();
    const auto& band = *v->shimmeringGradientView();
    const double length = c.axis == Axis::horizontal ? band.bounds().width() : band.bounds().height();
    EXPECT_EQ(length, c.band);
    EXPECT_EQ(band.frame().center(), c.waiting);
    v->startShimmerAnimation();
    // The frame holds the end position as soon as the sweep starts, so no time has to pass before
    // this check.
    EXPECT_EQ(band.frame().center(), c.swept);
    v->startShimmerAnimation();
    EXPECT_EQ(band.frame().center(), c.swept) << "each sweep starts from the waiting place";
  }
}

TEST(ShimmeringBackgroundViewTest, SweepsAfterATenthThenEveryTwoSecondsUntilStopped) {
  ui::TestApp app;
  auto v = std::make_shared<CountingShimmer>(ui::Color::white(), Axis::horizontal, app.clock());
  v->clock = &app.clock();
  app.window().addSubview(v);
  v->setFrame({0, 100, 300, 40});
  const double start = app.clock().now();
  v->startShimmering();
  v->startShimmering();  // no second timer
  app.advance(4.05);
  ASSERT_EQ(v->sweeps.size(), 3u);
  // The early sweep stands apart from the timer, whose beat counts from the start of the shimmer:
  // the second sweep comes at 2.0 and not at 2.1.
  EXPECT_NEAR(v->sweeps[0] - start, 0.1, 1e-9);
  EXPECT_NEAR(v->sweeps[1] - start, 2.0, 1e-9);
  EXPECT_NEAR(v->sweeps[2] - start, 4.0, 1e-9);
  EXPECT_EQ(v->shimmeringGradientView()->alpha(), 1);

  v->stopShimmering();
  EXPECT_FALSE(v->isAnimating());
  EXPECT_EQ(v->shimmerTimer(), nullptr);
  EXPECT_EQ(v->shimmeringGradientView()->alpha(), 0);
  v->stopShimmering();  // idle: nothing changes
  app.advance(5);
  EXPECT_EQ(v->sweeps.size(), 3u);

  // Stopped within the first tenth: the queued sweep still runs, hidden.
  v->startShimmering();
  v->stopShimmering();
  app.advance(3);
  // The queued sweep alone raises the count from 3 to 4; a timer still alive would have added
  // another at two seconds.
  EXPECT_EQ(v->sweeps.size(), 4u);
  EXPECT_EQ(v->shimmeringGradientView()->alpha(), 0);
}

// A shimmer taken out of its window (a cell kept off screen) sweeps no
// more and asks for no frames; back in the window it sweeps on its old
// beat, with no sweep on return: a view that moves in and out of the
// window adds no work.
TEST(ShimmeringBackgroundViewTest, OutOfTheWindowItAsksForNoFramesAndGoesOnOnItsBeatOnReturn) {
  ui::TestApp app;
  auto v = std::make_shared<CountingShimmer>(ui::Color::white(), Axis::horizontal, app.clock());
  v->clock = &app.clock();
  app.window().addSubview(v);
  v->setFrame({0, 100, 300, 40});
  const double start = app.clock().now();
  v->startShimmering();
  app.advance(4.05);
  ASSERT_EQ(v->sweeps.size(), 3u);
  v->removeFromSuperview();
  app.advance(2);  // the sweep due at 6 finds it in no window
  // The count is taken after the beat at 6, because that tick still runs once to find the view
  // gone and pause the timer.
  const std::uint64_t before = app.clock().timersRun();
  app.advance(10);
  EXPECT_EQ(v->sweeps.size(), 3u);
  EXPECT_EQ(app.clock().timersRun(), before) << "a shimmer in no window still runs timers";
  // Leaving the window pauses the shimmer without stopping it, which is why it can go on later
  // without a new start.
  EXPECT_TRUE(v->isAnimating());
  app.window().addSubview(v);
  // The clock goes from 16.05 to 17.55 here, short of the beat at 18, and the next half second
  // passes it. The test calls nothing to resume: returning to the window is enough.
  app.advance(1.5);
  EXPECT_EQ(v->sweeps.size(), 3u) << "no sweep on return";
  app.advance(0.5);
  ASSERT_EQ(v->sweeps.size(), 4u);
  EXPECT_NEAR(v->sweeps[3] - start, 18.0, 1e-9);
}

TEST(ShimmeringBackgroundViewTest, TimerDoesNotKeepTheViewAlive) {
  ui::TestApp app;
  std::weak_ptr<ShimmeringBackgroundView> weak;
  {
    // The view is never added to a window, so no superview owns it and the weak pointer shows
    // whether the shimmer itself holds on to it.
    auto v = std::make_shared<ShimmeringBackgroundView>(ui::Color::white(), Axis::horizontal, app.clock());
    weak = v;
    v->startShimmering();
    app.advance(0.2);  // the first sweep has run and let go
  }
  EXPECT_TRUE(weak.expired());
  app.advance(3);  // the timer finds nothing
}

TEST(ShimmeringTextViewTest, SizesToItsTextAndSweepsATiltedBand) {
  ui::TestApp app;
  auto v = std::make_shared<ShimmeringTextView>("Processing...");
  EXPECT_EQ(v->bounds().size, (ui::Size{0, 0})) << "never sized: shows nothing";
  app.window().addSubview(v);
  v->sizeToFit();
  const ui::Size text = v->label()->bounds().size;
  EXPECT_GT(text.width, 0);
  EXPECT_EQ(v->bounds().size, text);
  EXPECT_EQ(v->sizeThatFits({1e6, 1e6}), text);
  // The band is twice as high as the text so that it still covers the letters from top to bottom
  // when tilted.
  EXPECT_EQ(v->shimmeringGradientView()->bounds().height(), 2 * text.height);
  EXPECT_EQ(v->label()->font().pointSize(), ui::Font::preferred(ui::TextStyle::body).pointSize());
  v->setFrame({10, 100, text.width, text.height});
  app.layout();
  v->startShimmerAnimation();
  const ui::AffineTransform t = v->shimmeringGradientView()->transform();
  EXPECT_NEAR(t.b, std::sin(std::numbers::pi / 8), 1e-9) << "tilted";
  // The shift runs from one band length before the text to half a band past its end, hence the
  // width plus 1.5 bands. The band is a quarter of the width, at most 200.
  EXPECT_NEAR(t.tx, text.width + 1.5 * std::min(0.25 * text.width, 200.0), 1e-9);
  // With the label as the layer's mask, the band shows through the letters and not in the space
  // around them.
  EXPECT_EQ(v->layer().mask, v->label());
}

}  // namespace
}  // namespace zorb::appui
