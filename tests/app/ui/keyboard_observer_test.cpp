/*
 * Shows and hides the keyboard of a test window and checks which events the observer passes on, in
 * what order, and that they stop when it is destroyed.
 */
#include "app/ui/keyboard_observer.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorb::appui {
namespace {

using Event = KeyboardObserver::Event;

TEST(KeyboardObserverTest, ReportsEveryKeyboardNotificationOnceUntilDestroyed) {
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {}, clock);
  std::vector<KeyboardObserver::Info> seen;
  {
    KeyboardObserver observer(*window, [&](const KeyboardObserver::Info& info) { seen.push_back(info); });
    window->showKeyboard(336, 0.25);
    // Running the clock dry lets the show finish before the hide begins; otherwise the events of
    // the two could mix and the expected order would not hold.
    clock.runUntilIdle();
    window->hideKeyboard(0.25);
    clock.runUntilIdle();
  }
  std::vector<Event> events;
  for (const auto& info : seen) events.push_back(info.event);
  EXPECT_EQ(events, (std::vector<Event>{Event::willShow, Event::willChangeFrame, Event::didShow,
                                        Event::didChangeFrame, Event::willHide, Event::willChangeFrame,
                                        Event::didHide, Event::didChangeFrame}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].endFrame.size.height, 336);
  EXPECT_DOUBLE_EQ(seen[0].animationDuration, 0.25);
  EXPECT_TRUE(seen[0].isLocal);

  // The observer's scope has ended but the window lives on, so a subscription left behind would
  // add to seen here.
  const std::size_t before = seen.size();
  window->showKeyboard(300);
  clock.runUntilIdle();
  EXPECT_EQ(seen.size(), before);
}

}  // namespace
}  // namespace zorb::appui
