#include "platform/ui/testing/window_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// A view that counts the touches it is given.
class Counting : public View {
 public:
  using View::View;
  void touchesEnded(const std::vector<Touch*>&) override { ++ended; }
  int ended = 0;
};

// A container that builds its child anew on the layout after `rebuild()`,
// as a declarative host does when what it shows changes.
class Rebuilding : public View {
 public:
  using View::View;
  void rebuild() {
    pending_ = true;
    setNeedsLayout();
  }
  void layoutSubviews() override {
    View::layoutSubviews();
    if (!pending_) return;
    pending_ = false;
    if (child) child->removeFromSuperview();
    child = std::make_shared<Counting>(Rect{0, 0, 200, 100});
    addSubview(child);
  }
  std::shared_ptr<Counting> child;

 private:
  bool pending_ = true;
};

// A view the layout before a touch takes out of the window is not touched
// where it was (it is gone, and what lies there now is another view).
TEST(WindowDriverTest, AViewTheLayoutBeforeATouchRebuildsIsNotTouched) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto host = std::make_shared<Rebuilding>(Rect{0, 0, 390, 200});
  window->addSubview(host);
  window->layoutIfNeeded();
  WindowDriver hands(*window, [&](double seconds) { clock.advance(seconds); });

  EXPECT_TRUE(hands.tap(*host->child)) << "a view the layout leaves in place is tapped";
  EXPECT_EQ(host->child->ended, 1);

  std::weak_ptr<Counting> old = host->child;
  host->rebuild();
  EXPECT_FALSE(hands.tap(*host->child)) << "the tapped view was rebuilt by the layout the tap waited for";
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(host->child->ended, 0) << "its successor is not touched in its stead";

  host->rebuild();
  hands.longPress(*host->child);
  host->rebuild();
  hands.drag(*host->child, {0, 50});
  EXPECT_EQ(host->child->ended, 0);
  hands.drag(*host->child, {0, 50});
  EXPECT_EQ(host->child->ended, 1) << "a view left in place is dragged";
}

}  // namespace
}  // namespace zorb::ui
