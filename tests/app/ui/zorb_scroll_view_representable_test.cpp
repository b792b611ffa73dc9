/*
 * Mounts the scroll representable in a test app and checks what it writes back to its model: the
 * content size, the frames stored by item ID, and the minimum height as it reaches the view tree.
 * Each test calls show first, then reads the shared model or looks views up in the app. Time is
 * virtual, so layout and throttled values move on only when a test advances the app. A value sent
 * to the model is therefore followed by an advance before the frames are read.
 */
#include "app/ui/zorb_scroll_view_representable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/ui/zorb_scroll_view_controller.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace std::chrono_literals;
using namespace ui::nodes;

// A transcript of two messages in the scroll container, on virtual time.
class ScrollRepresentableTest : public ::testing::Test {
 protected:
  // Replaces the root and then lets 0.2 seconds pass, twice the tenth of a second in which height
  // changes are gathered, so a test starts from a settled layout.
  void show(std::function<ui::Node()> content) {
    app.setRoot(ZorbScrollViewRepresentable(model, std::move(content)));
    app.advance(0.2);
  }
  // The view that names the content's coordinate space.
  const ui::View* coordinateSpaceView() {
    // The cast gives null for views of other kinds, so n is tested before its name is read.
    return app.find([](const ui::View& v) {
      auto* n = dynamic_cast<const ui::NodeView*>(&v);
      return n && n->coordinateSpaceName == "ZorbScrollViewContent";
    });
  }
  // The cast to the controller type is unchecked and relies on the root built by show. The result
  // is null when no container is in the tree, and it is borrowed, so the container must outlive
  // its use.
  ZorbScrollViewController* controller() {
    auto* container = static_cast<ui::ControllerContainerView*>(app.find(ui::byType("ControllerContainerView")));
    return container ? static_cast<ZorbScrollViewController*>(container->controller().get()) : nullptr;
  }

  // The order of these members matters: the loop refers to the clock, and the model and the app
  // use the loop. Destruction runs backwards, so the app goes before the model, loop and clock.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::shared_ptr<ZorbScrollViewModel> model = ZorbScrollViewModel::make({}, loop);
  ui::TestApp app{{.loop = &loop}};
};

TEST_F(ScrollRepresentableTest, ContentReportsItsOwnHeightAndSitsAtTheTopOfItsMinimumFrame) {
  show([] { return ColorNode(ui::Color::white()).frame(std::nullopt, 300).accessibilityIdentifier("content"); });
  ASSERT_NE(controller(), nullptr);
  // The content fixes only its height, so the width of 390 comes from the space it is offered.
  EXPECT_EQ(model->scrollContentSize.value(), (ui::Size{390, 300}));
  EXPECT_EQ(controller()->contentHeight(), 2000);  // the hosted view's step

  model->contentMinimumHeight.send(900);
  app.advance(0.2);
  EXPECT_EQ(model->scrollContentSize.value().height, 300);  // measured before the minimum
  const ui::View* space = coordinateSpaceView();
  ASSERT_NE(space, nullptr);
  // The parent of the named view carries the minimum, so it grows to 900 while the named view
  // keeps its own 300.
  EXPECT_EQ(space->superview()->frame().height(), 900);
  EXPECT_EQ(space->frame(), (ui::Rect{0, 0, 390, 300}));  // at the top of the minimum frame
}

// The ID "a" is used twice on purpose. With no spacing the items start at 0, 120 and 120 + 80 =
// 200, so a minY of 200 shows that the last item replaced the first one's entry.
TEST_F(ScrollRepresentableTest, ItemsStoreTheirLastFrameInTheContentSpaceByID) {
  show([] {
    return VStack({.spacing = 0}, {ZorbScrollItem("a", ColorNode(ui::Color::white()).frame(std::nullopt, 120)),
                                   ZorbScrollItem("b", ColorNode(ui::Color::white()).frame(std::nullopt, 80)),
                                   ZorbScrollItem("a", ColorNode(ui::Color::white()).frame(std::nullopt, 50))});
  });
  // Checked before indexing, because operator[] on a map would insert an empty frame for a missing
  // ID.
  ASSERT_EQ(model->itemIDToFrame.count("b"), 1u);
  EXPECT_EQ(model->itemIDToFrame["b"], (ui::Rect{0, 120, 390, 80}));
  EXPECT_EQ(model->itemIDToFrame["a"].minY(), 200);  // the later of the two reports
  EXPECT_EQ(model->itemIDToFrame["a"].height(), 50);
}

TEST_F(ScrollRepresentableTest, MinimumHeightBurstsReachTheViewOncePerTenthOfASecond) {
  int evaluations = 0;
  std::vector<double> applied;
  show([&] {
    return Component([&](ui::BuildContext&) {
      ++evaluations;
      return ColorNode(ui::Color::white()).frame(std::nullopt, 100).accessibilityIdentifier("content");
    });
  });
  const ui::View* space = coordinateSpaceView();
  ASSERT_NE(space, nullptr);
  // Reads the frame afresh on each call, so it follows layout while the view pointer stays the
  // same.
  auto frameHeight = [&] { return space->superview()->frame().height(); };
  // Gives any earlier delivery time to run out, so the burst doesn't begin inside an older window.
  app.advance(0.2);
  for (int i = 1; i <= 10; ++i) {  // ten changes within 50 ms
    model->contentMinimumHeight.send(1000 + i);
    app.advance(0.005);
    applied.push_back(frameHeight());
  }
  // The burst ends on 1010, and that last value must still arrive after the sends have stopped. A
  // throttle that dropped it would leave an older height here.
  app.advance(0.1);
  EXPECT_EQ(frameHeight(), 1010);
  int distinct = 0;
  // Counts changes between neighbouring samples, hence the start at 1. The first sample is taken
  // after the first send, so a change to 1001 made at once isn't counted, and one further change
  // is allowed.
  for (std::size_t i = 1; i < applied.size(); ++i) distinct += applied[i] != applied[i - 1];
  EXPECT_LE(distinct, 1);  // at most one change inside the burst's window
}

}  // namespace
}  // namespace zorb::appui
