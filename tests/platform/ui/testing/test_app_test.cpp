/*
 * Exercises the TestApp harness on small view trees. Each test gives a fresh app its root first,
 * either a view controller or a tree of nodes, since lookups and gestures work on the views that
 * root produces. Views are then found by matcher and checked for visibility or sent gestures.
 * Gesture handlers write into locals captured by reference, which are read once the gesture call
 * has returned.
 */
#include "platform/ui/testing/test_app.h"

#include <gtest/gtest.h>

#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::ui {
namespace {

using namespace nodes;

TEST(TestAppTest, VisibilityFollowsHiddenAlphaWindowAndClipping) {
  TestApp app;
  auto vc = std::make_shared<ViewController>();
  app.setRoot(vc);
  auto clip = View::make({0, 100, 100, 100});
  clip->setClipsToBounds(true);
  auto inside = View::make({10, 10, 20, 20});
  auto outside = View::make({150, 10, 20, 20});  // beyond the clipping parent
  auto faded = View::make({10, 40, 20, 20});
  faded->setAlpha(0);
  vc->view()->addSubview(clip);
  clip->addSubview(inside);
  clip->addSubview(outside);
  clip->addSubview(faded);
  // Starts at x 400, past the right edge of the 390 wide window, so it is out of sight without any
  // clipping parent.
  auto offscreen = View::make({400, 0, 10, 10});
  vc->view()->addSubview(offscreen);
  auto detached = View::make({0, 0, 10, 10});
  EXPECT_TRUE(app.isVisible(*inside));
  EXPECT_FALSE(app.isVisible(*outside));
  EXPECT_FALSE(app.isVisible(*faded));
  EXPECT_FALSE(app.isVisible(*offscreen));
  EXPECT_FALSE(app.isVisible(*detached));
  // Hiding the parent must hide its child, though the child's own flag is untouched. The frame is
  // pure geometry and is still reported: y is 100 + 10 = 110.
  clip->setHidden(true);
  EXPECT_FALSE(app.isVisible(*inside));
  EXPECT_EQ(app.frameInWindow(*inside), (Rect{10, 110, 20, 20}));
}

TEST(TestAppTest, FindsByTypeIdTextAndLabelAndDumpsTheTree) {
  TestApp app;
  app.setRoot(VStack({Text("Hello").accessibilityIdentifier("greeting"),
                      ImageNode(Image::systemNamed("star", 20)).accessibilityLabel("Favourite")}));
  EXPECT_NE(app.find(byText("Hello")), nullptr);
  EXPECT_NE(app.find(byId("greeting")), nullptr);
  EXPECT_NE(app.find(byAccessibilityLabel("Favourite")), nullptr);
  // The image's accessibility label must not count as a Label; the type matcher finds the text's
  // view alone.
  EXPECT_EQ(app.findAll(byType("Label")).size(), 1u);
  EXPECT_EQ(app.find(byText("Missing")), nullptr);
  std::string dump = app.dump();
  EXPECT_NE(dump.find("Window (0, 0, 390, 844)"), std::string::npos);
  EXPECT_NE(dump.find("Label"), std::string::npos);
  EXPECT_NE(dump.find("\"Hello\""), std::string::npos);
  EXPECT_NE(dump.find("id=greeting"), std::string::npos);
}

TEST(TestAppTest, GesturesReachDeclarativeHandlers) {
  TestApp app;
  int presses = 0;
  Point dragged;
  // Starts at 1, so a pinch that never reaches the handler fails the check for 2.
  double scale = 1;
  app.setRoot(VStack({Rectangle().frame(200, 100).onLongPressGesture([&] { ++presses; }).accessibilityIdentifier("press"),
                      Rectangle()
                          .frame(200, 100)
                          .gesture(Gesture::drag(10, [&](const DragValue& d) { dragged = d.translation; }))
                          .accessibilityIdentifier("drag"),
                      Rectangle()
                          .frame(200, 100)
                          .gesture(Gesture::magnification([&](double s) { scale = s; }))
                          .accessibilityIdentifier("pinch")}));
  app.longPress(*app.find(byId("press")));
  EXPECT_EQ(presses, 1);
  app.drag(*app.find(byId("drag")), {40, 30});
  // The handler overwrites the value on every call, so this checks the last translation delivered,
  // which must be the whole path.
  EXPECT_EQ(dragged, (Point{40, 30}));
  app.pinch(*app.find(byId("pinch")), 2);
  EXPECT_NEAR(scale, 2, 1e-9);
}

TEST(TestAppTest, DragScrollsAScrollViewWithDeceleration) {
  TestApp app;
  std::vector<Node> rows;
  for (int i = 0; i < 40; ++i) rows.push_back(Text("Row " + std::to_string(i)).frame(std::nullopt, 44));
  app.setRoot(nodes::ScrollView(VStack(rows)).accessibilityIdentifier("list"));
  // A node and a view are both named ScrollView, hence the qualified names. The cast reaches the
  // view behind the node, whose offsets are read below.
  auto* scroll = dynamic_cast<ui::ScrollView*>(app.find(byType("ScrollView")));
  ASSERT_NE(scroll, nullptr);
  // Thirty rows of 44 put this one at least 1320 points down, below the 844 high window.
  EXPECT_FALSE(app.isVisible(*app.find(byText("Row 30"))));
  // The finger moves up 400 points in 0.2 seconds, about 2000 points a second, and the content
  // follows it towards later rows.
  app.drag({200, 700}, {0, -400}, 0.2);
  // The glide needs time to pass after the finger lifts; without this the offset would be read
  // before it had settled.
  app.advance(5);
  // A fast fling runs to the end of the content (clamped, 40 rows of 52).
  EXPECT_EQ(scroll->contentOffset().y, scroll->maximumContentOffset().y);
  EXPECT_TRUE(app.isVisible(*app.find(byText("Row 39"))));
  EXPECT_FALSE(app.isVisible(*app.find(byText("Row 0"))));
}

}  // namespace
}  // namespace zorb::ui
