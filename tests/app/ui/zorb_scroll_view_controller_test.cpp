/*
 * Drives the scroll view controller and its model together in a window on virtual time and checks
 * container heights, insets, offsets and flags. Tests send content sizes, toolbar sizes and
 * commands to the model's subjects, the controller applies them to the scroll view, and offset
 * changes come back as values on the model. Keyboard events travel from the window through the
 * fixture's subject to the controller. Some effects are delayed or animated, so the tests advance
 * the loop before reading them. The last test uses the model without a controller.
 */
#include "app/ui/zorb_scroll_view_controller.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/main_loop_timeline.h"

namespace zorb::appui {
namespace {

using namespace std::chrono_literals;
using ui::EdgeInsets;
using ui::Point;
using ui::Size;

// A transcript in a window on virtual time, the keyboard fed to the
// controller as the composer's tracker would.
class ScrollFixture {
 public:
  // Members are built in the order they are declared below, not in the order of this list. The
  // loop must exist before the timeline and the model, and the keyboard subject before the
  // observer that sends to it.
  ScrollFixture(Size screen, EdgeInsets safeArea)
      : timeline(loop),
        window(ui::Window::make(screen, safeArea, timeline)),
        model(ZorbScrollViewModel::make({}, loop)),
        keyboardToken(window->observeKeyboard([this](const ui::KeyboardNotification& n) { keyboard.send(n); })),
        controller(std::make_shared<ZorbScrollViewController>(model, std::make_shared<ui::ViewController>(),
                                                              runtime::Publisher<ui::KeyboardNotification>(keyboard))) {
    window->setRootViewController(controller);
    window->layoutIfNeeded();
  }

