// The placeholder's pulse: 0 -> 1 -> 0 over 3 s, repeating, only while the
// view is in a window, on the window's timeline.
#include "app/imagegen/library/image_placeholder_animation_view.h"

#include <gtest/gtest.h>

#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

TEST(ImagePlaceholderAnimationViewTest, PulseCurve) {
  static const struct {
    double t;
    double opacity;
  } cases[] = {{0, 0}, {0.75, 0.5}, {1.5, 1}, {2.25, 0.5}, {3, 0}, {4.5, 1}, {-1, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ImagePlaceholderAnimationView::pulseOpacity(c.t), c.opacity, 1e-9) << c.t;
  }
}

TEST(ImagePlaceholderAnimationViewTest, PulsesOnlyInAWindow) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {}, clock);
  auto view = std::make_shared<ImagePlaceholderAnimationView>(ui::Rect{0, 0, 100, 150});
  EXPECT_FALSE(view->isPulsing());
  window->addSubview(view);
  view->layoutIfNeeded();
  EXPECT_EQ(view->surface().frame(), view->bounds());
  EXPECT_TRUE(view->isPulsing());
  clock.advance(1.5);
  EXPECT_NEAR(view->surface().alpha(), 1, 0.05);
  clock.advance(1.5);
  EXPECT_NEAR(view->surface().alpha(), 0, 0.05);
  // The owner's alpha is its own: a transparent view keeps its pulse, which
  // asks for no frames while nothing of it can be seen, and goes on in its
  // phase once it can.
  view->setAlpha(0);
  clock.advance(0.1);
  EXPECT_TRUE(view->isPulsing());
  EXPECT_EQ(clock.pendingCount(), 0u) << "frames asked for while it cannot be seen";
  clock.advance(0.65);
  view->setAlpha(1);
  window->layoutIfNeeded();
  clock.advance(0.1);
  EXPECT_NEAR(view->surface().alpha(), ImagePlaceholderAnimationView::pulseOpacity(3.85), 0.05);
  view->removeFromSuperview();
  EXPECT_FALSE(view->isPulsing());
  EXPECT_EQ(clock.pendingCount(), 0u) << "nothing left on the timeline";
}

TEST(ImagePlaceholderAnimationViewTest, AHiddenPlaceholderStaysStillUntilShownAgain) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {}, clock);
  auto view = std::make_shared<ImagePlaceholderAnimationView>(ui::Rect{0, 0, 100, 150});
  window->addSubview(view);
  clock.advance(0.75);
  view->setShown(false);
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_FALSE(view->isPulsing());
  EXPECT_EQ(clock.pendingCount(), 0u) << "a hidden placeholder keeps nothing on the timeline";
  // Back in a window while hidden: still.
  view->removeFromSuperview();
  window->addSubview(view);
  EXPECT_FALSE(view->isPulsing());
  view->setShown(true);
  EXPECT_EQ(view->alpha(), 1);
  EXPECT_TRUE(view->isPulsing());
  clock.advance(0.75);
  EXPECT_NEAR(view->surface().alpha(), 0.5, 0.05) << "the pulse starts again from the dark end";
  // Shown again while shown: the pulse goes on where it is.
  view->setShown(true);
  clock.advance(0.75);
  EXPECT_NEAR(view->surface().alpha(), 1, 0.05);
}

// A placeholder scrolled out of a clipping owner's bounds asks for no
// frames; scrolled back in, it pulses again.
TEST(ImagePlaceholderAnimationViewTest, APlaceholderOutOfSightAsksForNoFrames) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {}, clock);
  auto strip = ui::View::make({0, 0, 390, 400});
  strip->setClipsToBounds(true);
  window->addSubview(strip);
  auto view = std::make_shared<ImagePlaceholderAnimationView>(ui::Rect{0, 500, 100, 150});
  strip->addSubview(view);
  window->layoutIfNeeded();
  clock.advance(0.5);
  EXPECT_EQ(clock.pendingCount(), 0u) << "frames asked for below the strip's edge";
  const double still = view->surface().alpha();
  clock.advance(0.5);
  EXPECT_EQ(view->surface().alpha(), still);
  view->setFrame({0, 100, 100, 150});
  window->layoutIfNeeded();
  clock.advance(0.5);
  EXPECT_GT(clock.pendingCount(), 0u);
  EXPECT_NE(view->surface().alpha(), still) << "in sight again, it pulses";
}

}  // namespace
}  // namespace zorb::imagegen
