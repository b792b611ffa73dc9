#include "platform/ui/testing/window_driver.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

// A finger that rests before it lifts leaves the scroll view where it took
// it; one that lifts on the move sends it gliding on.
TEST(WindowDriverTest, ADragThatRestsBeforeLiftingLeavesNoGlide) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 0, 390, 844});
  window->addSubview(scroll);
  scroll->setContentSize({390, 3000});
  window->layoutIfNeeded();
  WindowDriver hands(*window, [&](double seconds) { clock.advance(seconds); });

  scroll->setContentOffset({0, 0});
  hands.drag({200, 600}, {0, -200}, 0.1, 1.0 / 60);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
  clock.advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200})) << "no glide after";

  hands.drag({200, 600}, {0, -200}, 0.1);
  EXPECT_TRUE(scroll->isDecelerating());
  clock.advance(5);
  EXPECT_GT(scroll->contentOffset().y, 400) << "a glide past where the finger lifted";
}

}  // namespace
}  // namespace zorb::ui