  // Sends a measured size as the hosted content would, lets the loop deliver it, then lays out so
  // that frames and content size can be read at once.
  void setContentHeight(double h) {
    model->scrollContentSize.send({screenWidth(), h});
    loop.runUntilIdle();
    window->layoutIfNeeded();
  }
  double screenWidth() const { return window->bounds().width(); }
  ui::ScrollView& scroll() { return *controller->scrollView(); }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  ui::MainLoopTimeline timeline;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ZorbScrollViewModel> model;
  runtime::PassthroughSubject<ui::KeyboardNotification> keyboard;
  // Keeps the keyboard observation alive. It is declared after the subject it feeds, so it is
  // released first.
  ui::ObserverToken keyboardToken;
  std::shared_ptr<ZorbScrollViewController> controller;
};

TEST(ZorbScrollViewControllerTest, ContainerFollowsContentAndContentViewGrowsInSteps) {
  ScrollFixture f({390, 700}, {});
  f.setContentHeight(500);
  // The container is at least as tall as the view, so 500 points of content still give 700. The
  // hosted view's height moves in steps of 2000: 1999 fits in the first step and 2001 needs the
  // second, 4000.
  EXPECT_EQ(f.controller->contentContainerHeight(), 700);  // the visible height wins
  EXPECT_EQ(f.controller->contentHeight(), 2000);
  EXPECT_EQ(f.scroll().contentSize().height, 700);

  f.setContentHeight(1999);
  EXPECT_EQ(f.controller->contentHeight(), 2000);
  f.setContentHeight(2001);
  EXPECT_EQ(f.controller->contentContainerHeight(), 2001);
  EXPECT_EQ(f.controller->contentHeight(), 4000);
  EXPECT_EQ(f.model->contentHeightConstraintConstant, 4000);
  EXPECT_EQ(f.controller->contentView().frame().height(), 4000);

  f.setContentHeight(1500);  // shrinking never shrinks the hosted view
  EXPECT_EQ(f.controller->contentContainerHeight(), 1500);
  EXPECT_EQ(f.controller->contentHeight(), 4000);
}

TEST(ZorbScrollViewControllerTest, AtBottomAndSizeChangeTestsUseTheirSlack) {
  ScrollFixture f({390, 700}, {});
  f.setContentHeight(3000);
  static const struct {
    double threshold;
    double endBelowVisibleBottom;  // how far the content's end lies below the view
    bool atBottom;
    bool sizeChangesAllowed;
  } cases[] = {
      {40, 40, true, true},  {40, 41, false, true}, {80, 80, true, true},
      {40, 9, true, false},  {40, 10, true, true},
  };
  for (const auto& c : cases) {
    // Set before the offset, because the scroll that follows is what brings the flags up to date.
    f.model->isAtBottomThreshold = c.threshold;
    // The last visible offset is 3000 - 700 = 2300, and the case moves back from there: 40 points
    // gives 2260. Being exactly at the threshold still counts as the bottom. Size changes are
    // refused at 9 points from the end and allowed again at 10.
    f.scroll().setContentOffset({0, 3000 - 700 - c.endBelowVisibleBottom});
    EXPECT_EQ(f.model->isAtBottom.value(), c.atBottom) << c.endBelowVisibleBottom;
    EXPECT_EQ(f.model->allowContentSizeChanges.value(), c.sizeChangesAllowed) << c.endBelowVisibleBottom;
  }
  // The top has the same slack of 10 points: -10 still allows size changes and -11 does not.
  f.scroll().setContentOffset({0, -10});
  EXPECT_TRUE(f.model->allowContentSizeChanges.value());
  f.scroll().setContentOffset({0, -11});  // pulled down past the top
  EXPECT_FALSE(f.model->allowContentSizeChanges.value());
}

TEST(ZorbScrollViewControllerTest, KeyboardAndToolbarInsetTheBottom) {
  ScrollFixture f({390, 844}, {47, 0, 34, 0});
  f.model->toolbarContentSize.send({390, 60});
  EXPECT_EQ(f.scroll().contentInset().bottom, 60);

  f.window->showKeyboard(336);
  EXPECT_EQ(f.controller->keyboardHeight(), 336);
  // The keyboard's 336 points include the 34-point bottom safe area, which the scroll view already
  // allows for: 336 - 34 + 60 = 362.
  EXPECT_EQ(f.scroll().contentInset().bottom, 362);
  EXPECT_EQ(f.scroll().verticalScrollIndicatorInsets.bottom, 362);
  EXPECT_EQ(f.model->keyboardPlusToolbarHeight.value(), 362);

  // A toolbar change under the keyboard agrees with the keyboard's own update.
  f.model->toolbarContentSize.send({390, 60});
  EXPECT_EQ(f.scroll().contentInset().bottom, 362);
  EXPECT_EQ(f.model->keyboardPlusToolbarHeight.value(), 362);

  f.window->hideKeyboard();
  // Lets the hiding animation run out. After that the toolbar's 60 points are all that remains.
  f.loop.advance(1s);
  EXPECT_EQ(f.scroll().contentInset().bottom, 60);
  EXPECT_EQ(f.scroll().verticalScrollIndicatorInsets.bottom, 60);
  EXPECT_EQ(f.model->keyboardPlusToolbarHeight.value(), 60);
}

TEST(ZorbScrollViewControllerTest, StickingToBottomScrollsAtMostOncePerWindowUntilADrag) {
  ScrollFixture f({390, 700}, {});
  int scrolls = 0;
  // Counts scroll requests, not offset changes. The returned subscription has to be kept, or the
  // counting would end at once.
  auto counting = f.model->scrollToBottomSubject.sink([&](const auto&) { ++scrolls; });
  f.model->stickToBottom.send(true);
  f.model->scrollContentSize.send({390, 1000});
  f.loop.advance(50ms);
  f.model->scrollContentSize.send({390, 1100});
  f.loop.advance(50ms);
  f.model->scrollContentSize.send({390, 1200});
  f.loop.advance(50ms);
  // Three sizes arrived within 150 ms and caused one scroll so far. The later ones are folded into
  // a second scroll that uses the newest size: 1200 - 700 = 500.
  EXPECT_EQ(scrolls, 1);
  f.loop.advance(200ms);
  EXPECT_EQ(scrolls, 2);
  f.loop.advance(1s);
  EXPECT_EQ(f.scroll().contentOffset().y, 500);  // the latest content's end

  // The start of a drag releases the stick, so growth to 1600 neither requests a scroll nor moves
  // the offset.
  f.model->scrollViewWillBeginDragging(f.scroll());
  EXPECT_FALSE(f.model->stickToBottom.value());
  f.model->scrollContentSize.send({390, 1600});
  f.loop.advance(1s);
  EXPECT_EQ(scrolls, 2);
  EXPECT_EQ(f.scroll().contentOffset().y, 500);
}

TEST(ZorbScrollViewControllerTest, AlignItemToTopRaisesMinimumHeightThenScrolls) {
  ScrollFixture f({390, 844}, {100, 0, 34, 0});
  f.setContentHeight(1300);
  // The model finds an item by its recorded frame, so the frame has to be there before the command
  // is given.
  f.model->itemIDToFrame["m1"] = {0, 1200, 390, 80};
  f.model->stickToBottom.send(true);

  f.model->alignItemToTop("m1");
  EXPECT_FALSE(f.model->stickToBottom.value());
  f.loop.advance(100ms);
  EXPECT_EQ(f.model->alignTopItemID.value(), "m1");
  // Item top 1200 plus the 710 points visible between the safe areas makes 1910. With the earlier
  // 1300 points the furthest offset would be 1300 + 34 - 844 = 490, too little to bring the item
  // to the top.
  EXPECT_EQ(f.model->contentMinimumHeight.value(), 1200 + 844 - 100 - 34);
  EXPECT_EQ(f.controller->contentContainerHeight(), 1910);  // tall enough to lift the item
  f.loop.advance(100ms + 450ms);
  // Item top 1200 less the 100-point top inset. This is also the furthest offset that a height of
  // 1910 allows: 1910 + 34 - 844.
  EXPECT_EQ(f.scroll().contentOffset().y, 1100);

  f.model->alignItemToTop("unknown");  // no frame: nothing moves
  f.loop.advance(1s);
  EXPECT_EQ(f.scroll().contentOffset().y, 1100);
}

TEST(ZorbScrollViewControllerTest, StatusBarTapAndResetClearTheFlags) {
  ScrollFixture f({390, 844}, {47, 0, 34, 0});
  f.setContentHeight(3000);
  f.model->stickToBottom.send(true);
  f.model->alignTopItemID.send(std::string("m1"));
  // Stands for the status bar tap. It releases the stick, forgets the aligned item and pauses
  // content updates until the reset below.
  EXPECT_TRUE(f.scroll().scrollToTop());
  EXPECT_FALSE(f.model->stickToBottom.value());
  EXPECT_FALSE(f.model->allowContentUpdates.value());
  EXPECT_EQ(f.model->alignTopItemID.value(), std::nullopt);

  // Moves away from the bottom first, so the reset has an offset and a flag to restore.
  f.scroll().setContentOffset({0, 1500});
  EXPECT_FALSE(f.model->isAtBottom.value());
  f.model->resetSizes.send({});
  // Resting at the top means minus the 47-point safe area inset, not 0.
  EXPECT_EQ(f.scroll().contentOffset().y, -47);
  EXPECT_TRUE(f.model->isAtBottom.value());
  EXPECT_TRUE(f.model->allowContentUpdates.value());
  EXPECT_EQ(f.controller->contentHeight(), 2000);
  EXPECT_EQ(f.controller->contentContainerHeight(), 10);  // until the next measured size
  // For 0.3 s scrolling cannot switch size changes off.
  f.scroll().setContentOffset({0, -100});
  EXPECT_TRUE(f.model->allowContentSizeChanges.value());
  f.loop.advance(300ms);
  // Once the 0.3 seconds are over, a new offset past the top is judged again and switches size
  // changes off.
  f.scroll().setContentOffset({0, -120});
  EXPECT_FALSE(f.model->allowContentSizeChanges.value());
  // Switched back on by hand, because the scroll above left size changes off and the next check
  // needs a new height to be taken.
  f.model->allowContentSizeChanges.send(true);
  f.setContentHeight(900);
  EXPECT_EQ(f.controller->contentContainerHeight(), 900);
}

TEST(ZorbScrollViewModelTest, CommandsWithoutScrollViewDoNothing) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto model = ZorbScrollViewModel::make({}, loop);
  {
    // The test's reference to the scroll view ends with this block, so the commands below run
    // after it has gone.
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 390, 700});
    model->attachScrollView(scroll);
  }
  // The frame is known, so the absent scroll view, and not an unknown item, is what makes the item
  // commands do nothing.
  model->itemIDToFrame["m1"] = {0, 100, 390, 50};
  model->scrollToBottom({390, 5000});
  model->jumpToBottom();
  model->jumpItemToTop("m1", 10);
  model->alignItemToTop("m1");
  model->scrollContentSize.send({390, 5000});
  // Gives delayed work time to run, so a late effect would show up in the checks that follow.
  loop.advance(1s);
  EXPECT_TRUE(model->isAtBottom.value());
  EXPECT_EQ(model->contentMinimumHeight.value(), std::nullopt);
}

}  // namespace
}  // namespace zorb::appui
